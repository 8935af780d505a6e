// The catalogue's row for momentum, plain or Nesterov's.
#include "rowparts.h"

#include <adamopt/momentummethod.h>

namespace adamopt::app {

MethodRow momentumRow()
{
    using Heavy = MomentumMethod;
    return {
        "momentum",
        "momentum",
        "#2ca25f",
        "MOMENTUM",
        makeMethod<Heavy>,
        &Heavy::printingTo,
        {number("--alpha", "α", stepSize, &Heavy::setAlpha, &Heavy::getAlpha),
         number("--momentum", "μ", "momentum", &Heavy::setMomentum, &Heavy::getMomentum),
         flag("--nesterov", "Nesterov's look-ahead", &Heavy::setNesterov, &Heavy::getNesterov)},
        {column("velocity", "b", &Heavy::getVelocity)},
        "",
        {{"velocity", "first", "{gradient}", "the velocity b starts as the first gradient"},
         {"velocity", "later", "({velocity'}·{momentum}) + {gradient}",
          "the velocity b: μ of the old velocity plus the new gradient; it keeps going through flat "
          "stretches "
          "and damps zigzags"},
         {"x", "plain", "{x'} + ((−{alpha})·{velocity})", "the new point: a step of α along the velocity"},
         {"x", "nesterov", "{x'} + ((−{alpha})·({gradient} + ({momentum}·{velocity})))",
          "the new point: Nesterov's look-ahead steps along g + μ·b"}}};
}

} // namespace adamopt::app
