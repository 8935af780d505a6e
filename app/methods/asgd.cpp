// The catalogue's row for ASGD: gradient descent with a decaying step size
// and a running average of the iterates, PyTorch's defaults and an L2
// weight decay.
#include "rowparts.h"

#include <adamopt/asgdmethod.h>

namespace adamopt::app {

MethodRow asgdRow()
{
    using Asgd = ASGDMethod;
    return {
        "asgd",
        "ASGD",
        "#56b4e9",
        "ASGD",
        makeMethod<Asgd>,
        &Asgd::printingTo,
        {number("--alpha", "α", stepSize, &Asgd::setAlpha, &Asgd::getAlpha),
         pythonNamed(nonNegative("--lambd", "λₐ", "decay term", &Asgd::setLambda, &Asgd::getLambda), "Lambda",
                     nullptr),
         nonNegative("--power", "κ", "step size's power", &Asgd::setPower, &Asgd::getPower),
         pythonNamed(
             nonNegative("--t0", "t₀", "averaging start", &Asgd::setAveragingStart, &Asgd::getAveragingStart),
             "AveragingStart", nullptr),
         nonNegative("--weight-decay", "λ", weightDecay, &Asgd::setWeightDecay, &Asgd::getWeightDecay)},
        {column("eta", "η", &Asgd::getEta), column("mu", "μ", &Asgd::getMu),
         column("ax", "x̄", &Asgd::getAverage, "Average")},
        "pow",
        {{"eta", "first", "float32({alpha})",
          "the step size starts at α, in single precision as PyTorch keeps it"},
         {"eta", "later", "float32({alpha'} / ((1 + (({lambd}·{alpha'})·({t} − 1)))^{power}))",
          "the step size, shrinking with the iterations as α/(1 + λα(t − 1))^κ"},
         {"mu", "first", "1", "the average's weight: 1 makes the average the point itself"},
         {"mu", "later", "float32(1 / max(1, ({t} − 1) − {t0}))",
          "the average's weight: 1 until iteration t₀, then 1/(t − 1 − t₀), a running mean from there"},
         {"step", "", "{eta}·{decayed}", "plain gradient descent with the step size η"},
         {"x", "", "({x'}·(1 − ({lambd}·{eta}))) − {step}",
          "the new point: the old one shrunk a little towards 0, less the step"},
         {"ax", "", "bysign({mu} − 1, {ax'} + (({x} − {ax'})·{mu}), {x}, {x})",
          "the average of the iterates: the point itself while μ is 1, then a running mean; bysign(s, a, b, "
          "c) is a where s < 0, b where s = 0"}},
        "8 4",
        {"torch.optim.ASGD",
         {torchArgument("lr", "--alpha"),
          torchArgument("lambd", "--lambd"),
          {"alpha", {"--power"}, "the power of eta's decay"},
          torchArgument("t0", "--t0"),
          torchArgument("weight_decay", "--weight-decay")}}};
}

} // namespace adamopt::app
