// What the catalogue's rows for Schedule-Free AdamW and SGD share: the
// warm-up's and the average's parameters, the lines of the update that write
// lr, x and y, and the PyTorch script's class for the sequences.
#ifndef ADAMOPT_APP_METHODS_SCHEDULEFREEPARTS_H
#define ADAMOPT_APP_METHODS_SCHEDULEFREEPARTS_H

#include "rowparts.h"

#include <adamopt/schedulefreemethod.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace adamopt::app::schedulefree {

inline bool wholeNumber(double v)
{
    return v >= 0.0 && v <= std::numeric_limits<int>::max() && std::floor(v) == v;
}

// The parameters both take after their own: the warm-up and the average's
// weights.
inline void addShared(std::vector<Parameter>& parameters)
{
    using Free = ScheduleFreeMethod;
    parameters.push_back(ruled("--warmup-steps", "T_w", "warm-up iterations", &Free::setWarmupSteps,
                               &Free::getWarmupSteps, wholeNumber, "a whole number, 0 or more"));
    parameters.push_back(nonNegative("--r", "r", "the average's power of t", &Free::setR, &Free::getR));
    parameters.push_back(nonNegative("--weight-lr-power", "p", "the average's power of the largest lr",
                                     &Free::setWeightLrPower, &Free::getWeightLrPower));
}

// The warm-up's lr, the average x and y (formula: y's, with the row's own
// weight of x, which meaning names).
inline const UpdateLine warmedRate{
    "lr", "",
    "bysign({t} − {warmup-steps}, {alpha}·({t} / {warmup-steps}), {alpha}·({t} / {warmup-steps}), {alpha}·1)",
    "the iteration's lr: α grown linearly over the warm-up's iterations, then α"};
inline const UpdateLine average{
    "x", "", "({x'}·(1 − {c})) + ({c}·{z})",
    "the reported point: a running average of the z, the new one weighted c (the iteration's "
    "weight over the sum so far, pow(t, r)·pow(largest lr, p))"};
inline UpdateLine between(const char* formula, const char* meaning)
{
    return {"y", "", formula, meaning};
}

// The torch arguments both take after their own.
inline void addSharedArguments(std::vector<TorchArgument>& arguments)
{
    arguments.push_back(torchArgument("warmup_steps", "--warmup-steps"));
    arguments.push_back(torchArgument("r", "--r"));
    arguments.push_back(torchArgument("weight_lr_power", "--weight-lr-power"));
}

// The script's class for the sequences, which each row's class derives
// from (its z_step the base method's step of z).
inline constexpr const char* torchSequences = R"(class ScheduleFree(torch.optim.Optimizer):
    """Schedule-Free's sequences (facebookresearch's schedule_free, its
    reference classes): p holds y, where the gradient is taken; z takes the
    base method's steps (z_step), x averages them; reported() gives x."""

    def __init__(self, params, **defaults):
        super().__init__(params, dict(defaults, k=0, lr_max=-1.0, weight_sum=0.0))

    @torch.no_grad()
    def step(self):
        for group in self.param_groups:
            k, beta = group["k"], group["beta"]
            lr = group["lr"] * ((k + 1) / group["warmup_steps"] if k < group["warmup_steps"] else 1.0)
            group["lr_max"] = max(lr, group["lr_max"])
            weight = ((k + 1) ** group["r"]) * (group["lr_max"] ** group["weight_lr_power"])
            group["weight_sum"] = group["weight_sum"] + weight
            c = weight / group["weight_sum"] if group["weight_sum"] != 0 else 0
            for p in group["params"]:
                state = self.state[p]
                if not state:
                    state.update(z=p.clone(), x=p.clone(), v=torch.zeros_like(p))
                self.z_step(group, state, p, lr, k)
                state["x"].mul_(1 - c).add_(state["z"], alpha=c)
                p.copy_(state["x"].mul(beta).add_(state["z"], alpha=1 - beta))
            group["k"] = k + 1

    def reported(self):
        """x, the point the run reports, of the first parameter."""
        p = self.param_groups[0]["params"][0]
        return (self.state[p]["x"] if self.state[p] else p).tolist())";

// How the script's lines compare: torch rounds each operation as adamopt
// does, and its powers are Python's (the system's maths library).
inline constexpr const char* torchPowers =
    ", and the script's {torch} rounds each operation as adamopt does, but takes its powers (β₂ᵗ, tʳ and the "
    "largest lr to the p) from Python's maths library where the page takes the portable maths': the lines "
    "are "
    "the page's wherever the powers are the same doubles, and can differ in the last digits after.";

} // namespace adamopt::app::schedulefree

#endif
