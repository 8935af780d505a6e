// The catalogue's row for ADOPT: the gradient normalised by the second
// moment before it, clipped, then averaged; the reference's defaults and
// clipping, its weight decay and the flag that decouples it.
#include "rowparts.h"

#include <adamopt/adoptmethod.h>

namespace adamopt::app {

MethodRow adoptRow()
{
    using Adopt = ADOPTMethod;
    return {
        "adopt",
        "ADOPT",
        "#0072b2",
        "ADOPT",
        makeMethod<Adopt>,
        &Adopt::printingTo,
        {number("--alpha", "α", stepSize, &Adopt::setAlpha, &Adopt::getAlpha),
         beta("--beta1", "β₁", "first-moment decay", &Adopt::setBeta1, &Adopt::getBeta1),
         beta("--beta2", "β₂", "second-moment decay", &Adopt::setBeta2, &Adopt::getBeta2),
         number("--epsilon", "ε", "denominator's floor", &Adopt::setEpsilon, &Adopt::getEpsilon),
         nonNegative("--weight-decay", "λ", weightDecay, &Adopt::setWeightDecay, &Adopt::getWeightDecay),
         flag("--decouple", "the decay taken off the point, not added to the gradient", &Adopt::setDecouple,
              &Adopt::getDecouple)},
        {column("m", "m", &Adopt::getFirstMoment), column("v", "v", &Adopt::getSecondMoment),
         column("n", "n", &Adopt::getNormalisedGradient)},
        "pow",
        {{"v", "first no-decouple", "{decayed}·{decayed}",
          "the first iteration only starts the second moment, with this gradient squared; the point stays"},
         {"v", "first decouple", "{gradient}·{gradient}",
          "the first iteration only starts the second moment, with this gradient squared; the point stays"},
         {"step", "first", "0", "no step at the first iteration"},
         {"n", "later no-decouple",
          "min(max({decayed} / max(√{v'}, {epsilon}), −(({t} − 1)^0.25)), ({t} − 1)^0.25)",
          "the gradient over the root of the second moment before it (at least ε), clipped to ±(t − 1)^¼"},
         {"n", "later decouple",
          "min(max({gradient} / max(√{v'}, {epsilon}), −(({t} − 1)^0.25)), ({t} − 1)^0.25)",
          "the gradient over the root of the second moment before it (at least ε), clipped to ±(t − 1)^¼"},
         {"m", "later",
          "bysign(abs(1 − {beta1}) − 0.5, {m'} + ((1 − {beta1})·({n} − {m'})), {n} − (({n} − {m'})·(1 − (1 − "
          "{beta1}))), {n} − (({n} − {m'})·(1 − (1 − {beta1}))))",
          "the momentum: a step 1 − β₁ of the way from the old one to n (torch's lerp, written from the "
          "nearer end)"},
         {"step", "later", "{alpha}·{m}", "the step along the momentum"},
         {"v", "later no-decouple", "({beta2}·{v'}) + (((1 − {beta2})·{decayed})·{decayed})",
          "the second moment, updated after the step, so that the next gradient is normalised without "
          "itself"},
         {"v", "later decouple", "({beta2}·{v'}) + (((1 − {beta2})·{gradient})·{gradient})",
          "the second moment, updated after the step, so that the next gradient is normalised without "
          "itself"},
         {"x", "first", "{x'}", "the first iteration leaves the point"},
         {"x", "later no-decouple", "{x'} − {step}", "the new point: the old one less the step"},
         {"x", "later decouple no-weight-decay", "{x'} − {step}", "the new point: the old one less the step"},
         {"x", "later decouple weight-decay", "({x'} + (((−{alpha})·{weight-decay})·{x'})) − {step}",
          "the new point: the old one shrunk by αλ of itself, less the step"}},
        "6 3"};
}

} // namespace adamopt::app
