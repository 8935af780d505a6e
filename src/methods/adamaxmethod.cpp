#include "adamaxmethod.h"
#include "detail/exactness.h"

#include <cmath>
#include <limits>

namespace adamopt {

AdamaxMethod::AdamaxMethod(Problem* p, Maths maths) : Method(p, printingTo(stdout)), power(powerFrom(maths))
{
    const std::size_t n = builtDimension();
    m.resize(n, 0.0);
    u.resize(n, 0.0);
}
Method::Observer AdamaxMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "ADAMAX");
}

void AdamaxMethod::restart(std::size_t n)
{
    m.assign(n, 0.0);
    u.assign(n, 0.0);
}

void AdamaxMethod::listState(StateList& list)
{
    list("m", m);
    list("u", u);
}
void AdamaxMethod::step(int t, const std::vector<double>& g, std::vector<double>& step, Range range)
{
    applyKernel(kernel(t), range.first, range.end, g, step, m, u);
}

} // namespace adamopt
