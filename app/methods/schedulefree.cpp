// The catalogue's rows for Schedule-Free AdamW and SGD: the gradient taken at
// y, the point reported at x, the average of the z steps; the reference's
// defaults, its warm-up and its average's weights.
#include "rowparts.h"

#include <adamopt/schedulefreemethod.h>

#include <cmath>
#include <limits>

namespace adamopt::app {

namespace {

using Free = ScheduleFreeMethod;

bool wholeNumber(double v)
{
    return v >= 0.0 && v <= std::numeric_limits<int>::max() && std::floor(v) == v;
}

// The parameters both share: the warm-up and the average's weights.
void addShared(std::vector<Parameter>& parameters)
{
    parameters.push_back(ruled("--warmup-steps", "T_w", "warm-up iterations", &Free::setWarmupSteps,
                               &Free::getWarmupSteps, wholeNumber, "a whole number, 0 or more"));
    parameters.push_back(nonNegative("--r", "r", "the average's power of t", &Free::setR, &Free::getR));
    parameters.push_back(nonNegative("--weight-lr-power", "p", "the average's power of the largest lr",
                                     &Free::setWeightLrPower, &Free::getWeightLrPower));
}

// The lines both share: the warm-up's lr, the average x and y.
const UpdateLine warmedRate{
    "lr", "",
    "bysign({t} − {warmup-steps}, {alpha}·({t} / {warmup-steps}), {alpha}·({t} / {warmup-steps}), {alpha}·1)",
    "the iteration's lr: α grown linearly over the warm-up's iterations, then α"};
const UpdateLine average{
    "x", "", "({x'}·(1 − {c})) + ({c}·{z})",
    "the reported point: a running average of the z, the new one weighted c (the iteration's "
    "weight over the sum so far, pow(t, r)·pow(largest lr, p))"};

UpdateLine between(const char* beta, const char* formula)
{
    return {"y", "", formula,
            beta[0] == 'b'
                ? "where the next gradient is taken: between the average x and the latest z, β₁ of x"
                : "where the next gradient is taken: between the average x and the latest z, β of x"};
}

} // namespace

MethodRow adamwScheduleFreeRow()
{
    using AdamWFree = AdamWScheduleFreeMethod;
    std::vector<Parameter> parameters{
        number("--alpha", "α", stepSize, &AdamWFree::setAlpha, &AdamWFree::getAlpha),
        beta("--beta1", "β₁", "y's weight of x", &AdamWFree::setBeta1, &AdamWFree::getBeta1),
        beta("--beta2", "β₂", "second-moment decay", &AdamWFree::setBeta2, &AdamWFree::getBeta2),
        number("--epsilon", "ε", denominatorOffset, &AdamWFree::setEpsilon, &AdamWFree::getEpsilon),
        nonNegative("--weight-decay", "λ", weightDecay, &AdamWFree::setWeightDecay,
                    &AdamWFree::getWeightDecay),
        flag("--decay-at-z", "the decay of z, not of y", &AdamWFree::setDecayAtZ, &AdamWFree::getDecayAtZ)};
    addShared(parameters);
    MethodRow row{
        "adamw-schedulefree",
        "AdamW, Schedule-Free",
        "#56b4e9",
        "ADAMW-SCHEDULEFREE",
        makeMethod<AdamWFree>,
        &AdamWFree::printingTo,
        parameters,
        {column("z", "z", &AdamWFree::getZ), column("y", "y", &AdamWFree::getY),
         column("v", "v", &AdamWFree::getSecondMoment), column("c", "c", &AdamWFree::getAverageWeight),
         shown("lr", "lr", &AdamWFree::getLearningRate), shown("denom", "d", &AdamWFree::getDenominator)},
        "pow",
        {warmedRate,
         {"v", "", "({v'}·{beta2}) + (((1 − {beta2})·{gradient})·{gradient})",
          "the second moment of the gradients, taken at y, as Adam's"},
         {"denom", "", "√({v} / (1 − {beta2}^{t})) + {epsilon}",
          "Adam's denominator, v corrected for its start"},
         {"step", "", "−(((−{lr})·{gradient}) / {denom})", "Adam's step without a first moment, taken by z"},
         {"z", "first no-weight-decay", "{x'} − {step}", "z starts at the start and takes the step"},
         {"z", "later no-weight-decay", "{z'} − {step}", "the sequence that takes the steps"},
         {"z", "first weight-decay", "({x'} − (({lr}·{weight-decay})·{x'})) − {step}",
          "z starts at the start, decays by lr·λ of y (the start too) and takes the step"},
         {"z", "later weight-decay no-decay-at-z", "({z'} − (({lr}·{weight-decay})·{y'})) − {step}",
          "the sequence that takes the steps, decayed by lr·λ of y"},
         {"z", "later weight-decay decay-at-z", "({z'} − (({lr}·{weight-decay})·{z'})) − {step}",
          "the sequence that takes the steps, decayed by lr·λ of itself"},
         average,
         between("beta1", "({x}·{beta1}) + ((1 − {beta1})·{z})")},
        "6 3"};
    row.gradientAt = "y";
    return row;
}

MethodRow sgdScheduleFreeRow()
{
    using SGDFree = SGDScheduleFreeMethod;
    std::vector<Parameter> parameters{
        number("--alpha", "α", stepSize, &SGDFree::setAlpha, &SGDFree::getAlpha),
        ruled(
            "--momentum", "β", "y's weight of x", &SGDFree::setMomentum, &SGDFree::getMomentum,
            [](double v) { return v > 0.0 && v < 1.0; }, "more than 0 and less than 1"),
        nonNegative("--weight-decay", "λ", weightDecay, &SGDFree::setWeightDecay, &SGDFree::getWeightDecay)};
    addShared(parameters);
    MethodRow row{"sgd-schedulefree",
                  "SGD, Schedule-Free",
                  "#e69f00",
                  "SGD-SCHEDULEFREE",
                  makeMethod<SGDFree>,
                  &SGDFree::printingTo,
                  parameters,
                  {column("z", "z", &SGDFree::getZ), column("y", "y", &SGDFree::getY),
                   column("c", "c", &SGDFree::getAverageWeight),
                   shown("lr", "lr", &SGDFree::getLearningRate)},
                  "pow",
                  {warmedRate,
                   {"step", "no-weight-decay", "{lr}·{gradient}", "gradient descent's step, taken by z"},
                   {"step", "first weight-decay", "{lr}·({gradient} + ({weight-decay}·{x'}))",
                    "gradient descent's step with the L2 decay at y (the start at first), taken by z"},
                   {"step", "later weight-decay", "{lr}·({gradient} + ({weight-decay}·{y'}))",
                    "gradient descent's step with the L2 decay at y, taken by z"},
                   {"z", "first", "{x'} − {step}", "z starts at the start and takes the step"},
                   {"z", "later", "{z'} − {step}", "the sequence that takes the steps"},
                   average,
                   between("beta", "({x}·{momentum}) + ((1 − {momentum})·{z})")},
                  "2 3"};
    row.gradientAt = "y";
    return row;
}

} // namespace adamopt::app
