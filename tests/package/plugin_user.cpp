// Calls into the shared library: its progress lines, then one line of its own.
#include <cstdio>

extern "C" int runFixedExperiment();

int main()
{
    const int iterations = runFixedExperiment();
    std::printf("the plugin's Solve took %d iterations\n", iterations);
    return 0;
}
