// The catalogue's row for AdaGrad.
#include "rowparts.h"

#include <adamopt/adagradmethod.h>

namespace adamopt::app {

MethodRow adagradRow()
{
    using Ada = AdaGradMethod;
    return {
        "adagrad",
        "AdaGrad",
        "#e69f00",
        "ADAGRAD",
        makeMethod<Ada>,
        &Ada::printingTo,
        {number("--alpha", "α", stepSize, &Ada::setAlpha, &Ada::getAlpha),
         number("--epsilon", "ε", denominatorOffset, &Ada::setEpsilon, &Ada::getEpsilon),
         pythonNamed(nonNegative("--lr-decay", "γ", "step size's decay", &Ada::setLearningRateDecay,
                                 &Ada::getLearningRateDecay),
                     "LearningRateDecay", nullptr),
         nonNegative("--initial-accumulator", "s₀", "the square sum's start", &Ada::setInitialAccumulator,
                     &Ada::getInitialAccumulator),
         nonNegative("--weight-decay", "λ", weightDecay, &Ada::setWeightDecay, &Ada::getWeightDecay)},
        {column("squaresum", "s", &Ada::getSquareSum, "SquareSum")},
        "",
        {{"squaresum", "first", "{initial-accumulator} + ({decayed}·{decayed})",
          "the square sum s starts at s₀ (0 by default) and adds every squared gradient, so the steps only "
          "shrink"},
         {"squaresum", "later", "{squaresum'} + ({decayed}·{decayed})",
          "the square sum s: every squared gradient so far, added up, so the steps only shrink"},
         {"x", "lr-decay",
          "{x'} + (((−({alpha} / (1 + (({t} − 1)·{lr-decay}))))·{decayed}) / (√{squaresum} + "
          "{epsilon}))",
          "the new point: a step of α/(1 + (t − 1)κ), shrinking with the iterations, times the gradient over "
          "√s"},
         {"x", "no-lr-decay", "{x'} + (((−{alpha})·{decayed}) / (√{squaresum} + {epsilon}))",
          "the new point: a step of α times the gradient over √s; ε keeps the division away from 0"}},
        "",
        {"torch.optim.Adagrad",
         {torchArgument("lr", "--alpha"), torchArgument("eps", "--epsilon"),
          torchArgument("lr_decay", "--lr-decay"),
          torchArgument("initial_accumulator_value", "--initial-accumulator"),
          torchArgument("weight_decay", "--weight-decay")}}};
}

} // namespace adamopt::app
