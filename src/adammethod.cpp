#include "adammethod.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

AdamMethod::AdamMethod(Problem* p) : problem(p)
{
    if (problem == nullptr) {
        throw std::invalid_argument("AdamMethod: the problem pointer is null");
    }
    const auto n = static_cast<std::size_t>(problem->getDimension());
    g.resize(n, 0.0);
    m.resize(n, 0.0);
    v.resize(n, 0.0);
    mhat.resize(n, 0.0);
    vhat.resize(n, 0.0);
}

namespace {

// The setters' one rule: store a value greater than zero, ignore any other
// (zero, negative or NaN) without a report.
void storeIfPositive(double& parameter, double value)
{
    if (value > 0) {
        parameter = value;
    }
}

} // namespace

void AdamMethod::setAlpha(double a)
{
    storeIfPositive(alpha, a);
}

void AdamMethod::setBeta1(double b)
{
    storeIfPositive(beta1, b);
}

void AdamMethod::setBeta2(double b)
{
    storeIfPositive(beta2, b);
}

void AdamMethod::setEpsilon(double e)
{
    storeIfPositive(epsilon, e);
}

double AdamMethod::getAlpha() const
{
    return alpha;
}

double AdamMethod::getBeta1() const
{
    return beta1;
}

double AdamMethod::getBeta2() const
{
    return beta2;
}

double AdamMethod::getEpsilon() const
{
    return epsilon;
}

void AdamMethod::setIterationLimit(int n)
{
    if (n > 0) {
        iterationLimit = n;
    }
}

int AdamMethod::getIterationLimit() const
{
    return iterationLimit;
}

int AdamMethod::getIterations() const
{
    return iterations;
}

void AdamMethod::Solve()
{
    const int n = problem->getDimension();
    const auto size = static_cast<std::size_t>(n);
    bestx = problem->getSample();
    // Zeroed moments, sized to the problem as it is now (a problem may have
    // been assigned another dimension since this method was built).
    m.assign(size, 0.0);
    v.assign(size, 0.0);
    mhat.resize(size);
    vhat.resize(size);

    int iter = 0;
    iterations = 0;
    for (;;) {
        g = problem->gradient(bestx);
        if (g.size() < size || bestx.size() < size) {
            throw std::out_of_range("AdamMethod::Solve: the gradient or point is shorter than the dimension");
        }
        if (iter == std::numeric_limits<int>::max()) {
            throw std::overflow_error("AdamMethod::Solve: the iteration counter overflows");
        }
        iter = iter + 1;
        iterations = iter;
        const auto t = static_cast<double>(iter);
        // The bias corrections depend on t alone, so each is computed once
        // per iteration and applied to every coordinate.
        const double firstCorrection = 1.0 / (1.0 - std::pow(beta1, t));
        const double secondCorrection = 1.0 / (1.0 - std::pow(beta2, t));
        for (std::size_t i = 0; i < size; i++) {
            m[i] = ((1.0 - beta1) * g[i]) + (beta1 * m[i]);
            v[i] = (((1.0 - beta2) * g[i]) * g[i]) + (beta2 * v[i]);
            mhat[i] = firstCorrection * m[i];
            vhat[i] = secondCorrection * v[i];
            bestx[i] = bestx[i] - (alpha * mhat[i]) / (std::sqrt(vhat[i]) + epsilon);
        }
        besty = problem->funmin(bestx);
        std::printf("ADAM. ITER=%4d VALUE=%20.10lg\n", iter, besty);
        // A NaN is never less than the tolerance; it ends the run on its own
        // test rather than letting it loop for ever.
        const double rms = problem->grms(bestx);
        if (rms < 0.001 || std::isnan(rms) || iter == iterationLimit) {
            return;
        }
    }
}

std::vector<double> AdamMethod::getBest() const
{
    return bestx;
}
