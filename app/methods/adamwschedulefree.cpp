// The catalogue's row for Schedule-Free AdamW: the gradient taken at y, the
// point reported at x, the average of the z steps of Adam without a first
// moment; the reference's defaults, its warm-up and its average's weights.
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
const char* adamwScheduleFreeTorchClass()
{
    static const std::string text = std::string(schedulefree::torchSequences) + R"(


class AdamWScheduleFree(ScheduleFree):
    """Schedule-Free AdamW: z takes Adam's step without a first moment, its
    decay taken off z at y (or at z with decay_at_z)."""

    def __init__(self, params, lr=0.0025, betas=(0.9, 0.999), eps=1e-8, weight_decay=0.0, decay_at_z=False,
                 warmup_steps=0, r=0.0, weight_lr_power=2.0):
        super().__init__(params, lr=lr, beta=betas[0], beta2=betas[1], eps=eps, weight_decay=weight_decay,
                         decay_at_z=decay_at_z, warmup_steps=warmup_steps, r=r, weight_lr_power=weight_lr_power)

    def z_step(self, group, state, p, lr, k):
        z, v, decay = state["z"], state["v"], group["weight_decay"]
        if decay != 0:
            z.sub_(z if group["decay_at_z"] else p, alpha=lr * decay)
        v.mul_(group["beta2"]).addcmul_(p.grad, p.grad, value=1 - group["beta2"])
        z.addcdiv_(p.grad, v.div(1 - group["beta2"] ** (k + 1)).sqrt_().add_(group["eps"]), value=-lr))";
    return text.c_str();
}

} // namespace

MethodRow adamwschedulefreeRow()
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
        "Schedule-Free AdamW",
        "#56b4e9",
        "ADAMW-SCHEDULEFREE",
        makeMethod<AdamWFree>,
        &AdamWFree::printingTo,
        parameters,
        {column("z", "z", &AdamWFree::getZ), column("y", "y", &AdamWFree::getY),
         column("v", "v", &AdamWFree::getSecondMoment, "SecondMoment"),
         column("c", "c", &AdamWFree::getAverageWeight, "AverageWeight"),
         shown("lr", "lr", &AdamWFree::getLearningRate, "LearningRate"),
         shown("denom", "d", &AdamWFree::getDenominator, "Denominator")},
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
         between("({x}·{beta1}) + ((1 − {beta1})·{z})",
                 "where the next gradient is taken: between the average x and the latest z, β₁ of x")},
        "6 3"};
    row.gradientAt = "y";
    row.pythonClass = "AdamWScheduleFreeMethod";
    row.torch = {"AdamWScheduleFree",
                 {torchArgument("lr", "--alpha"), torchPair("betas", "--beta1", "--beta2"),
                  torchArgument("eps", "--epsilon"), torchArgument("weight_decay", "--weight-decay"),
                  torchArgument("decay_at_z", "--decay-at-z")},
                 adamwScheduleFreeTorchClass(),
                 schedulefree::torchPowers};
    schedulefree::addSharedArguments(row.torch.arguments);
    return row;
}

} // namespace adamopt::app
