// ScheduleFreeMethod: Schedule-Free learning (Defazio et al.), as
// facebookresearch/schedule_free's reference classes compute it
// (AdamWScheduleFreeReference, SGDScheduleFreeReference): no schedule is
// needed, because the method keeps three sequences. z takes the base
// method's steps, x is a weighted running average of the z, and the
// gradient is taken at y, between the two:
//     y = (beta * x) + ((1 - beta) * z)
// The point the method reports (point(), the value, the observer, the
// stopping test) is x, the average; the gradient each step uses is taken at
// y (gradientPoint()), and an L2 decay adds lambda times y. Both sequences
// start at the start point, so the first gradient is taken there.
//
// At iteration t, once (Python's float arithmetic, as the reference does
// it; the reference's lr_max starts at -1, its weight sum at 0):
//     lr     = alpha * (t / warmup if t <= warmup, else 1)
//     lrmax  = lrmax if lrmax > lr, else lr
//     weight = pow(t, r) * pow(lrmax, weight_lr_power)
//     sum    = sum + weight
//     c      = weight / sum                      (0 if sum is 0)
// then per coordinate, each operation rounded on its own, the base method's
// z step (AdamWScheduleFreeMethod's, SGDScheduleFreeMethod's: step is what
// it takes off z), and
//     x = (x * (1 - c)) + (c * z)
//     y = (x * beta) + ((1 - beta) * z)
// The move is the hook movePoint. With a schedule, alpha is the
// schedule's step size of the iteration, as torch's scheduler sets lr.
// With a step size per coordinate group, each group keeps its own lr_max,
// weight sum and c, from its own alpha, as the reference keeps them per
// parameter group.
#ifndef ADAMOPT_SCHEDULEFREEMETHOD_H
#define ADAMOPT_SCHEDULEFREEMETHOD_H

#include "kernelstages.h"
#include "method.h"
#include "portablemaths.h"
#include "problem.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace adamopt {

// The move of one coordinate in the number type T: x to the weighted
// average of x and the new z, and y from the two.
template <typename T>
struct ScheduleFreeMove {
    T c, beta;
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    void operator()(T& x, T& y, T z) const
    {
        // x = (x * (1 - c)) + (c * z)
        x = (x * (T(1.0) - c)) + (c * z);
        // y = (x * beta) + ((1 - beta) * z)
        y = (x * beta) + ((T(1.0) - beta) * z);
    }
};

// Schedule-Free AdamW's z step of one coordinate in the number type T, with
// iteration t's constants: the formula below, which returns the step. at is
// the point the decay is taken at, y (or z itself with decay-at-z).
template <typename T>
struct AdamWScheduleFreeKernel {
    bool decays; // lambda is not 0
    T decay;     // lr * lambda
    T beta2, epsilon;
    T correction;   // 1 - pow(beta2, t)
    T negativeRate; // -lr
    // The state, each by reference in the formula's order, and at.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    T operator()(T g, T& z, T& v, T& denom, T at) const
    {
        if (decays) {
            z = z - (decay * at);
        }
        v = (v * beta2) + (((T(1.0) - beta2) * g) * g);
        denom = squareRoot(v / correction) + epsilon;
        const T step = -((negativeRate * g) / denom);
        z = z - step;
        return step;
    }
};

// Schedule-Free SGD's z step of one coordinate: step = lr * g, z = z - step.
template <typename T>
struct SGDScheduleFreeKernel {
    T rate; // lr
    T operator()(T g, T& z) const
    {
        const T step = rate * g;
        z = z - step;
        return step;
    }
};

class ScheduleFreeMethod : public Method {
public:
    // Stores a value greater than zero, ignores any other.
    void setAlpha(double a);
    double getAlpha() const;
    // The warm-up's length in iterations, default 0 (none): a whole number
    // from 0 to the largest int; anything else throws std::invalid_argument
    // and leaves it as it was.
    void setWarmupSteps(double steps);
    double getWarmupSteps() const;
    // The average's weights: r, the power of t (default 0), and the power of
    // the largest lr so far (default 2). Each takes 0 or more; a negative or
    // NaN value throws std::invalid_argument and leaves it as it was.
    void setR(double value);
    void setWeightLrPower(double value);
    double getR() const;
    double getWeightLrPower() const;

    // The latest iteration's z and y, and its lr and c repeated in every
    // coordinate of a group (zeros before the first iteration).
    const std::vector<double>& getZ() const;
    const std::vector<double>& getY() const;
    const std::vector<double>& getLearningRate() const;
    const std::vector<double>& getAverageWeight() const;

protected:
    // beta, y's weight of x, at its default; pow from that maths library.
    ScheduleFreeMethod(Problem* p, Observer defaultObserver, double alpha, Maths maths, double beta);

    void restart(std::size_t n) override;
    void listState(StateList& list) override;
    double* stepSize() override;
    void movePoint(std::vector<double>& x, const std::vector<double>& step) override;
    const std::vector<double>* ownGradientPoint() const override;
    // The scalars of iteration t over the coordinates of range (a group's,
    // or the whole point), set in each of them; returns lr.
    double schedule(int t, Range range);

    std::vector<double> z;
    std::vector<double> y;
    double beta;
    Power power;

private:
    std::vector<double> rate;    // lr, repeated
    std::vector<double> average; // c, repeated
    double alpha;
    double warmup = 0.0;
    double r = 0.0;
    double weightLrPower = 2.0;
    // lr_max and the weight sum so far, repeated in every coordinate of a
    // group (each group's from its own step size).
    std::vector<double> lrMax;
    std::vector<double> weightSum;
};

// Schedule-Free AdamW: the z step is Adam's without its first moment, its
// decay taken off z. Per coordinate (with a decay lambda, at y, or at z with
// decay-at-z):
//     z     = z - ((lr * lambda) * y)           (only where lambda is not 0)
//     v     = (v * beta2) + (((1 - beta2) * g) * g)
//     denom = sqrt(v / (1 - pow(beta2, t))) + epsilon
//     step  = -(((-lr) * g) / denom)
//     z     = z - step
// Its progress line, on standard output by default:
//     ADAMW-SCHEDULEFREE. ITER=%4d VALUE=%20.10lg
class AdamWScheduleFreeMethod : public ScheduleFreeMethod {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument. Parameters start at the
    // reference's defaults: alpha (lr) 0.0025, beta1 0.9, beta2 0.999,
    // epsilon 1e-8, weight decay 0.
    explicit AdamWScheduleFreeMethod(Problem* p, Maths maths = Maths::System);

    // As Adam's setters: each stores a value greater than zero and silently
    // ignores any other.
    void setBeta1(double b); // y's weight of x
    void setBeta2(double b);
    void setEpsilon(double e);
    // The decay lambda: 0 or more, else std::invalid_argument.
    void setWeightDecay(double lambda);
    // Decay at z instead of y, default off.
    void setDecayAtZ(bool on);
    double getBeta1() const;
    double getBeta2() const;
    double getEpsilon() const;
    double getWeightDecay() const;
    bool getDecayAtZ() const;

    static Observer printingTo(std::FILE* stream);

    // v and the latest denominator.
    const std::vector<double>& getSecondMoment() const;
    const std::vector<double>& getDenominator() const;

protected:
    void restart(std::size_t n) override;
    void listState(StateList& list) override;
    void step(int t, const std::vector<double>& g, std::vector<double>& step, Range range) override;

private:
    std::vector<double> v;
    std::vector<double> denom;
    double beta2 = 0.999;
    double epsilon = 1e-8;
    double weightDecay = 0.0;
    bool decayAtZ = false;
};

// Schedule-Free SGD: the z step is gradient descent's. Per coordinate (with
// an L2 decay lambda, g is g + (lambda * y) first):
//     step = lr * g
//     z    = z - step
// Its progress line, on standard output by default:
//     SGD-SCHEDULEFREE. ITER=%4d VALUE=%20.10lg
class SGDScheduleFreeMethod : public ScheduleFreeMethod {
public:
    // Borrows p as the others do. Parameters start at the reference's
    // defaults: alpha (lr) 1, momentum 0.9, weight decay 0.
    explicit SGDScheduleFreeMethod(Problem* p, Maths maths = Maths::System);

    // y's weight of x: more than 0 and less than 1, as the reference
    // requires; anything else throws std::invalid_argument and leaves it.
    void setMomentum(double b);
    // The L2 decay lambda: 0 or more, else std::invalid_argument.
    void setWeightDecay(double lambda);
    double getMomentum() const;
    double getWeightDecay() const;

    static Observer printingTo(std::FILE* stream);

protected:
    void step(int t, const std::vector<double>& g, std::vector<double>& step, Range range) override;
};

} // namespace adamopt

#endif
