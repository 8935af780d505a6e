// The catalogue's row for Rprop: sign-only steps, each coordinate with a step
// size of its own, PyTorch's defaults.
#include "rowparts.h"

#include <adamopt/rpropmethod.h>

namespace adamopt::app {

MethodRow rpropRow()
{
    using Rprop = RpropMethod;
    Parameter stepMin = ruled(
        "--step-min", "Δₘᵢₙ", "least step size", &Rprop::setStepMin, &Rprop::getStepMin,
        [](double v) { return v >= 0.0; }, zeroOrMore);
    stepMin.notAbove = "--step-max";
    return {"rprop",
            "Rprop",
            "#e69f00",
            "RPROP",
            makeMethod<Rprop>,
            &Rprop::printingTo,
            {number("--alpha", "α", "first step size", &Rprop::setAlpha, &Rprop::getAlpha),
             ruled(
                 "--eta-minus", "η₋", "shrink factor", &Rprop::setEtaMinus, &Rprop::getEtaMinus,
                 [](double v) { return v > 0.0 && v < 1.0; }, "more than 0 and less than 1"),
             ruled(
                 "--eta-plus", "η₊", "growth factor", &Rprop::setEtaPlus, &Rprop::getEtaPlus,
                 [](double v) { return v > 1.0; }, "more than 1"),
             stepMin,
             ruled(
                 "--step-max", "Δₘₐₓ", "largest step size", &Rprop::setStepMax, &Rprop::getStepMax,
                 [](double v) { return v > 0.0; }, "more than 0")},
            {shown("eta", "η", &Rprop::getFactor, "Factor"),
             column("stepsizes", "Δ", &Rprop::getStepSizes, "StepSizes"),
             column("prev", "p", &Rprop::getPreviousGradient, "PreviousGradient")},
            "",
            {{"eta", "", "bysign({gradient}·{prev'}, {eta-minus}, 1, {eta-plus})",
              "the step size's factor: η₊ while the gradient keeps its sign, η₋ when it flips (the step went "
              "past a minimum), 1 after a flip; bysign(s, a, b, c) is a where s < 0, b where s = 0, c where "
              "s > 0"},
             {"stepsizes", "first", "min(max({alpha}·{eta}, {step-min}), {step-max})",
              "each coordinate's step size starts at α, kept between Δₘᵢₙ and Δₘₐₓ"},
             {"stepsizes", "later", "min(max({stepsizes'}·{eta}, {step-min}), {step-max})",
              "each coordinate's step size, grown or shrunk, kept between Δₘᵢₙ and Δₘₐₓ"},
             {"prev", "", "bysign({gradient}·{prev'}, 0, {gradient}, {gradient})",
              "the gradient kept for the next comparison: 0 after a flip, so that no move follows it"},
             {"step", "", "sign({prev})·{stepsizes}",
              "the gradient's sign alone (−1, 0 or 1) times the step size: its size is never used"},
             {"x", "", "{x'} − {step}", "the new point: the old one less the step"}},
            "8 4",
            {"torch.optim.Rprop",
             {torchArgument("lr", "--alpha"), torchPair("etas", "--eta-minus", "--eta-plus"),
              torchPair("step_sizes", "--step-min", "--step-max")}}};
}

} // namespace adamopt::app
