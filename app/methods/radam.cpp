// The catalogue's row for RAdam: Adam with its second moment switched on
// only once it can be trusted, PyTorch's defaults, and an L2 weight decay.
#include "rowparts.h"

#include <adamopt/radammethod.h>

namespace adamopt::app {

MethodRow radamRow()
{
    using RAdam = RAdamMethod;
    return {
        "radam",
        "RAdam",
        "#0072b2",
        "RADAM",
        makeMethod<RAdam>,
        &RAdam::printingTo,
        {number("--alpha", "α", stepSize, &RAdam::setAlpha, &RAdam::getAlpha),
         beta("--beta1", "β₁", "first-moment decay", &RAdam::setBeta1, &RAdam::getBeta1),
         beta("--beta2", "β₂", "second-moment decay", &RAdam::setBeta2, &RAdam::getBeta2),
         number("--epsilon", "ε", denominatorOffset, &RAdam::setEpsilon, &RAdam::getEpsilon),
         nonNegative("--weight-decay", "λ", weightDecay, &RAdam::setWeightDecay, &RAdam::getWeightDecay)},
        {column("m", "m", &RAdam::getFirstMoment, "FirstMoment"),
         column("v", "v", &RAdam::getSecondMoment, "SecondMoment"),
         column("mhat", "m̂", &RAdam::getCorrectedFirstMoment, "CorrectedFirstMoment"),
         column("rect", "r", &RAdam::getRectification, "Rectification")},
        "pow",
        {{"m", "", "({beta1}·{m'}) + ((1 − {beta1})·{decayed})",
          "the first moment, as Adam's: an average of the recent gradients"},
         {"v", "", "({beta2}·{v'}) + (((1 − {beta2})·{decayed})·{decayed})", "the second moment, as Adam's"},
         {"mhat", "", "{m} / (1 − {beta1}^{t})", "m corrected for its start at 0"},
         {"step", "rect", "(({mhat}·{alpha})·((1 / (√{v} + {epsilon}))·√(1 − {beta2}^{t})))·{rect}",
          "Adam's step times the rectification r, which grows towards 1: v now holds enough gradients to "
          "trust"},
         {"step", "no-rect", "{mhat}·{alpha}",
          "plain momentum, α·m̂: in the first iterations v holds too few gradients to trust, and the "
          "rectification r is off (0)"},
         {"x", "", "{x'} − {step}", "the new point: the old one less the step"}},
        "8 4",
        {"torch.optim.RAdam",
         {torchArgument("lr", "--alpha"), torchPair("betas", "--beta1", "--beta2"),
          torchArgument("eps", "--epsilon"), torchArgument("weight_decay", "--weight-decay")}}};
}

} // namespace adamopt::app
