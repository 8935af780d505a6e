#include "adagradmethod.h"
#include "detail/exactness.h"

namespace adamopt {

AdaGradMethod::AdaGradMethod(Problem* p) : Method(p, printingTo(stdout))
{
    squareSum.resize(builtDimension(), 0.0);
}

Method::Observer AdaGradMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "ADAGRAD");
}

void AdaGradMethod::step(int t, const std::vector<double>& g, std::vector<double>& step, Range range)
{
    applyKernel(kernel(t), range.first, range.end, g, step, squareSum);
}

} // namespace adamopt
