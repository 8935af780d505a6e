// TorchAdamMethod: Adam as PyTorch 1.13's torch.optim.Adam computes it, with
// its L2 weight_decay and its amsgrad. The program's Adam (AdamMethod) groups
// its update otherwise (its bias corrections as factors of m and v, epsilon
// added to the root of v-hat), so that its runs may part from torch's in the
// last bits (on the program's own run they agree); this one is torch's, bit
// for bit. Its kernel is AdamWMethod's, with its decoupled decay off and
// the decay taken into the gradient instead.
//
// The loop, the observer, the tolerance, the iteration limit, the stop
// reason, the floating-point environment and the thread rules are Method's.
// The step at iteration t, per coordinate, each operation rounded on its own
// (the two bias corrections once per iteration):
//     d     = g + (lambda * x)                 (only where lambda is not 0)
//     m     = (beta1 * m) + ((1 - beta1) * d)
//     v     = (beta2 * v) + (((1 - beta2) * d) * d)
//     vmax  = max(vmax, v)                     (with AMSGrad; NaN if either is)
//     denom = (sqrt(v or vmax) / sqrt(1 - pow(beta2, t))) + epsilon
//     step  = ((alpha / (1 - pow(beta1, t))) * m) / denom
//     x     = x - step
// Its progress line, on standard output by default:
//     TORCH-ADAM. ITER=%4d VALUE=%20.10lg
#ifndef ADAMOPT_TORCHADAMMETHOD_H
#define ADAMOPT_TORCHADAMMETHOD_H

#include "adamwmethod.h"
#include "method.h"
#include "portablemaths.h"
#include "problem.h"

#include <cstdio>

namespace adamopt {

class TorchAdamMethod : public AdamWMethod {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument. Parameters start at
    // torch.optim.Adam's defaults: lr=1e-3, betas=(0.9, 0.999), eps=1e-8,
    // weight_decay=0, amsgrad=False. pow comes from the system's maths
    // library or from adamopt::portable.
    //
    // The setters and getters are AdamWMethod's (adamwmethod.h), with one
    // difference: setWeightDecay's λ (0 by default; 0 turns it off; a
    // negative or NaN λ throws std::invalid_argument and leaves it as it
    // was) is torch Adam's L2 weight_decay, d = g + (lambda * x), here
    // through an AdamWMethod& as well. getFirstMoment, getSecondMoment and
    // getMaxSecondMoment give m, v and vmax.
    explicit TorchAdamMethod(Problem* p, Maths maths = Maths::System);

    // An observer that writes the progress line to stream and never stops
    // the run; a null stream throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream);
};

} // namespace adamopt

#endif
