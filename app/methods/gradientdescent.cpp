// The catalogue's row for gradient descent.
#include "rowparts.h"

#include <adamopt/gradientdescentmethod.h>

namespace adamopt::app {

MethodRow gradientdescentRow()
{
    using Gd = GradientDescentMethod;
    return {"gd",
            "gradient descent",
            "#0072b2",
            "GD",
            makeMethod<Gd>,
            &Gd::printingTo,
            {number("--alpha", "α", stepSize, &Gd::setAlpha, &Gd::getAlpha),
             nonNegative("--weight-decay", "λ", weightDecay, &Gd::setWeightDecay, &Gd::getWeightDecay)},
            {},
            "",
            {{"x", "", "{x'} + ((−{alpha})·{decayed})",
              "the new point: a step of α times the gradient, downhill"}},
            "",
            {"torch.optim.SGD",
             {torchArgument("lr", "--alpha"), torchArgument("weight_decay", "--weight-decay")}}};
}

} // namespace adamopt::app
