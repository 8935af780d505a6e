#include "rpropmethod.h"
#include "detail/exactness.h"

#include <cmath>
#include <stdexcept>

namespace adamopt {

namespace {

// -1, 0 or 1; 0 for NaN, as torch.sign.
double sign(double x)
{
    return x > 0.0 ? 1.0 : x < 0.0 ? -1.0 : 0.0;
}

void storeIf(bool accepted, double& parameter, double value, const char* message)
{
    if (!accepted) {
        throw std::invalid_argument(message);
    }
    parameter = value;
}

} // namespace

RpropMethod::RpropMethod(Problem* p) : Method(p, printingTo(stdout))
{
    restart(builtDimension());
}

void RpropMethod::setAlpha(double a)
{
    storeIfPositive(alpha, a);
}

void RpropMethod::setEtaMinus(double e)
{
    storeIf(e > 0.0 && e < 1.0, etaMinus, e, "RpropMethod::setEtaMinus: eta- must be above 0 and below 1");
}

void RpropMethod::setEtaPlus(double e)
{
    storeIf(e > 1.0, etaPlus, e, "RpropMethod::setEtaPlus: eta+ must be above 1");
}

void RpropMethod::setStepMin(double s)
{
    storeIf(s >= 0.0, stepMin, s, "RpropMethod::setStepMin: the least step size must be 0 or more");
}

void RpropMethod::setStepMax(double s)
{
    storeIf(s > 0.0, stepMax, s, "RpropMethod::setStepMax: the largest step size must be above 0");
}

double RpropMethod::getAlpha() const
{
    return alpha;
}

double RpropMethod::getEtaMinus() const
{
    return etaMinus;
}

double RpropMethod::getEtaPlus() const
{
    return etaPlus;
}

double RpropMethod::getStepMin() const
{
    return stepMin;
}

double RpropMethod::getStepMax() const
{
    return stepMax;
}

Method::Observer RpropMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "RPROP");
}

const std::vector<double>& RpropMethod::getFactor() const
{
    return eta;
}

const std::vector<double>& RpropMethod::getStepSizes() const
{
    return delta;
}

const std::vector<double>& RpropMethod::getPreviousGradient() const
{
    return previous;
}

void RpropMethod::restart(std::size_t n)
{
    eta.assign(n, 0.0);
    delta.assign(n, 0.0);
    previous.assign(n, 0.0);
}

void RpropMethod::listState(StateList& list)
{
    list("eta", eta);
    list("delta", delta);
    list("previous", previous);
}

double* RpropMethod::stepSize()
{
    return &alpha;
}

void RpropMethod::step(int t, const std::vector<double>& g, std::vector<double>& step)
{
    const auto n = delta.size();
    for (std::size_t i = 0; i < n; i++) {
        const double before = t == 1 ? alpha : delta[i];
        const double product = g[i] * previous[i];
        eta[i] = product > 0.0 ? etaPlus : product < 0.0 ? etaMinus : 1.0;
        // min(max(Delta * eta, stepmin), stepmax), NaN if Delta is, as
        // torch.clamp; a step-min above the step-max gives the step-max.
        const double grown = before * eta[i];
        const double above = std::isnan(grown) || !(grown < stepMin) ? grown : stepMin;
        delta[i] = above > stepMax ? stepMax : above;
        previous[i] = product < 0.0 ? 0.0 : g[i];
        // x = x - (sign(p) * Delta)
        step[i] = sign(previous[i]) * delta[i];
    }
}

} // namespace adamopt
