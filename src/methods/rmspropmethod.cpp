#include "rmspropmethod.h"
#include "detail/exactness.h"

namespace adamopt {

RMSPropMethod::RMSPropMethod(Problem* p) : Method(p, printingTo(stdout))
{
    restart(builtDimension());
}

Method::Observer RMSPropMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "RMSPROP");
}

void RMSPropMethod::restart(std::size_t n)
{
    squareAverage.assign(n, 0.0);
    gradientAverage.assign(n, 0.0);
    buffer.assign(n, 0.0);
}

void RMSPropMethod::listState(StateList& list)
{
    list("square_average", squareAverage);
    list("gradient_average", gradientAverage);
    list("buffer", buffer);
}

void RMSPropMethod::step(int /*t*/, const std::vector<double>& g, std::vector<double>& step, Range range)
{
    applyKernel(kernel(), range.first, range.end, g, step, squareAverage, gradientAverage, buffer);
}

} // namespace adamopt
