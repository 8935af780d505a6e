// The methods that the atlas's lanes serve (atlaslanes.h), the one list:
// each its class, its kernel (a template over the number type), the number
// of its state vectors (its kernel's state arguments, listState's vectors,
// in that order), whether its point is multiplied by a factor before the
// step (AdamW's decoupled decay, the run's; ASGD's, its kernel's factor),
// whether the kernel moves it first itself (NAdam's move along the gradient,
// the kernel's moved) and whether the kernel reads the point (ASGD's
// average, after its state). The lanes' bookkeeping
// (atlaslanes.cpp) finds a run's method here; each width's unit
// (atlaslanesof.cpp) instantiates its iteration for each entry.
#ifndef ADAMOPT_APP_ATLASSERVED_H
#define ADAMOPT_APP_ATLASSERVED_H

#include <adamopt/adadeltamethod.h>
#include <adamopt/adagradmethod.h>
#include <adamopt/adamaxmethod.h>
#include <adamopt/adammethod.h>
#include <adamopt/adamwmethod.h>
#include <adamopt/asgdmethod.h>
#include <adamopt/gradientdescentmethod.h>
#include <adamopt/momentummethod.h>
#include <adamopt/nadammethod.h>
#include <adamopt/radammethod.h>
#include <adamopt/rmspropmethod.h>
#include <adamopt/rpropmethod.h>
#include <adamopt/torchadammethod.h>

#include <cstddef>
#include <tuple>

namespace adamopt::app::lanes {

template <typename M, template <typename> class K, std::size_t stateCount, bool scaled = false,
          bool moving = false, bool reading = false>
struct Served {
    using Method = M;
    template <typename T>
    using Kernel = K<T>;
    static constexpr std::size_t states = stateCount;
    static constexpr bool scales = scaled;
    static constexpr bool moves = moving;
    static constexpr bool readsPoint = reading;
};

using ServedMethods =
    std::tuple<Served<GradientDescentMethod, GradientDescentKernel, 0>,
               Served<MomentumMethod, MomentumKernel, 1>, Served<RMSPropMethod, RMSPropKernel, 3>,
               Served<AdaGradMethod, AdaGradKernel, 1>, Served<AdamMethod, AdamKernel, 5>,
               Served<AdamWMethod, AdamWKernel, 3, true>, Served<TorchAdamMethod, AdamWKernel, 3, true>,
               Served<AdamaxMethod, AdamaxKernel, 2>, Served<RAdamMethod, RAdamKernel, 4>,
               Served<AdadeltaMethod, AdadeltaKernel, 3>, Served<RpropMethod, RpropKernel, 3>,
               Served<NAdamMethod, NAdamKernel, 8, false, true>,
               Served<ASGDMethod, ASGDKernel, 3, true, false, true>>;

} // namespace adamopt::app::lanes

#endif
