// The catalogue's row for AdamW: Adam with the decay taken off the point
// itself, PyTorch's defaults, and AMSGrad's maximum as a flag.
#include "rowparts.h"

#include <adamopt/adamwmethod.h>

namespace adamopt::app {

MethodRow adamwRow()
{
    using AdamW = AdamWMethod;
    return {
        "adamw",
        "AdamW",
        "#56b4e9",
        "ADAMW",
        makeMethod<AdamW>,
        &AdamW::printingTo,
        {number("--alpha", "α", stepSize, &AdamW::setAlpha, &AdamW::getAlpha),
         beta("--beta1", "β₁", "first-moment decay", &AdamW::setBeta1, &AdamW::getBeta1),
         beta("--beta2", "β₂", "second-moment decay", &AdamW::setBeta2, &AdamW::getBeta2),
         number("--epsilon", "ε", denominatorOffset, &AdamW::setEpsilon, &AdamW::getEpsilon),
         nonNegative("--weight-decay", "λ", weightDecay, &AdamW::setWeightDecay, &AdamW::getWeightDecay),
         flag("--amsgrad", "AMSGrad's maximum of v", &AdamW::setAmsgrad, &AdamW::getAmsgrad)},
        {column("m", "m", &AdamW::getFirstMoment, "FirstMoment"),
         column("v", "v", &AdamW::getSecondMoment, "SecondMoment"),
         column("vmax", "vₘₐₓ", &AdamW::getMaxSecondMoment, "MaxSecondMoment")},
        "pow",
        {{"m", "", "({beta1}·{m'}) + ((1 − {beta1})·{gradient})",
          "the first moment, as Adam's: an average of the recent gradients"},
         {"v", "", "({beta2}·{v'}) + (((1 − {beta2})·{gradient})·{gradient})",
          "the second moment, as Adam's: an average of the recent squared gradients"},
         {"vmax", "amsgrad", "max({vmax'}, {v})",
          "AMSGrad: the largest v so far, so that the denominator never shrinks and the step never grows "
          "back"},
         {"step", "plain", "(({alpha} / (1 − {beta1}^{t}))·{m}) / ((√{v} / √(1 − {beta2}^{t})) + {epsilon})",
          "Adam's step, its two bias corrections folded in as PyTorch folds them"},
         {"step", "amsgrad",
          "(({alpha} / (1 − {beta1}^{t}))·{m}) / ((√{vmax} / √(1 − {beta2}^{t})) + {epsilon})",
          "Adam's step over the largest v so far"},
         {"x", "", "({x'}·(1 − ({alpha}·{weight-decay}))) − {step}",
          "the new point: the old one shrunk towards 0 by the factor 1 − αλ, the same in every coordinate "
          "whatever its gradient, less the step"}},
        "",
        {"torch.optim.AdamW",
         {torchArgument("lr", "--alpha"), torchPair("betas", "--beta1", "--beta2"),
          torchArgument("eps", "--epsilon"), torchArgument("weight_decay", "--weight-decay"),
          torchArgument("amsgrad", "--amsgrad")},
         "",
         torchPowersNote}};
}

} // namespace adamopt::app
