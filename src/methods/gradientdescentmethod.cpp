#include "gradientdescentmethod.h"
#include "detail/exactness.h"

namespace adamopt {

GradientDescentMethod::GradientDescentMethod(Problem* p) : Method(p, printingTo(stdout)) {}

void GradientDescentMethod::setAlpha(double a)
{
    storeIfPositive(alpha, a);
}

void GradientDescentMethod::setWeightDecay(double lambda)
{
    setL2Decay(lambda, "GradientDescentMethod::setWeightDecay");
}

double GradientDescentMethod::getWeightDecay() const
{
    return getL2Decay();
}

double GradientDescentMethod::getAlpha() const
{
    return alpha;
}

Method::Observer GradientDescentMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "GD");
}

double* GradientDescentMethod::stepSize()
{
    return &alpha;
}

void GradientDescentMethod::restart(std::size_t /*n*/) {}

void GradientDescentMethod::listState(StateList& /*list*/) {}

void GradientDescentMethod::step(int /*t*/, const std::vector<double>& g, std::vector<double>& step)
{
    for (std::size_t i = 0; i < step.size(); i++) {
        // x = x + ((-alpha) * g): the loop subtracts the negation
        const double d = (-alpha) * g[i];
        step[i] = -d;
    }
}

} // namespace adamopt
