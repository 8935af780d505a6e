// The catalogue's row for momentum, plain or Nesterov's.
#include "rowparts.h"

#include <adamopt/momentummethod.h>

namespace adamopt::app {

namespace {

// The dampening d takes 0 or more, and only 0 with Nesterov's form (as
// PyTorch's SGD refuses any other).
Parameter dampening()
{
    Parameter p = nonNegative("--dampening", "d", "dampening", &MomentumMethod::setDampening,
                              &MomentumMethod::getDampening);
    p.excludes = "--nesterov";
    return p;
}

} // namespace

MethodRow momentumRow()
{
    using Heavy = MomentumMethod;
    TorchCounterpart torch{"torch.optim.SGD",
                           {torchArgument("lr", "--alpha"), torchArgument("momentum", "--momentum"),
                            torchArgument("dampening", "--dampening"),
                            torchArgument("nesterov", "--nesterov"),
                            torchArgument("weight_decay", "--weight-decay")}};
    // The script's first lines say whether Nesterov's form was on.
    torch.stated = {"--nesterov"};
    return {
        "momentum",
        "momentum",
        "#009e73",
        "MOMENTUM",
        makeMethod<Heavy>,
        &Heavy::printingTo,
        {number("--alpha", "α", stepSize, &Heavy::setAlpha, &Heavy::getAlpha),
         pythonNamed(number("--momentum", "μ", "momentum", &Heavy::setMomentum, &Heavy::getMomentum), nullptr,
                     "m"),
         flag("--nesterov", "Nesterov's look-ahead", &Heavy::setNesterov, &Heavy::getNesterov), dampening(),
         nonNegative("--weight-decay", "λ", weightDecay, &Heavy::setWeightDecay, &Heavy::getWeightDecay)},
        {column("velocity", "b", &Heavy::getVelocity)},
        "",
        {{"velocity", "first", "{decayed}", "the velocity b starts as the first gradient"},
         {"velocity", "later no-dampening", "({velocity'}·{momentum}) + {decayed}",
          "the velocity b: μ of the old velocity plus the new gradient; it keeps going through flat "
          "stretches "
          "and damps zigzags"},
         {"velocity", "later dampening", "({velocity'}·{momentum}) + ((1 − {dampening})·{decayed})",
          "the velocity b: μ of the old velocity plus 1 − d of the new gradient"},
         {"x", "plain", "{x'} + ((−{alpha})·{velocity})", "the new point: a step of α along the velocity"},
         {"x", "nesterov", "{x'} + ((−{alpha})·({decayed} + ({momentum}·{velocity})))",
          "the new point: Nesterov's look-ahead steps along g + μ·b"}},
        "",
        torch};
}

} // namespace adamopt::app
