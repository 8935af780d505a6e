// The catalogue's row for Adam: its parameters, its state (with √v̂ for the page) and its update as the code
// groups it.
#include "rowparts.h"

#include <adamopt/adammethod.h>

#include <cmath>

namespace adamopt::app {

namespace {

// Shown beside Adam's state on the page: the denominator's square root.
std::vector<double> sqrtOfVhat(const Method& m)
{
    std::vector<double> roots = dynamic_cast<const AdamMethod&>(m).getCorrectedSecondMoment();
    for (double& r : roots) {
        r = std::sqrt(r);
    }
    return roots;
}

// The page's note on its PyTorch script: torch.optim.Adam is another
// grouping of the same update.
constexpr const char* adamTorchNote =
    ", but PyTorch's Adam groups its update differently (√v / √(1 − β₂ᵗ) + ε as the denominator, α / (1 − "
    "β₁ᵗ) as the step, its powers from Python's maths library), so its lines are the program's for the "
    "program's run, which the page's test checks, and can differ in the last digits, or more after a knife's "
    "edge, for other runs.";

} // namespace

MethodRow adamRow()
{
    using Adam = AdamMethod;
    // torch.optim.Adam, whose grouping of the update is not the program's:
    // its lines are the page's on the program's run only.
    TorchCounterpart torch{"torch.optim.Adam",
                           {torchArgument("lr", "--alpha"), torchPair("betas", "--beta1", "--beta2"),
                            torchArgument("eps", "--epsilon"), torchArgument("amsgrad", "--amsgrad"),
                            torchArgument("weight_decay", "--weight-decay")}};
    torch.note = adamTorchNote;
    torch.sameLines = false;
    return {
        "adam",
        "Adam",
        "#d55e00",
        "ADAM",
        makeMethod<Adam>,
        &Adam::printingTo,
        {number("--alpha", "α", stepSize, &Adam::setAlpha, &Adam::getAlpha),
         beta("--beta1", "β₁", "first-moment decay", &Adam::setBeta1, &Adam::getBeta1),
         beta("--beta2", "β₂", "second-moment decay", &Adam::setBeta2, &Adam::getBeta2),
         number("--epsilon", "ε", denominatorOffset, &Adam::setEpsilon, &Adam::getEpsilon),
         flag("--amsgrad", "AMSGrad's maximum of v", &Adam::setAmsgrad, &Adam::getAmsgrad),
         nonNegative("--weight-decay", "λ", weightDecay, &Adam::setWeightDecay, &Adam::getWeightDecay)},
        {column("m", "m", &Adam::getFirstMoment, "FirstMoment"),
         column("v", "v", &Adam::getSecondMoment, "SecondMoment"),
         column("mhat", "m̂", &Adam::getCorrectedFirstMoment, "CorrectedFirstMoment"),
         column("vhat", "v̂", &Adam::getCorrectedSecondMoment, "CorrectedSecondMoment"),
         StateColumn{"sqrtvhat", "√v̂", false, sqrtOfVhat, ""},
         shown("vmax", "vₘₐₓ", &Adam::getMaxSecondMoment, "MaxSecondMoment")},
        "pow",
        {{"m", "", "((1 − {beta1})·{decayed}) + ({beta1}·{m'})",
          "the first moment: an average of the recent gradients, keeping β₁ of the old and taking 1 − β₁ of "
          "the new; it carries the momentum"},
         {"v", "", "(((1 − {beta2})·{decayed})·{decayed}) + ({beta2}·{v'})",
          "the second moment: an average of the recent squared gradients, the gradient's scale in this "
          "coordinate"},
         {"mhat", "", "(1 / (1 − {beta1}^{t}))·{m}",
          "m corrected for its start at 0: early on m is too small by the factor 1 − β₁ᵗ"},
         {"vmax", "amsgrad", "max({vmax'}, {v})",
          "AMSGrad: the largest v so far, so that the denominator never shrinks"},
         {"vhat", "no-amsgrad", "(1 / (1 − {beta2}^{t}))·{v}", "v corrected likewise, by the factor 1 − β₂ᵗ"},
         {"vhat", "amsgrad", "(1 / (1 − {beta2}^{t}))·{vmax}", "the largest v so far, corrected likewise"},
         {"step", "", "({alpha}·{mhat}) / (√{vhat} + {epsilon})",
          "the step: α·m̂ over the gradient's typical size √v̂, so about α where the gradients agree; ε keeps "
          "the division away from 0 where v̂ is tiny"},
         {"x", "", "{x'} − {step}", "the new point: the old one less the step"}},
        "",
        torch};
}

} // namespace adamopt::app
