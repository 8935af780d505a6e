#include "problem.h"

int parentSeed()
{
    return 100;
}
