// The trainability criterion's normalised loss (app/atlas.h), in one number
// type T: double for a run alone (atlaswatch.h), lanes for runs side by side
// (atlaslanesof.cpp), each lane its own floor and start. Its own header, so
// that a unit of lanes takes the formula and nothing else of the atlas.
#ifndef ADAMOPT_APP_ATLASLOSS_H
#define ADAMOPT_APP_ATLASLOSS_H

#include <adamopt/kernelstages.h>

namespace adamopt::app {

// Where a normalised loss is clipped, and a NaN's.
inline constexpr double lossClip = 1e6;

// (f - f*) / (f0 - f*), clipped at lossClip (a NaN too).
template <typename T>
T normalisedLoss(T value, T floor, T startAboveFloor)
{
    const T r = (value - floor) / startAboveFloor;
    return select(r <= T(lossClip), r, T(lossClip));
}

} // namespace adamopt::app

#endif
