// The parent project's own problem.h, which must not be confused with
// adamopt's.
#ifndef PARENT_PROBLEM_H
#define PARENT_PROBLEM_H

int parentSeed();

#endif
