// The catalogue's row for RMSProp.
#include "rowparts.h"

#include <adamopt/rmspropmethod.h>

namespace adamopt::app {

MethodRow rmspropRow()
{
    using Rms = RMSPropMethod;
    return {
        "rmsprop",
        "RMSProp",
        "#cc79a7",
        "RMSPROP",
        makeMethod<Rms>,
        &Rms::printingTo,
        {number("--alpha", "α", stepSize, &Rms::setAlpha, &Rms::getAlpha),
         pythonNamed(number("--decay", "ρ", "square-average decay", &Rms::setDecay, &Rms::getDecay), nullptr,
                     "r"),
         number("--epsilon", "ε", denominatorOffset, &Rms::setEpsilon, &Rms::getEpsilon),
         flag("--centered", "the gradients' average taken off", &Rms::setCentered, &Rms::getCentered),
         nonNegative("--momentum", "μ", "momentum", &Rms::setMomentum, &Rms::getMomentum),
         nonNegative("--weight-decay", "λ", weightDecay, &Rms::setWeightDecay, &Rms::getWeightDecay)},
        {column("squareaverage", "s", &Rms::getSquareAverage, "SquareAverage"),
         shown("gradaverage", "a", &Rms::getGradientAverage, "GradientAverage"),
         shown("buffer", "b", &Rms::getBuffer)},
        "",
        {{"squareaverage", "", "({squareaverage'}·{decay}) + (((1 − {decay})·{decayed})·{decayed})",
          "the square average s: an average of the recent squared gradients, the gradient's scale"},
         {"gradaverage", "centered", "({gradaverage'}·{decay}) + ((1 − {decay})·{decayed})",
          "the gradients' average a: centred, the denominator is their spread √(s − a²), not their size"},
         {"buffer", "momentum no-centered",
          "({buffer'}·{momentum}) + ({decayed} / (√{squareaverage} + {epsilon}))",
          "the momentum buffer b: μ of the old one plus the scaled gradient"},
         {"buffer", "momentum centered",
          "({buffer'}·{momentum}) + ({decayed} / (√({squareaverage} − ({gradaverage}·{gradaverage})) + "
          "{epsilon}))",
          "the momentum buffer b: μ of the old one plus the gradient over its spread"},
         {"x", "momentum", "{x'} + ((−{alpha})·{buffer})", "the new point: a step of α along the buffer"},
         {"x", "no-momentum centered",
          "{x'} + (((−{alpha})·{decayed}) / (√({squareaverage} − ({gradaverage}·{gradaverage})) + "
          "{epsilon}))",
          "the new point: a step of α times the gradient over its spread √(s − a²)"},
         {"x", "no-momentum no-centered", "{x'} + (((−{alpha})·{decayed}) / (√{squareaverage} + {epsilon}))",
          "the new point: a step of α times the gradient over its typical size √s; ε keeps the division "
          "away "
          "from 0"}},
        "",
        {"torch.optim.RMSprop",
         {torchArgument("lr", "--alpha"),
          {"alpha", {"--decay"}, "the square average's decay"},
          torchArgument("eps", "--epsilon"),
          torchArgument("centered", "--centered"),
          torchArgument("momentum", "--momentum"),
          torchArgument("weight_decay", "--weight-decay")}}};
}

} // namespace adamopt::app
