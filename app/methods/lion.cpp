// The catalogue's row for Lion: the sign of an interpolated momentum, the
// same step in every coordinate, lion-pytorch's defaults and its decoupled
// decay.
#include "rowparts.h"

#include <adamopt/lionmethod.h>

namespace adamopt::app {

MethodRow lionRow()
{
    using Lion = LionMethod;
    return {"lion",
            "Lion",
            "#cc79a7",
            "LION",
            makeMethod<Lion>,
            &Lion::printingTo,
            {number("--alpha", "α", stepSize, &Lion::setAlpha, &Lion::getAlpha),
             beta("--beta1", "β₁", "interpolation's decay", &Lion::setBeta1, &Lion::getBeta1),
             beta("--beta2", "β₂", "momentum's decay", &Lion::setBeta2, &Lion::getBeta2),
             nonNegative("--weight-decay", "λ", weightDecay, &Lion::setWeightDecay, &Lion::getWeightDecay)},
            {column("m", "m", &Lion::getMomentum), column("c", "c", &Lion::getInterpolation)},
            "",
            {{"c", "", "({beta1}·{m'}) + ((1 − {beta1})·{gradient})",
              "the interpolation between the momentum and this gradient, whose sign alone is used"},
             {"step", "", "{alpha}·sign({c})",
              "the sign of each coordinate (−1, 0 or 1) times α: every coordinate moves by the same amount"},
             {"m", "", "({beta2}·{m'}) + ((1 − {beta2})·{gradient})",
              "the momentum, updated after the step with its own, slower decay β₂"},
             {"x", "", "({x'}·(1 − ({alpha}·{weight-decay}))) − {step}",
              "the new point: the old one shrunk towards 0 by 1 − αλ, less the step"}},
            "2 3"};
}

} // namespace adamopt::app
