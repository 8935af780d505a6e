#include "asgdmethod.h"
#include "detail/exactness.h"

#include <algorithm>

namespace adamopt {

ASGDMethod::ASGDMethod(Problem* p, Maths maths) : Method(p, printingTo(stdout)), power(powerFrom(maths))
{
    restart(builtDimension());
}

void ASGDMethod::setAlpha(double a)
{
    storeIfPositive(alpha, a);
}

void ASGDMethod::setLambda(double l)
{
    storeIfNotNegative(lambda, l, "ASGDMethod::setLambda");
}

void ASGDMethod::setPower(double p)
{
    storeIfNotNegative(etaPower, p, "ASGDMethod::setPower");
}

void ASGDMethod::setAveragingStart(double t)
{
    storeIfNotNegative(t0, t, "ASGDMethod::setAveragingStart");
}

void ASGDMethod::setWeightDecay(double w)
{
    setL2Decay(w, "ASGDMethod::setWeightDecay");
}

double ASGDMethod::getAlpha() const
{
    return alpha;
}

double ASGDMethod::getLambda() const
{
    return lambda;
}

double ASGDMethod::getPower() const
{
    return etaPower;
}

double ASGDMethod::getAveragingStart() const
{
    return t0;
}

double ASGDMethod::getWeightDecay() const
{
    return getL2Decay();
}

Method::Observer ASGDMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "ASGD");
}

const std::vector<double>& ASGDMethod::getEta() const
{
    return eta;
}

const std::vector<double>& ASGDMethod::getMu() const
{
    return mu;
}

const std::vector<double>& ASGDMethod::getAverage() const
{
    return ax;
}

void ASGDMethod::restart(std::size_t n)
{
    eta.assign(n, 0.0);
    mu.assign(n, 0.0);
    ax.assign(n, 0.0);
}

void ASGDMethod::listState(StateList& list)
{
    list("eta", eta);
    list("mu", mu);
    list("ax", ax);
    list("eta_next", etaNext);
    list("mu_next", muNext);
}

double* ASGDMethod::stepSize()
{
    return &alpha;
}

void ASGDMethod::step(int t, const std::vector<double>& g, std::vector<double>& step)
{
    const auto n = ax.size();
    const std::vector<double>& x = point();
    const double used = t == 1 ? single(alpha) : etaNext;
    const double averaging = t == 1 ? 1.0 : muNext;
    const double factor = 1.0 - (lambda * used);
    for (std::size_t i = 0; i < n; i++) {
        eta[i] = used;
        mu[i] = averaging;
        // x = (x * (1 - (lambda * eta))) - step
        step[i] = used * g[i];
        // The point this iteration moves to, as the loop computes it.
        const double moved = (x[i] * factor) - step[i];
        ax[i] = averaging != 1.0 ? ax[i] + ((moved - ax[i]) * averaging) : moved;
    }
    const auto tt = static_cast<double>(t);
    etaNext = single(alpha / power(1.0 + ((lambda * alpha) * tt), etaPower));
    muNext = single(1.0 / std::max(1.0, tt - t0));
}

void ASGDMethod::scalePoint(std::vector<double>& x)
{
    // x * (1 - (lambda * eta)): the decay of the point, before the step.
    const double factor = 1.0 - (lambda * (eta.empty() ? 0.0 : eta[0]));
    for (double& xi : x) {
        xi = xi * factor;
    }
}

} // namespace adamopt
