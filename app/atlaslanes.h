// The atlas's pixels in the lanes of a vector unit: W runs side by side,
// each lane its own pixel's parameters, state, iteration count and stopping,
// a finished lane given the next pixel. One iteration of W lanes is the
// methods' kernels, the landscape's formulas and the RMS gradient
// instantiated for Lanes<W> (app/lanes.h) from the same templates as the
// scalar run's; each lane's per-iteration constants (bias corrections and
// the like) are its own method's kernel(t), computed as the scalar run
// computes them; the bookkeeping is the pixel's own (atlaswatch.h) and
// Method's stopping tests. So a lane's record is the scalar run's, byte for
// byte, at every width.
//
// Lanes serve the methods of atlasserved.h (every method of the catalogue)
// on the 2-D polynomial landscapes (elliptic, Rosenbrock, Himmelblau, Beale)
// and on Rastrigin (its portable sine and cosine in lanes), with --maths
// portable, noise and an L2 decay as Method's loop adds them, without a
// schedule; any other pixel runs alone, as before.
#ifndef ADAMOPT_APP_ATLASLANES_H
#define ADAMOPT_APP_ATLASLANES_H

#include <cstddef>
#include <cstdint>

namespace adamopt::app::lanes {

enum class Surface : std::uint8_t { Elliptic, Rosenbrock, Himmelblau, Beale, Rastrigin };

// One iteration's numbers for W lanes: each row W doubles, lane k's at k.
struct Rows {
    double* x;       // 2 rows: the point (coordinate 0, then 1), moved
    double* g;       // 2 rows: the gradient at x; after, at the moved point
    double* state;   // the method's state vectors in listState's order, 2 rows each
    double* step;    // 2 rows: what the step subtracted
    double* value;   // 1 row: f at the moved point
    double* rms;     // 1 row: the RMS gradient there
    double* scale;   // 1 row: what the point is multiplied by before the step (AdamW's decay)
    double* sigma;   // 1 row: the noise's sigma, 0 for none
    double* z;       // 2 rows: the iteration's standard normal numbers (noise.h) where sigma is not 0
    double* l2;      // 1 row: the L2 decay's lambda, 0 for none
    double* floor;   // 1 row: the loss's floor f* (atlasloss.h)
    double* above;   // 1 row: f at the start less f*
    double* loss;    // 1 row: the normalised loss at the moved point
    double* inverse; // 1 row: 1 over it
};

// One iteration of W lanes from the lanes' kernels (each lane's method's
// kernel(t) at its own t): a row of W doubles for each of the kernel's
// fields (Kernel::fields), lane k's at k, a mask or a flag as 1 or 0.
using Iterate = void (*)(const double* kernels, const Rows& rows);

// The iteration of the method at that place in ServedMethods
// (atlasserved.h) on that surface in W lanes (2, 4 or 8; each width's unit
// defines its own).
template <int W>
Iterate iterateFor(std::size_t method, Surface surface);

// The widest lanes the machine's vector unit runs: 8 with AVX-512, 4 with
// AVX2, 2 with SSE2 (x86-64); 2 on aarch64, POWER and s390x, whose vector
// units hold two doubles, and in WebAssembly (its 128-bit SIMD); 1 (none)
// elsewhere.
int widest();

// Whether width (2, 4 or 8) runs here: on x86-64 up to widest(), elsewhere
// any (a width beyond the unit's is carried out in its pieces).
bool runs(int width);

} // namespace adamopt::app::lanes

#endif
