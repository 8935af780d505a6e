// The parent project's own problem.h, which must not be confused with
// adamopt's, and its own global Problem, which must not clash with
// adamopt::Problem.
#ifndef PARENT_PROBLEM_H
#define PARENT_PROBLEM_H

struct Problem {
    int seed;
};

Problem parentProblem();

#endif
