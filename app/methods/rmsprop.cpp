// The catalogue's row for RMSProp.
#include "rowparts.h"

#include <adamopt/rmspropmethod.h>

namespace adamopt::app {

MethodRow rmspropRow()
{
    using Rms = RMSPropMethod;
    return {"rmsprop",
            "RMSProp",
            "#a35bd1",
            "RMSPROP",
            makeMethod<Rms>,
            &Rms::printingTo,
            {number("--alpha", "α", stepSize, &Rms::setAlpha, &Rms::getAlpha),
             number("--decay", "ρ", "square-average decay", &Rms::setDecay, &Rms::getDecay),
             number("--epsilon", "ε", denominatorOffset, &Rms::setEpsilon, &Rms::getEpsilon)},
            {column("squareaverage", "s", &Rms::getSquareAverage)},
            "",
            {{"squareaverage", "", "({squareaverage'}·{decay}) + (((1 − {decay})·{gradient})·{gradient})",
              "the square average s: an average of the recent squared gradients, the gradient's scale"},
             {"x", "", "{x'} + (((−{alpha})·{gradient}) / (√{squareaverage} + {epsilon}))",
              "the new point: a step of α times the gradient over its typical size √s; ε keeps the division "
              "away "
              "from 0"}}};
}

} // namespace adamopt::app
