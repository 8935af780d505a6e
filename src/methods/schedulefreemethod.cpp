#include "schedulefreemethod.h"
#include "detail/exactness.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace adamopt {

ScheduleFreeMethod::ScheduleFreeMethod(Problem* p, Observer defaultObserver, double defaultAlpha, Maths maths,
                                       double defaultBeta)
    : Method(p, std::move(defaultObserver)), beta(defaultBeta), power(powerFrom(maths)), alpha(defaultAlpha)
{
    ScheduleFreeMethod::restart(builtDimension());
}

void ScheduleFreeMethod::setAlpha(double a)
{
    storeIfPositive(alpha, a);
}

double ScheduleFreeMethod::getAlpha() const
{
    return alpha;
}

void ScheduleFreeMethod::setWarmupSteps(double steps)
{
    if (!(steps >= 0.0 && steps <= std::numeric_limits<int>::max() && std::floor(steps) == steps)) {
        throw std::invalid_argument(
            "ScheduleFreeMethod::setWarmupSteps: the value must be a whole number from 0 to the largest int");
    }
    warmup = steps;
}

double ScheduleFreeMethod::getWarmupSteps() const
{
    return warmup;
}

void ScheduleFreeMethod::setR(double value)
{
    storeIfNotNegative(r, value, "ScheduleFreeMethod::setR");
}

void ScheduleFreeMethod::setWeightLrPower(double value)
{
    storeIfNotNegative(weightLrPower, value, "ScheduleFreeMethod::setWeightLrPower");
}

double ScheduleFreeMethod::getR() const
{
    return r;
}

double ScheduleFreeMethod::getWeightLrPower() const
{
    return weightLrPower;
}

const std::vector<double>& ScheduleFreeMethod::getZ() const
{
    return z;
}

const std::vector<double>& ScheduleFreeMethod::getY() const
{
    return y;
}

const std::vector<double>& ScheduleFreeMethod::getLearningRate() const
{
    return rate;
}

const std::vector<double>& ScheduleFreeMethod::getAverageWeight() const
{
    return average;
}

void ScheduleFreeMethod::restart(std::size_t n)
{
    // z and y start at the start, which point() is by now (zeros while the
    // method is built, before any run).
    const std::vector<double>& start = point();
    z = start.size() == n ? start : std::vector<double>(n, 0.0);
    y = z;
    rate.assign(n, 0.0);
    average.assign(n, 0.0);
    lrMax.assign(n, -1.0);
    weightSum.assign(n, 0.0);
}

void ScheduleFreeMethod::listState(StateList& list)
{
    list("z", z);
    list("y", y);
    list("lr", rate);
    list("c", average);
    list("lr_max", lrMax);
    list("weight_sum", weightSum);
}

double* ScheduleFreeMethod::stepSize()
{
    return &alpha;
}

const std::vector<double>* ScheduleFreeMethod::ownGradientPoint() const
{
    return &y;
}

double ScheduleFreeMethod::schedule(int t, Range range)
{
    const auto tt = static_cast<double>(t);
    const double lr = t - 1 < warmup ? alpha * (tt / warmup) : alpha * 1.0;
    if (range.first == range.end) {
        return lr;
    }
    const double latestMax = lrMax[range.first];
    const double largest = latestMax > lr ? latestMax : lr;
    const double weight = power(tt, r) * power(largest, weightLrPower);
    const double sum = weightSum[range.first] + weight;
    const double c = sum == 0.0 ? 0.0 : weight / sum;
    for (std::size_t i = range.first; i < range.end; i++) {
        lrMax[i] = largest;
        weightSum[i] = sum;
        rate[i] = lr;
        average[i] = c;
    }
    return lr;
}

void ScheduleFreeMethod::movePoint(std::vector<double>& x, const std::vector<double>& /*step*/)
{
    for (std::size_t i = 0; i < z.size(); i++) {
        const ScheduleFreeMove<double> move{average[i], beta};
        move(x[i], y[i], z[i]);
    }
}

AdamWScheduleFreeMethod::AdamWScheduleFreeMethod(Problem* p, Maths maths)
    : ScheduleFreeMethod(p, printingTo(stdout), 0.0025, maths, 0.9)
{
    AdamWScheduleFreeMethod::restart(builtDimension());
}

void AdamWScheduleFreeMethod::setBeta1(double b)
{
    storeIfPositive(beta, b);
}

void AdamWScheduleFreeMethod::setBeta2(double b)
{
    storeIfPositive(beta2, b);
}

void AdamWScheduleFreeMethod::setEpsilon(double e)
{
    storeIfPositive(epsilon, e);
}

void AdamWScheduleFreeMethod::setWeightDecay(double lambda)
{
    storeIfNotNegative(weightDecay, lambda, "AdamWScheduleFreeMethod::setWeightDecay");
}

void AdamWScheduleFreeMethod::setDecayAtZ(bool on)
{
    decayAtZ = on;
}

double AdamWScheduleFreeMethod::getBeta1() const
{
    return beta;
}

double AdamWScheduleFreeMethod::getBeta2() const
{
    return beta2;
}

double AdamWScheduleFreeMethod::getEpsilon() const
{
    return epsilon;
}

double AdamWScheduleFreeMethod::getWeightDecay() const
{
    return weightDecay;
}

bool AdamWScheduleFreeMethod::getDecayAtZ() const
{
    return decayAtZ;
}

Method::Observer AdamWScheduleFreeMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "ADAMW-SCHEDULEFREE");
}

const std::vector<double>& AdamWScheduleFreeMethod::getSecondMoment() const
{
    return v;
}

const std::vector<double>& AdamWScheduleFreeMethod::getDenominator() const
{
    return denom;
}

void AdamWScheduleFreeMethod::restart(std::size_t n)
{
    ScheduleFreeMethod::restart(n);
    v.assign(n, 0.0);
    denom.assign(n, 0.0);
}

void AdamWScheduleFreeMethod::listState(StateList& list)
{
    ScheduleFreeMethod::listState(list);
    list("v", v);
    list("denom", denom);
}

void AdamWScheduleFreeMethod::step(int t, const std::vector<double>& g, std::vector<double>& step,
                                   Range range)
{
    const double lr = schedule(t, range);
    const AdamWScheduleFreeKernel<double> kernel{weightDecay != 0.0,
                                                 lr * weightDecay,
                                                 beta2,
                                                 epsilon,
                                                 1.0 - power(beta2, static_cast<double>(t)),
                                                 -lr};
    applyKernel(kernel, range.first, range.end, g, step, z, v, denom, decayAtZ ? z : y);
}

SGDScheduleFreeMethod::SGDScheduleFreeMethod(Problem* p, Maths maths)
    : ScheduleFreeMethod(p, printingTo(stdout), 1.0, maths, 0.9)
{
}

void SGDScheduleFreeMethod::setMomentum(double b)
{
    if (!(b > 0.0 && b < 1.0)) {
        throw std::invalid_argument(
            "SGDScheduleFreeMethod::setMomentum: the value must be more than 0 and less than 1");
    }
    beta = b;
}

void SGDScheduleFreeMethod::setWeightDecay(double lambda)
{
    setL2Decay(lambda, "SGDScheduleFreeMethod::setWeightDecay");
}

double SGDScheduleFreeMethod::getMomentum() const
{
    return beta;
}

double SGDScheduleFreeMethod::getWeightDecay() const
{
    return getL2Decay();
}

Method::Observer SGDScheduleFreeMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "SGD-SCHEDULEFREE");
}

void SGDScheduleFreeMethod::step(int t, const std::vector<double>& g, std::vector<double>& step, Range range)
{
    applyKernel(SGDScheduleFreeKernel<double>{schedule(t, range)}, range.first, range.end, g, step, z);
}

} // namespace adamopt
