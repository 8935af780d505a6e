// Schedule: a step size that changes from one iteration to the next, as
// PyTorch 1.13's learning-rate schedulers change an optimiser's lr, in their
// own recursive forms where torch has one (get_lr, not the closed forms), so
// that every step size is torch's double. A group's base is its alpha (torch's
// initial_lr); e counts the iterations done (torch's last_epoch). A method
// with a schedule uses first(alpha) at iteration 1 and, after
// iteration e (1, 2, ...), update(state, e, value) once and then
// next(its current step size, alpha, e, state) for each step size it has, at
// iteration e + 1, as scheduler.step() follows optimizer.step(): one shared
// state (initialState() as the scheduler is built), each group's step size
// from its own current and base. Each operation is rounded on its own,
// grouped as torch's Python writes it; c is the current step size, b the
// base, pow and cos the system's or adamopt::portable's (the Maths given),
// pi = 3.141592653589793. At iteration 1 each gives b, except where its
// line says otherwise; restarts, cyclic and oneCycle give their rule's at
// e = 0:
//   constant              every iteration b
//   step(N, gamma)        StepLR: c * gamma after every Nth iteration
//   exponential(gamma)    ExponentialLR: c * gamma after each iteration
//   cosine(T, min)        CosineAnnealingLR:
//       after e with (e - 1 - T) % 2T == 0:
//                         c + (((b - min) * (1 - cos(pi / T))) / 2)
//       otherwise:        (((1 + cos((pi * e) / T)) / (1 + cos((pi * (e - 1)) / T)))
//                          * (c - min)) + min
//   linear(s, f, N)       LinearLR: c * s at iteration 1, then
//                         c * (1 + ((f - s) / ((N * s) + ((e - 1) * (f - s)))))
//                         after e <= N, c after
//   multiStep(M, gamma)   MultiStepLR: c * pow(gamma, k) after an e that M
//                         holds k times (M non-decreasing), c otherwise
//   constantFactor(F, N)  ConstantLR: c * F at iteration 1, c * (1 / F)
//                         after e = N, c otherwise
//   polynomial(N, p)      PolynomialLR: after e <= N,
//                         c * pow((1 - (e / N)) / (1 - ((e - 1) / N)), p);
//                         c after (0 from e = N on)
//   multiplicative(F)     MultiplicativeLR with a constant factor: c * F
//                         after each iteration
//   restarts(T0, m, min)  CosineAnnealingWarmRestarts: state (Tcur, Ti),
//                         (0, T0) at first; after each iteration Tcur + 1,
//                         and when that reaches Ti, (Tcur - Ti, Ti * m);
//                         then min + (((b - min) * (1 + cos((pi * Tcur) / Ti))) / 2)
//   cyclic(max, up, down, mode, gamma)
//                         CyclicLR with base_lr b and max_lr max, from e
//                         (cycle_momentum off): with s = up + down,
//                         q = e / s, cycle = floor(1 + q), x = (1 + q) - cycle,
//                         h = x / (up / s) if x <= up / s, else
//                         (x - 1) / ((up / s) - 1);
//                         b + (((max - b) * h) * k), k = 1 (triangular),
//                         1 / pow(2, cycle - 1) (triangular2) or pow(gamma, e)
//                         (exp_range)
//   oneCycle(N, pct, how, div, final)
//                         OneCycleLR with max_lr b (two phases,
//                         cycle_momentum off), from e: with i = b / div,
//                         m = i / final, E = (pct * N) - 1, anneal from i to
//                         b by e / E for e <= E, else from b to m by
//                         (e - E) / ((N - 1) - E); cos anneals from u to v
//                         by t as v + (((u - v) / 2) * (cos(pi * t) + 1)),
//                         linear as ((v - u) * t) + u. The cycle is N
//                         iterations: after them the step size stays as it
//                         is (torch would raise after one more).
//   plateau(F, P, threshold, how, cooldown, min, eps)
//                         ReduceLROnPlateau in mode min on the objective
//                         value: state (best, bad, cool, cut), (+inf, 0, 0,
//                         0) at first; after e, a value v below
//                         best * (1 - threshold) (rel) or best - threshold
//                         (abs) is the new best with bad 0, else bad + 1;
//                         while cool > 0, cool - 1 and bad 0; bad > P cuts
//                         (cool = cooldown, bad = 0); a cut gives
//                         n = max(c * F, min), and n where c - n > eps
//                         (c otherwise)
//   sequential(S, M)      SequentialLR: S[0] from b at first; after e,
//                         the part k that e falls in (M[k-1] <= e < M[k]) at
//                         its own e - M[k-1], restarted at e = M[k-1] as
//                         torch's step(0) does: the closed form at 0 (b for
//                         step, exponential, multistep and polynomial, b * F,
//                         b * s, min + (b - min) for cosine, c for
//                         multiplicative), restarts and cyclic from 0.
//   chained(S)            ChainedScheduler: each part in turn on the step
//                         size the part before it gave, first and after e.
// The value update reads is the objective at the point iteration e reached
// (scheduler.step(loss) after optimizer.step()); only plateau reads it.
#ifndef ADAMOPT_SCHEDULE_H
#define ADAMOPT_SCHEDULE_H

#include "portablemaths.h"

#include <cstddef>
#include <vector>

namespace adamopt {

class Schedule {
public:
    // What a schedule keeps from one iteration to the next beyond the step
    // sizes and the count: restarts' (Tcur, Ti), plateau's (best, bad, cool,
    // cut), a composite's parts' one after another; empty for the others.
    using State = std::vector<double>;

    // A constant step size: the method's alpha at every iteration.
    Schedule() = default;

    // Each throws std::invalid_argument, naming what it takes, for a value
    // outside: counts (N, T, T0, up, m) whole numbers from 1, down, P and
    // cooldown from 0; gamma, F (multiplicative), div and final
    // finite and above 0; min, max, threshold and eps finite and 0 or more;
    // 0 < s <= 1, 0 <= f <= 1, 0 < F <= 1 (constantFactor), 0 <= F < 1
    // (plateau), 0 < gamma <= 1 (cyclic's exp_range; 1 for the others), p
    // above 0, 0 <= pct <= 1 with pct * N not 1 (torch divides by 0 there);
    // milestones from 1, non-decreasing (multiStep) or increasing
    // (sequential, one fewer than its two parts or more); a chained's one
    // part or more; parts not constant, plateau or oneCycle, a sequential's
    // not composite.
    static Schedule step(long n, double gamma);
    static Schedule exponential(double gamma);
    static Schedule cosine(long t, double min, Maths maths = Maths::System);
    static Schedule linear(double start, double end, long n);
    static Schedule multiStep(const std::vector<long>& milestones, double gamma, Maths maths = Maths::System);
    static Schedule constantFactor(double factor, long n);
    static Schedule polynomial(long n, double power, Maths maths = Maths::System);
    static Schedule multiplicative(double factor);
    static Schedule restarts(long t0, long mult, double min, Maths maths = Maths::System);
    enum class Cycle { Triangular, Triangular2, ExpRange };
    static Schedule cyclic(double max, long up, long down, Cycle mode, double gamma,
                           Maths maths = Maths::System);
    static Schedule oneCycle(long n, double pct, bool cosine, double div, double final,
                             Maths maths = Maths::System);
    static Schedule plateau(double factor, long patience, double threshold, bool relative, long cooldown,
                            double min, double eps);
    static Schedule sequential(const std::vector<Schedule>& parts, const std::vector<long>& milestones);
    static Schedule chained(const std::vector<Schedule>& parts);

    bool isConstant() const;
    // Whether update reads the objective value (a plateau).
    bool readsValue() const;

    // The state as torch's scheduler is built, and its size.
    State initialState() const;
    std::size_t stateSize() const;
    // Whether a state is one this schedule can reach: its size, and counts
    // that are whole numbers in their ranges (for a saved state).
    bool holds(const State& state) const;

    // The step size of iteration 1, from the base.
    double first(double base) const;
    // After iteration e: the shared state, from the value there.
    void update(State& state, long e, double value) const;
    // The step size of iteration e + 1, from iteration e's (current), after
    // update.
    double next(double current, double base, long e, const State& state) const;

private:
    enum class Kind {
        Constant,
        Step,
        Exponential,
        Cosine,
        Linear,
        MultiStep,
        ConstantFactor,
        Polynomial,
        Multiplicative,
        Restarts,
        Cyclic,
        OneCycle,
        Plateau,
        Sequential,
        Chained
    };
    static Schedule of(Kind kind, Maths maths = Maths::System);
    double cos(double x) const;
    double pow(double x, double y) const;
    // first, from the step size the parts before this one gave.
    double firstFrom(double current, double base) const;
    void initialAt(State::iterator state) const;
    bool holdsAt(State::const_iterator state) const;
    void updateAt(State::iterator state, long e, double value) const;
    double nextAt(double current, double base, long e, State::const_iterator state) const;
    // torch's step(0), a sequential's part at its milestone.
    double restarted(double current, double base) const;
    // The part of a sequential that stands at e, and its own e.
    std::size_t partAt(long e, long& own) const;
    double cyclicAt(double base, long e) const;
    double oneCycleAt(double base, long e) const;

    Kind kind = Kind::Constant;
    long count = 1;      // N, T, T0, up, P
    long count2 = 0;     // m, down, cooldown
    double factor = 1.0; // gamma, s, F, p, max, pct
    double last = 0.0;   // min, f, div
    double third = 0.0;  // final, threshold, gamma (exp_range)
    double fourth = 0.0; // eps
    int mode = 0;        // Cycle, cos (1) or linear (0), rel (1) or abs (0)
    std::vector<long> milestones;
    std::vector<Schedule> parts;
    Maths maths = Maths::System;
};

} // namespace adamopt

#endif
