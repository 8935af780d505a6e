// The catalogue's row for Adamax: Adam with the infinity norm, PyTorch's
// defaults, and an L2 weight decay.
#include "rowparts.h"

#include <adamopt/adamaxmethod.h>

namespace adamopt::app {

MethodRow adamaxRow()
{
    using Adamax = AdamaxMethod;
    return {
        "adamax",
        "Adamax",
        "#d55e00",
        "ADAMAX",
        makeMethod<Adamax>,
        &Adamax::printingTo,
        {number("--alpha", "α", stepSize, &Adamax::setAlpha, &Adamax::getAlpha),
         beta("--beta1", "β₁", "first-moment decay", &Adamax::setBeta1, &Adamax::getBeta1),
         beta("--beta2", "β₂", "second-moment decay", &Adamax::setBeta2, &Adamax::getBeta2),
         number("--epsilon", "ε", denominatorOffset, &Adamax::setEpsilon, &Adamax::getEpsilon),
         nonNegative("--weight-decay", "λ", weightDecay, &Adamax::setWeightDecay, &Adamax::getWeightDecay)},
        {column("m", "m", &Adamax::getFirstMoment, "FirstMoment"),
         column("u", "u", &Adamax::getInfinityNorm, "InfinityNorm")},
        "pow",
        {{"m", "", "({beta1}·{m'}) + ((1 − {beta1})·{decayed})",
          "the first moment, as Adam's: an average of the recent gradients"},
         {"u", "", "max({beta2}·{u'}, abs({decayed}) + {epsilon})",
          "the infinity norm: the largest recent |g|, each older one shrunk by β₂; it needs no bias "
          "correction"},
         {"step", "", "(({alpha} / (1 − {beta1}^{t}))·{m}) / {u}",
          "the step: α·m corrected for its start at 0, over the largest recent gradient, so at most about "
          "α"},
         {"x", "", "{x'} − {step}", "the new point: the old one less the step"}},
        "8 4",
        {"torch.optim.Adamax",
         {torchArgument("lr", "--alpha"), torchPair("betas", "--beta1", "--beta2"),
          torchArgument("eps", "--epsilon"), torchArgument("weight_decay", "--weight-decay")}}};
}

} // namespace adamopt::app
