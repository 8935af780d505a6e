// The catalogue's row for Adadelta: steps in the point's own units, from two
// running averages, PyTorch's defaults and an L2 weight decay.
#include "rowparts.h"

#include <adamopt/adadeltamethod.h>

namespace adamopt::app {

MethodRow adadeltaRow()
{
    using Adadelta = AdadeltaMethod;
    return {
        "adadelta",
        "Adadelta",
        "#cc79a7",
        "ADADELTA",
        makeMethod<Adadelta>,
        &Adadelta::printingTo,
        {number("--alpha", "α", stepSize, &Adadelta::setAlpha, &Adadelta::getAlpha),
         pythonNamed(rho("--decay", "ρ", "averages' decay", &Adadelta::setDecay, &Adadelta::getDecay),
                     nullptr, "rho"),
         number("--epsilon", "ε", "offset under the roots", &Adadelta::setEpsilon, &Adadelta::getEpsilon),
         nonNegative("--weight-decay", "λ", weightDecay, &Adadelta::setWeightDecay,
                     &Adadelta::getWeightDecay)},
        {column("s", "s", &Adadelta::getSquareAverage, "SquareAverage"),
         column("a", "a", &Adadelta::getDeltaAverage, "DeltaAverage"),
         shown("delta", "δ", &Adadelta::getDelta)},
        "",
        {{"s", "", "({decay}·{s'}) + (((1 − {decay})·{decayed})·{decayed})",
          "the square average s: an average of the recent squared gradients"},
         {"delta", "", "(√({a'} + {epsilon}) / √({s} + {epsilon}))·{decayed}",
          "the gradient times the typical step over the typical gradient: a step in the point's own units"},
         {"a", "", "({decay}·{a'}) + (((1 − {decay})·{delta})·{delta})",
          "the average of the recent squared steps, the scale of the next one"},
         {"step", "", "{alpha}·{delta}", "α is a plain factor (1 by default)"},
         {"x", "", "{x'} − {step}", "the new point: the old one less the step"}},
        "8 4",
        {"torch.optim.Adadelta",
         {torchArgument("lr", "--alpha"), torchArgument("rho", "--decay"), torchArgument("eps", "--epsilon"),
          torchArgument("weight_decay", "--weight-decay")}}};
}

} // namespace adamopt::app
