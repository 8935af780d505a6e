#include "momentummethod.h"
#include "detail/exactness.h"

namespace adamopt {

MomentumMethod::MomentumMethod(Problem* p) : Method(p, printingTo(stdout))
{
    velocity.resize(builtDimension(), 0.0);
}

Method::Observer MomentumMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "MOMENTUM");
}

void MomentumMethod::step(int t, const std::vector<double>& g, std::vector<double>& step, Range range)
{
    applyKernel(kernel(t), range.first, range.end, g, step, velocity);
}

} // namespace adamopt
