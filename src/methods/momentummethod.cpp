#include "momentummethod.h"
#include "detail/exactness.h"

namespace adamopt {

MomentumMethod::MomentumMethod(Problem* p) : Method(p, printingTo(stdout))
{
    velocity.resize(builtDimension(), 0.0);
}

void MomentumMethod::setAlpha(double a)
{
    storeIfPositive(alpha, a);
}

void MomentumMethod::setMomentum(double m)
{
    storeIfPositive(momentum, m);
}

void MomentumMethod::setNesterov(bool on)
{
    nesterov = on;
}

double MomentumMethod::getAlpha() const
{
    return alpha;
}

double MomentumMethod::getMomentum() const
{
    return momentum;
}

bool MomentumMethod::getNesterov() const
{
    return nesterov;
}

Method::Observer MomentumMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "MOMENTUM");
}

const std::vector<double>& MomentumMethod::getVelocity() const
{
    return velocity;
}

void MomentumMethod::setDampening(double d)
{
    storeIfNotNegative(dampening, d, "MomentumMethod::setDampening");
}

void MomentumMethod::setWeightDecay(double lambda)
{
    setL2Decay(lambda, "MomentumMethod::setWeightDecay");
}

double MomentumMethod::getDampening() const
{
    return dampening;
}

double MomentumMethod::getWeightDecay() const
{
    return getL2Decay();
}

double* MomentumMethod::stepSize()
{
    return &alpha;
}

void MomentumMethod::restart(std::size_t n)
{
    velocity.assign(n, 0.0);
}

void MomentumMethod::listState(StateList& list)
{
    list("velocity", velocity);
}

void MomentumMethod::step(int t, const std::vector<double>& g, std::vector<double>& step)
{
    for (std::size_t i = 0; i < velocity.size(); i++) {
        // b = g at t = 1, else b = (b * mu) + ((1 - dampening) * g)
        velocity[i] = t == 1 ? g[i] : (velocity[i] * momentum) + ((1.0 - dampening) * g[i]);
        // d = g + (mu * b) with Nesterov, else b
        const double direction = nesterov ? g[i] + (momentum * velocity[i]) : velocity[i];
        // x = x + ((-alpha) * d)
        const double d = (-alpha) * direction;
        step[i] = -d;
    }
}

} // namespace adamopt
