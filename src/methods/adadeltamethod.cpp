#include "adadeltamethod.h"
#include "detail/exactness.h"

#include <cmath>

namespace adamopt {

AdadeltaMethod::AdadeltaMethod(Problem* p) : Method(p, printingTo(stdout))
{
    restart(builtDimension());
}
Method::Observer AdadeltaMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "ADADELTA");
}

void AdadeltaMethod::restart(std::size_t n)
{
    s.assign(n, 0.0);
    delta.assign(n, 0.0);
    a.assign(n, 0.0);
}

void AdadeltaMethod::listState(StateList& list)
{
    list("s", s);
    list("delta", delta);
    list("a", a);
}
void AdadeltaMethod::step(int /*t*/, const std::vector<double>& g, std::vector<double>& step, Range range)
{
    applyKernel(kernel(), range.first, range.end, g, step, s, delta, a);
}

} // namespace adamopt
