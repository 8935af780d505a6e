#include "rpropmethod.h"
#include "detail/exactness.h"

#include <cmath>
#include <stdexcept>

namespace adamopt {

namespace {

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

Method::Observer RpropMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "RPROP");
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
void RpropMethod::step(int t, const std::vector<double>& g, std::vector<double>& step, Range range)
{
    applyKernel(kernel(t), range.first, range.end, g, step, eta, delta, previous);
}

} // namespace adamopt
