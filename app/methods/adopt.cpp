// The catalogue's row for ADOPT: the gradient normalised by the second
// moment before it, clipped, then averaged; the reference's defaults and
// clipping, its weight decay and the flag that decouples it.
#include "rowparts.h"

#include <adamopt/adoptmethod.h>

namespace adamopt::app {

namespace {

// The script's class, the reference's ADOPT in torch's operations.
constexpr const char* adoptTorchClass = R"(class ADOPT(torch.optim.Optimizer):
    """ADOPT (iShohei220's adopt) with its clipping, (t - 1) ** 0.25: the
    gradient over the root of the second moment before it."""

    def __init__(self, params, lr=1e-3, betas=(0.9, 0.9999), eps=1e-6, weight_decay=0.0, decouple=False):
        super().__init__(params, dict(lr=lr, betas=betas, eps=eps, weight_decay=weight_decay, decouple=decouple))

    @torch.no_grad()
    def step(self):
        for group in self.param_groups:
            lr, (beta1, beta2), decay = group["lr"], group["betas"], group["weight_decay"]
            for p in group["params"]:
                state = self.state[p]
                if not state:
                    state.update(step=0, exp_avg=torch.zeros_like(p), exp_avg_sq=torch.zeros_like(p))
                m, v = state["exp_avg"], state["exp_avg_sq"]
                g = p.grad.add(p, alpha=decay) if decay != 0 and not group["decouple"] else p.grad
                if state["step"] == 0:
                    v.addcmul_(g, g)
                else:
                    if decay != 0 and group["decouple"]:
                        p.add_(p, alpha=-lr * decay)
                    clip = float(state["step"]) ** 0.25
                    n = g.div(torch.clamp(v.sqrt(), group["eps"])).clamp_(-clip, clip)
                    m.lerp_(n, 1 - beta1)
                    p.add_(m, alpha=-lr)
                    v.mul_(beta2).addcmul_(g, g, value=1 - beta2)
                state["step"] += 1)";

// Its clip's power is Python's (the system's maths library).
constexpr const char* adoptTorchClip =
    ", and the script's {torch} rounds each operation as adamopt does, but takes its clip (t − 1)^¼ from "
    "Python's maths library where the page takes the portable maths': the lines are the page's wherever the "
    "two are the same double, and can differ in the last digits after.";

} // namespace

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
        {column("m", "m", &Adopt::getFirstMoment, "FirstMoment"),
         column("v", "v", &Adopt::getSecondMoment, "SecondMoment"),
         column("n", "n", &Adopt::getNormalisedGradient, "NormalisedGradient")},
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
        "6 3",
        {"ADOPT",
         {torchArgument("lr", "--alpha"), torchPair("betas", "--beta1", "--beta2"),
          torchArgument("eps", "--epsilon"), torchArgument("weight_decay", "--weight-decay"),
          torchArgument("decouple", "--decouple")},
         adoptTorchClass,
         adoptTorchClip},
        "ADOPTMethod"};
}

} // namespace adamopt::app
