// The catalogue's row for Lion: the sign of an interpolated momentum, the
// same step in every coordinate, lion-pytorch's defaults and its decoupled
// decay.
#include "rowparts.h"

#include <adamopt/lionmethod.h>

namespace adamopt::app {

namespace {

// The script's class, lion-pytorch's Lion in torch's operations.
constexpr const char* lionTorchClass = R"(class Lion(torch.optim.Optimizer):
    """Lion (lucidrains's lion-pytorch): the sign of the interpolated momentum,
    the decay taken off the point."""

    def __init__(self, params, lr=1e-4, betas=(0.9, 0.99), weight_decay=0.0):
        super().__init__(params, dict(lr=lr, betas=betas, weight_decay=weight_decay))

    @torch.no_grad()
    def step(self):
        for group in self.param_groups:
            lr, (beta1, beta2), decay = group["lr"], group["betas"], group["weight_decay"]
            for p in group["params"]:
                m = self.state[p].setdefault("exp_avg", torch.zeros_like(p))
                p.mul_(1.0 - lr * decay)
                c = m.clone().mul_(beta1).add(p.grad, alpha=1.0 - beta1)
                p.add_(c.sign(), alpha=-lr)
                m.mul_(beta2).add_(p.grad, alpha=1.0 - beta2))";

} // namespace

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
            {column("m", "m", &Lion::getMomentum, "Momentum"),
             column("c", "c", &Lion::getInterpolation, "Interpolation")},
            "",
            {{"c", "", "({beta1}·{m'}) + ((1 − {beta1})·{gradient})",
              "the interpolation between the momentum and this gradient, whose sign alone is used"},
             {"step", "", "{alpha}·sign({c})",
              "the sign of each coordinate (−1, 0 or 1) times α: every coordinate moves by the same amount"},
             {"m", "", "({beta2}·{m'}) + ((1 − {beta2})·{gradient})",
              "the momentum, updated after the step with its own, slower decay β₂"},
             {"x", "", "({x'}·(1 − ({alpha}·{weight-decay}))) − {step}",
              "the new point: the old one shrunk towards 0 by 1 − αλ, less the step"}},
            "2 3",
            {"Lion",
             {torchArgument("lr", "--alpha"), torchPair("betas", "--beta1", "--beta2"),
              torchArgument("weight_decay", "--weight-decay")},
             lionTorchClass},
            "LionMethod"};
}

} // namespace adamopt::app
