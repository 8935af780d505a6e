#include "asgdmethod.h"
#include "detail/exactness.h"

#include <algorithm>

namespace adamopt {

ASGDMethod::ASGDMethod(Problem* p, Maths maths) : Method(p, printingTo(stdout)), power(powerFrom(maths))
{
    restart(builtDimension());
}
Method::Observer ASGDMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "ASGD");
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
ASGDKernel<double> ASGDMethod::kernel(int t) const
{
    const double used = t == 1 ? single(alpha) : etaNext;
    return {used, t == 1 ? 1.0 : muNext, decoupledFactor(used, lambda)};
}

void ASGDMethod::step(int t, const std::vector<double>& g, std::vector<double>& step, Range range)
{
    applyKernel(kernel(t), range.first, range.end, g, step, eta, mu, ax, point());
    const auto tt = static_cast<double>(t);
    etaNext = single(alpha / power(1.0 + ((lambda * alpha) * tt), etaPower));
    muNext = single(1.0 / std::max(1.0, tt - t0));
}

void ASGDMethod::scalePoint(std::vector<double>& x, Range range)
{
    // x * (1 - (lambda * eta)): the decay of the point, before the step.
    const double factor = decoupledFactor(eta.empty() ? 0.0 : eta[0], lambda);
    for (std::size_t i = range.first; i < range.end; i++) {
        x[i] = x[i] * factor;
    }
}

} // namespace adamopt
