// The catalogue's row for NAdam: Adam with Nesterov's look-ahead momentum,
// PyTorch's defaults, its momentum decay and an L2 weight decay.
#include "rowparts.h"

#include <adamopt/nadammethod.h>

namespace adamopt::app {

MethodRow nadamRow()
{
    using NAdam = NAdamMethod;
    return {
        "nadam",
        "NAdam",
        "#009e73",
        "NADAM",
        makeMethod<NAdam>,
        &NAdam::printingTo,
        {number("--alpha", "α", stepSize, &NAdam::setAlpha, &NAdam::getAlpha),
         beta("--beta1", "β₁", "first-moment decay", &NAdam::setBeta1, &NAdam::getBeta1),
         beta("--beta2", "β₂", "second-moment decay", &NAdam::setBeta2, &NAdam::getBeta2),
         number("--epsilon", "ε", denominatorOffset, &NAdam::setEpsilon, &NAdam::getEpsilon),
         nonNegative("--momentum-decay", "ψ", "momentum decay", &NAdam::setMomentumDecay,
                     &NAdam::getMomentumDecay),
         nonNegative("--weight-decay", "λ", weightDecay, &NAdam::setWeightDecay, &NAdam::getWeightDecay)},
        {column("m", "m", &NAdam::getFirstMoment, "FirstMoment"),
         column("v", "v", &NAdam::getSecondMoment, "SecondMoment"),
         column("prod", "Πμ", &NAdam::getMomentumProduct, "MomentumProduct"),
         shown("mu", "μ", &NAdam::getMomentum, "Momentum"),
         shown("munext", "μₙₑₓₜ", &NAdam::getNextMomentum, "NextMomentum"),
         shown("next", "Πμₙₑₓₜ", &NAdam::getNextMomentumProduct, "NextMomentumProduct"),
         shown("denom", "d", &NAdam::getDenominator, "Denominator")},
        "pow",
        {
            {"m", "", "({beta1}·{m'}) + ((1 − {beta1})·{decayed})",
             "the first moment, as Adam's: an average of the recent gradients"},
            {"v", "", "({beta2}·{v'}) + (((1 − {beta2})·{decayed})·{decayed})",
             "the second moment, as Adam's"},
            {"mu", "", "{beta1}·(1 − (0.5·(0.96^({t}·{momentum-decay}))))",
             "this iteration's momentum coefficient: it warms up from β₁/2 towards β₁ as ψ·t grows"},
            {"munext", "", "{beta1}·(1 − (0.5·(0.96^(({t} + 1)·{momentum-decay}))))",
             "the next iteration's coefficient: the look-ahead that makes the momentum Nesterov's"},
            {"prod", "first", "float32({mu})",
             "the product of the coefficients so far, kept in single precision as PyTorch keeps it"},
            {"prod", "later", "float32({prod'}·float32({mu}))",
             "the product of the coefficients so far, kept in single precision as PyTorch keeps it"},
            {"next", "", "float32(float32({prod}·float32({mu}))·float32({munext}))",
             "the product one iteration ahead (PyTorch multiplies by μ once more here)"},
            {"denom", "", "√({v} / (1 − {beta2}^{t})) + {epsilon}",
             "Adam's denominator, v corrected for its start"},
            {"step", "", "−(((((−{alpha})·{munext}) / (1 − {next}))·{m}) / {denom})",
             "the second of the two moves, along the momentum m (the loop subtracts it)"},
            {"x", "", "({x'} + (((((−{alpha})·(1 − {mu})) / (1 − {prod}))·{decayed}) / {denom})) − {step}",
             "the new point: a move along this gradient, then one along the momentum"},
        },
        "8 4",
        {"torch.optim.NAdam",
         {torchArgument("lr", "--alpha"), torchPair("betas", "--beta1", "--beta2"),
          torchArgument("eps", "--epsilon"), torchArgument("weight_decay", "--weight-decay"),
          torchArgument("momentum_decay", "--momentum-decay")}}};
}

} // namespace adamopt::app
