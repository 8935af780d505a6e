// The catalogue's row for AdaGrad.
#include "rowparts.h"

#include <adamopt/adagradmethod.h>

namespace adamopt::app {

MethodRow adagradRow()
{
    using Ada = AdaGradMethod;
    return {"adagrad",
            "AdaGrad",
            "#f08c00",
            "ADAGRAD",
            makeMethod<Ada>,
            &Ada::printingTo,
            {number("--alpha", "α", stepSize, &Ada::setAlpha, &Ada::getAlpha),
             number("--epsilon", "ε", denominatorOffset, &Ada::setEpsilon, &Ada::getEpsilon)},
            {column("squaresum", "s", &Ada::getSquareSum)},
            "",
            {{"squaresum", "", "{squaresum'} + ({gradient}·{gradient})",
              "the square sum s: every squared gradient so far, added up, so the steps only shrink"},
             {"x", "", "{x'} + (((−{alpha})·{gradient}) / (√{squaresum} + {epsilon}))",
              "the new point: a step of α times the gradient over √s; ε keeps the division away from 0"}}};
}

} // namespace adamopt::app
