#include "method.h"
#include "detail/exactness.h"
#include "detail/floatingpointenvironment.h"
#include "kernelstages.h"
#include "noise.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

namespace adamopt {

Method::Method(Problem* p, Observer defaultObserver) : borrowed(p), observer(std::move(defaultObserver))
{
    if (borrowed == nullptr) {
        throw std::invalid_argument("Method: the problem pointer is null");
    }
    const auto n = static_cast<std::size_t>(borrowed->getDimension());
    gradientUsed.resize(n, 0.0);
    stepTaken.resize(n, 0.0);
    syncGroups();
}

void Method::storeIfPositive(double& parameter, double value)
{
    if (value > 0) {
        parameter = value;
    }
}

void Method::storeIfNotNegative(double& parameter, double value, const char* who)
{
    if (!(value >= 0.0)) {
        throw std::invalid_argument(std::string(who) + ": the value must be 0 or more");
    }
    parameter = value;
}

double Method::single(double x)
{
    return static_cast<double>(static_cast<float>(x));
}

void Method::setL2Decay(double lambda, const char* who)
{
    storeIfNotNegative(l2Lambda, lambda, who);
}

double Method::getL2Decay() const
{
    return l2Lambda;
}

std::size_t Method::builtDimension() const
{
    return gradientUsed.size();
}

void Method::setTolerance(double r)
{
    storeIfPositive(rmsTolerance, r);
}

double Method::getTolerance() const
{
    return rmsTolerance;
}

void Method::setIterationLimit(int n)
{
    if (n > 0) {
        iterationLimit = n;
    }
}

int Method::getIterationLimit() const
{
    return iterationLimit;
}

void Method::setObserver(Observer o)
{
    observer = std::move(o);
}

Method::Observer Method::printingTo(std::FILE* stream, const char* name)
{
    if (stream == nullptr || name == nullptr) {
        throw std::invalid_argument("printingTo: the stream or the name is null");
    }
    // The line's format is made once, the name written into it (a % in the
    // name doubled), so that each line costs what a literal format costs.
    std::string format;
    for (const char* c = name; *c != '\0'; c++) {
        format += *c == '%' ? "%%" : std::string(1, *c);
    }
    format += ". ITER=%4d VALUE=%20.10lg\n";
    return [stream, format = std::move(format)](int iteration, double value,
                                                const std::vector<double>& /*point*/) {
        std::fprintf(stream, format.c_str(), iteration, value);
        return true;
    };
}

void Method::refuseDimensionZero(const char* who) const
{
    if (borrowed->getDimension() == 0) {
        throw std::invalid_argument(std::string(who) + ": the problem has no coordinates (dimension 0)");
    }
}

void Method::Solve()
{
    refuseDimensionZero("Method::Solve");
    const DefaultFloatingPointEnvironment environment;
    current = borrowed->getSample();
    run();
}

void Method::Solve(const std::vector<double>& start)
{
    checkStart(start, "Method::Solve");
    const DefaultFloatingPointEnvironment environment;
    current = start;
    run();
}

void Method::checkStart(const std::vector<double>& start, const char* who) const
{
    refuseDimensionZero(who);
    if (start.size() != static_cast<std::size_t>(borrowed->getDimension())) {
        throw std::invalid_argument(std::string(who) + ": the start's size is not the problem's dimension");
    }
    for (const double xi : start) {
        if (!std::isfinite(xi)) {
            throw std::invalid_argument(std::string(who) + ": the start holds a NaN or an infinity");
        }
    }
}

// A schedule changes the method's alpha during a run (or a stepped
// iteration), and puts it back on every way out, returning or throwing.
struct Method::Scheduled {
    double* const rate; // the method's alpha; nullptr without a schedule
    const double alpha; // as it was, the schedule's base
    explicit Scheduled(Method& method)
        : rate(method.schedule.isConstant() ? nullptr : method.stepSize()),
          alpha(rate != nullptr ? *rate : 0.0)
    {
    }
    Scheduled(const Scheduled&) = delete;
    Scheduled(Scheduled&&) = delete;
    Scheduled& operator=(const Scheduled&) = delete;
    Scheduled& operator=(Scheduled&&) = delete;
    ~Scheduled()
    {
        if (rate != nullptr) {
            *rate = alpha;
        }
    }
};

void Method::reset(std::size_t size)
{
    restart(size);
    stepTaken.assign(size, 0.0);
    currentValue = std::numeric_limits<double>::quiet_NaN();
    iterations = 0;
    // Stays so if anything after it throws.
    stopReason = StopReason::NotRun;
    stepSizeUsed = std::numeric_limits<double>::quiet_NaN();
    scheduleState = schedule.initialState();
    syncGroups();
    for (Group& group : groups) {
        group.used = std::numeric_limits<double>::quiet_NaN();
    }
    started = true;
}

void Method::run()
{
    const int n = borrowed->getDimension();
    const auto size = static_cast<std::size_t>(n);
    // The state zeroed and sized to the problem as it is now (a problem may
    // have been assigned another dimension since this method was built).
    reset(size);
    const Scheduled scheduled(*this);

    int iter = 0;
    for (;;) {
        // The current point itself where the gradient is taken there (the
        // problem's own signature, without a copy), else the method's point.
        const std::vector<double>* own = ownGradientPoint();
        gradientUsed = own != nullptr ? borrowed->gradient(*own) : borrowed->gradient(current);
        if (gradientUsed.size() < size || current.size() < size) {
            throw std::out_of_range("Method::Solve: the gradient or point is shorter than the dimension");
        }
        if (gradientUsed.size() > size) {
            throw std::out_of_range("Method::Solve: the gradient has more components than the dimension");
        }
        if (iter == std::numeric_limits<int>::max()) {
            throw std::overflow_error("Method::Solve: the iteration counter overflows");
        }
        iter = iter + 1;
        iterations = iter;
        advance(iter, scheduled, currentValue);
        currentValue = borrowed->funmin(current);
        if (stops(iter)) {
            return;
        }
    }
}

void Method::begin(const std::vector<double>& start)
{
    checkStart(start, "Method::begin");
    const DefaultFloatingPointEnvironment environment;
    current = start;
    reset(start.size());
}

void Method::iterate(const std::vector<double>& gradient)
{
    iterateFrom(gradient, nullptr);
}

void Method::iterate(const std::vector<double>& gradient, double value)
{
    iterateFrom(gradient, &value);
}

void Method::iterateFrom(const std::vector<double>& gradient, const double* value)
{
    if (!started) {
        throw std::logic_error("Method::iterate: no run to go on with: begin(start) first");
    }
    if (gradient.size() != stepTaken.size()) {
        throw std::invalid_argument("Method::iterate: the gradient has " + std::to_string(gradient.size()) +
                                    " entries, the point " + std::to_string(stepTaken.size()));
    }
    if (iterations == std::numeric_limits<int>::max()) {
        throw std::overflow_error("Method::iterate: the iteration counter overflows");
    }
    if (value == nullptr && iterations >= 1 && schedule.readsValue()) {
        throw std::logic_error(
            "Method::iterate: the schedule steps on the objective: iterate(gradient, value)");
    }
    const DefaultFloatingPointEnvironment environment;
    const Scheduled scheduled(*this);
    if (scheduled.rate != nullptr) {
        // The latest iteration's step size, which the schedule goes on from
        // as it does between the iterations of a run.
        *scheduled.rate = stepSizeUsed;
    }
    gradientUsed = gradient;
    iterations = iterations + 1;
    advance(iterations, scheduled, value != nullptr ? *value : std::numeric_limits<double>::quiet_NaN());
}

void Method::advance(int iter, const Scheduled& scheduled, double value)
{
    if (scheduled.rate != nullptr) {
        // This iteration's step size, from the base at the first and from
        // the latest one's after it, the schedule's state stepped once, on
        // the value where the latest one ended, for every step size.
        if (iter > 1) {
            schedule.update(scheduleState, iter - 1, value);
        }
        *scheduled.rate = scheduledRate(iter, *scheduled.rate, scheduled.alpha);
    }
    // The run's dimension, which the state and the step were sized to.
    const std::size_t size = stepTaken.size();
    if (noise > 0.0) {
        // g = g + (sigma * z), the step's gradient; the stopping test asks
        // the problem for the true one.
        for (std::size_t i = 0; i < size; i++) {
            gradientUsed[i] =
                noisy(gradientUsed[i], noise, noise::normal(seed, static_cast<std::uint64_t>(iter), i));
        }
    }
    if (l2Lambda != 0.0) {
        // g + (lambda * x): an L2 decay, only where there is one (0 * x could
        // turn a -0 gradient into +0, or an infinite x into NaN).
        decayed.resize(size);
        const std::vector<double>& at = gradientPoint();
        for (std::size_t i = 0; i < size; i++) {
            decayed[i] = l2Decayed(gradientUsed[i], l2Lambda, at[i]);
        }
    }
    stepGroups(iter, l2Lambda != 0.0 ? decayed : gradientUsed);
    const double* used = stepSize();
    stepSizeUsed = used != nullptr ? *used : std::numeric_limits<double>::quiet_NaN();
    movePoint(current, stepTaken);
}

void Method::movePoint(std::vector<double>& x, const std::vector<double>& step)
{
    for (std::size_t i = 0; i < step.size(); i++) {
        x[i] = x[i] - step[i];
    }
}

const std::vector<double>* Method::ownGradientPoint() const
{
    return nullptr;
}

const std::vector<double>& Method::gradientPoint() const
{
    const std::vector<double>* own = ownGradientPoint();
    return own != nullptr ? *own : current;
}

Problem& Method::borrowedProblem() const
{
    return *borrowed;
}

bool Method::stops(int iter)
{
    if (observer && !observer(iter, currentValue, current)) {
        stopReason = StopReason::Observer;
        return true;
    }
    // A NaN is never less than the tolerance; it ends the run on its own
    // test rather than letting it loop for ever. A NaN value ends it too,
    // whatever the gradient: a point whose objective is not a number is no
    // minimum.
    const StopReason reason =
        stoppingTest(iter, currentValue, borrowed->grms(current), rmsTolerance, iterationLimit);
    if (reason == StopReason::NotRun) {
        return false;
    }
    stopReason = reason;
    return true;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
Method::StopReason Method::stoppingTest(int iter, double value, double rms, double tolerance, int limit)
{
    const bool valueIsNaN = std::isnan(value);
    if (rms < tolerance && !valueIsNaN) {
        return StopReason::Converged;
    }
    if (std::isnan(rms) || valueIsNaN) {
        return StopReason::NotANumber;
    }
    if (iter == limit) {
        return StopReason::IterationLimit;
    }
    return StopReason::NotRun;
}

namespace {

double systemPow(double x, double y)
{
    return std::pow(x, y);
}

} // namespace

Method::Power Method::powerFrom(Maths maths)
{
    return maths == Maths::Portable ? portable::pow : systemPow;
}

void Method::setSchedule(const Schedule& s)
{
    if (!s.isConstant() && stepSize() == nullptr) {
        throw std::logic_error("Method::setSchedule: this method has no step size to schedule");
    }
    schedule = s;
    scheduleState = schedule.initialState();
}

const Schedule& Method::getSchedule() const
{
    return schedule;
}

double Method::getStepSize() const
{
    return stepSizeUsed;
}

double* Method::stepSize()
{
    return nullptr;
}

const std::vector<double>& Method::point() const
{
    return current;
}

void Method::setNoise(double sigma)
{
    if (!(sigma >= 0.0 && std::isfinite(sigma))) {
        throw std::invalid_argument("Method::setNoise: sigma must be finite and 0 or more");
    }
    noise = sigma;
}

void Method::setSeed(std::uint64_t noiseSeed)
{
    seed = noiseSeed;
}

double Method::getNoise() const
{
    return noise;
}

std::uint64_t Method::getSeed() const
{
    return seed;
}

void Method::scalePoint(std::vector<double>& /*x*/, Range /*range*/) {}

const char* Method::groupStepSizeRefusal() const
{
    return nullptr;
}

std::vector<double> Method::getBest() const
{
    return current;
}

double Method::getBestValue() const
{
    return currentValue;
}

int Method::getIterations() const
{
    return iterations;
}

Method::StopReason Method::getStopReason() const
{
    return stopReason;
}

const std::vector<double>& Method::getGradient() const
{
    return gradientUsed;
}

const std::vector<double>& Method::getStep() const
{
    return stepTaken;
}

const char* toString(Method::StopReason reason)
{
    switch (reason) {
    case Method::StopReason::Converged:
        return "converged";
    case Method::StopReason::NotANumber:
        return "not a number";
    case Method::StopReason::IterationLimit:
        return "iteration limit";
    case Method::StopReason::Observer:
        return "observer";
    case Method::StopReason::NotRun:
        break;
    }
    return "not run";
}

} // namespace adamopt
