#include "gradientdescentmethod.h"
#include "detail/exactness.h"

namespace adamopt {

GradientDescentMethod::GradientDescentMethod(Problem* p) : Method(p, printingTo(stdout)) {}

Method::Observer GradientDescentMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "GD");
}

void GradientDescentMethod::step(int /*t*/, const std::vector<double>& g, std::vector<double>& step,
                                 Range range)
{
    applyKernel(kernel(), range.first, range.end, g, step);
}

} // namespace adamopt
