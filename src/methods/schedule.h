// Schedule: a step size that changes from one iteration to the next, as
// PyTorch 1.13's learning-rate schedulers change an optimiser's lr, in their
// own recursive forms (get_lr, not the closed forms), so that every step
// size is torch's double. A method with a schedule uses first(alpha) at
// iteration 1 and, after iteration e (1, 2, ...), next(its current step
// size, alpha, e) at iteration e + 1, as scheduler.step() follows
// optimizer.step(); alpha is the method's own, set as before. Each
// operation is rounded on its own, grouped as torch's Python writes it:
//   constant              every iteration alpha
//   step(N, gamma)        StepLR: lr * gamma after every Nth iteration
//   exponential(gamma)    ExponentialLR: lr * gamma after each iteration
//   cosine(T, min)        CosineAnnealingLR, pi = 3.141592653589793:
//       after e with (e - 1 - T) % 2T == 0:
//                         lr + (((alpha - min) * (1 - cos(pi / T))) / 2)
//       otherwise:        (((1 + cos((pi * e) / T)) / (1 + cos((pi * (e - 1)) / T)))
//                          * (lr - min)) + min
//   linear(s, f, N)       LinearLR: alpha * s at iteration 1, then
//                         lr * (1 + ((f - s) / ((N * s) + ((e - 1) * (f - s)))))
//                         after e <= N, lr after
// cos is the system's or adamopt::portable's (the Maths given).
#ifndef ADAMOPT_SCHEDULE_H
#define ADAMOPT_SCHEDULE_H

#include "portablemaths.h"

namespace adamopt {

class Schedule {
public:
    // A constant step size: the method's alpha at every iteration.
    Schedule() = default;

    // Each throws std::invalid_argument, naming what it takes, for a value
    // outside: N and T whole numbers from 1, gamma finite and above 0, min
    // finite and 0 or more, 0 < s <= 1 and 0 <= f <= 1 (torch's ranges).
    static Schedule step(long n, double gamma);
    static Schedule exponential(double gamma);
    static Schedule cosine(long t, double min, Maths maths = Maths::System);
    static Schedule linear(double start, double end, long n);

    bool isConstant() const;

    // The step size of iteration 1, from the method's alpha.
    double first(double alpha) const;
    // The step size of iteration e + 1, from iteration e's (current).
    double next(double current, double alpha, long e) const;

private:
    enum class Kind { Constant, Step, Exponential, Cosine, Linear };
    Kind kind = Kind::Constant;
    long count = 1;      // N, or T
    double factor = 1.0; // gamma, or s
    double last = 0.0;   // min, or f
    Maths maths = Maths::System;
};

} // namespace adamopt

#endif
