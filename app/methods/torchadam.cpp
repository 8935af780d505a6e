// The catalogue's row for torch.optim.Adam: the decoupled-decay kernel with the decay
// taken into the gradient (torch Adam's L2 weight_decay), PyTorch's
// defaults, and AMSGrad's maximum as a flag.
#include "rowparts.h"

#include <adamopt/torchadammethod.h>

namespace adamopt::app {

MethodRow torchadamRow()
{
    using TorchAdam = TorchAdamMethod;
    return {
        "torch-adam",
        "Adam (PyTorch)",
        "#d55e00",
        "TORCH-ADAM",
        makeMethod<TorchAdam>,
        &TorchAdam::printingTo,
        {number("--alpha", "α", stepSize, &TorchAdam::setAlpha, &TorchAdam::getAlpha),
         beta("--beta1", "β₁", "first-moment decay", &TorchAdam::setBeta1, &TorchAdam::getBeta1),
         beta("--beta2", "β₂", "second-moment decay", &TorchAdam::setBeta2, &TorchAdam::getBeta2),
         number("--epsilon", "ε", denominatorOffset, &TorchAdam::setEpsilon, &TorchAdam::getEpsilon),
         nonNegative("--weight-decay", "λ", weightDecay, &TorchAdam::setWeightDecay,
                     &TorchAdam::getWeightDecay),
         flag("--amsgrad", "AMSGrad's maximum of v", &TorchAdam::setAmsgrad, &TorchAdam::getAmsgrad)},
        {column("m", "m", &TorchAdam::getFirstMoment, "FirstMoment"),
         column("v", "v", &TorchAdam::getSecondMoment, "SecondMoment"),
         column("vmax", "vₘₐₓ", &TorchAdam::getMaxSecondMoment, "MaxSecondMoment")},
        "pow",
        {{"m", "", "({beta1}·{m'}) + ((1 − {beta1})·{decayed})",
          "the first moment: an average of the recent gradients, keeping β₁ of the old and taking 1 − β₁ of "
          "the new"},
         {"v", "", "({beta2}·{v'}) + (((1 − {beta2})·{decayed})·{decayed})",
          "the second moment: an average of the recent squared gradients"},
         {"vmax", "amsgrad", "max({vmax'}, {v})",
          "AMSGrad: the largest v so far, so that the denominator never shrinks and the step never grows "
          "back"},
         {"step", "plain", "(({alpha} / (1 − {beta1}^{t}))·{m}) / ((√{v} / √(1 − {beta2}^{t})) + {epsilon})",
          "torch's step: both bias corrections folded in as PyTorch folds them, the second on √v"},
         {"step", "amsgrad",
          "(({alpha} / (1 − {beta1}^{t}))·{m}) / ((√{vmax} / √(1 − {beta2}^{t})) + {epsilon})",
          "torch's step over the largest v so far"},
         {"x", "", "{x'} − {step}", "the new point: the old one less the step"}},
        // Adam's vermillion, dotted: an Adam, told apart from the program's.
        "2 3",
        {"torch.optim.Adam",
         {torchArgument("lr", "--alpha"), torchPair("betas", "--beta1", "--beta2"),
          torchArgument("eps", "--epsilon"), torchArgument("weight_decay", "--weight-decay"),
          torchArgument("amsgrad", "--amsgrad")},
         "",
         torchPowersNote},
        "TorchAdamMethod"};
}

} // namespace adamopt::app
