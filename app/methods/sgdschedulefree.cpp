// The catalogue's row for Schedule-Free SGD: the gradient taken at y, the
// point reported at x, the average of the z steps of gradient descent; the
// reference's defaults, its warm-up and its average's weights.
#include "schedulefreeparts.h"

namespace adamopt::app {

using schedulefree::addShared;
using schedulefree::average;
using schedulefree::between;
using schedulefree::warmedRate;

namespace {

// The script's class: the sequences' with this method's z step, made when
// the row is first built (rows are built during other units' static
// initialisation, before this unit's own).
const char* sgdScheduleFreeTorchClass()
{
    static const std::string text = std::string(schedulefree::torchSequences) + R"(


class SGDScheduleFree(ScheduleFree):
    """Schedule-Free SGD: z takes gradient descent's step, an L2 decay at y."""

    def __init__(self, params, lr=1.0, momentum=0.9, weight_decay=0.0, warmup_steps=0, r=0.0, weight_lr_power=2.0):
        super().__init__(params, lr=lr, beta=momentum, weight_decay=weight_decay, warmup_steps=warmup_steps, r=r,
                         weight_lr_power=weight_lr_power)

    def z_step(self, group, state, p, lr, k):
        decay = group["weight_decay"]
        state["z"].sub_(p.grad.add(p, alpha=decay) if decay != 0 else p.grad, alpha=lr))";
    return text.c_str();
}

} // namespace

MethodRow sgdschedulefreeRow()
{
    using SGDFree = SGDScheduleFreeMethod;
    std::vector<Parameter> parameters{
        number("--alpha", "α", stepSize, &SGDFree::setAlpha, &SGDFree::getAlpha),
        ruled(
            "--momentum", "β", "y's weight of x", &SGDFree::setMomentum, &SGDFree::getMomentum,
            [](double v) { return v > 0.0 && v < 1.0; }, "more than 0 and less than 1"),
        nonNegative("--weight-decay", "λ", weightDecay, &SGDFree::setWeightDecay, &SGDFree::getWeightDecay)};
    addShared(parameters);
    MethodRow row{
        "sgd-schedulefree",
        "Schedule-Free SGD",
        "#e69f00",
        "SGD-SCHEDULEFREE",
        makeMethod<SGDFree>,
        &SGDFree::printingTo,
        parameters,
        {column("z", "z", &SGDFree::getZ), column("y", "y", &SGDFree::getY),
         column("c", "c", &SGDFree::getAverageWeight, "AverageWeight"),
         shown("lr", "lr", &SGDFree::getLearningRate, "LearningRate")},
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
         between("({x}·{momentum}) + ((1 − {momentum})·{z})",
                 "where the next gradient is taken: between the average x and the latest z, β of x")},
        "2 3"};
    row.gradientAt = "y";
    row.pythonClass = "SGDScheduleFreeMethod";
    row.torch = {"SGDScheduleFree",
                 {torchArgument("lr", "--alpha"), torchArgument("momentum", "--momentum"),
                  torchArgument("weight_decay", "--weight-decay")},
                 sgdScheduleFreeTorchClass(),
                 schedulefree::torchPowers};
    schedulefree::addSharedArguments(row.torch.arguments);
    return row;
}

} // namespace adamopt::app
