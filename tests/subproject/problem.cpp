/*
 * Supplies the parent project's own Problem, with its seed fixed at 100.
 */
#include "problem.h"

Problem parentProblem()
{
    return Problem{100};
}
