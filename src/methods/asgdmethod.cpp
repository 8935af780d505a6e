#include "asgdmethod.h"
#include "detail/exactness.h"

#include <algorithm>
#include <cstddef>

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
    etaNext.assign(n, 0.0);
    muNext.assign(n, 1.0);
}

void ASGDMethod::listState(StateList& list)
{
    list("eta", eta);
    list("mu", mu);
    list("ax", ax);
    list("eta_next", etaNext);
    list("mu_next", muNext);
}
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
ASGDKernel<double> ASGDMethod::kernelFrom(int t, double etaBefore, double muBefore) const
{
    const double used = t == 1 ? single(alpha) : etaBefore;
    return {used, t == 1 ? 1.0 : muBefore, decoupledFactor(used, lambda)};
}

ASGDKernel<double> ASGDMethod::kernel(int t) const
{
    return etaNext.empty() ? kernelFrom(t, 0.0, 1.0) : kernelFrom(t, etaNext[0], muNext[0]);
}

double ASGDMethod::etaAfter(int t) const
{
    return single(alpha / power(1.0 + ((lambda * alpha) * static_cast<double>(t)), etaPower));
}

double ASGDMethod::muAfter(int t) const
{
    return single(1.0 / std::max(1.0, static_cast<double>(t) - t0));
}

ASGDKernel<double> ASGDMethod::kernelOfRun(int t) const
{
    return t == 1 ? kernelFrom(t, 0.0, 0.0) : kernelFrom(t, etaAfter(t - 1), muAfter(t - 1));
}

void ASGDMethod::step(int t, const std::vector<double>& g, std::vector<double>& step, Range range)
{
    if (range.first == range.end) {
        return;
    }
    // The group's eta and mu, left by the iteration before at its own step
    // size, as torch keeps them per parameter.
    applyKernel(kernelFrom(t, etaNext[range.first], muNext[range.first]), range.first, range.end, g, step,
                eta, mu, ax, point());
    const auto first = static_cast<std::ptrdiff_t>(range.first);
    const auto end = static_cast<std::ptrdiff_t>(range.end);
    std::fill(etaNext.begin() + first, etaNext.begin() + end, etaAfter(t));
    std::fill(muNext.begin() + first, muNext.begin() + end, muAfter(t));
}

void ASGDMethod::scalePoint(std::vector<double>& x, Range range)
{
    // x * (1 - (lambda * eta)): the decay of the point, before the step.
    const double factor = decoupledFactor(range.first < range.end ? eta[range.first] : 0.0, lambda);
    for (std::size_t i = range.first; i < range.end; i++) {
        x[i] = x[i] * factor;
    }
}

} // namespace adamopt
