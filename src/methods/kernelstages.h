// The stages that several methods' updates share, each written once, and the
// few operations on a number type that the methods' kernels use besides
// + - * /. A kernel (each method's header holds its own, beside its formula)
// is a function template over its number type T: double for a run, or a
// vector of lanes whose type supplies the same operations under the same
// names (found by argument-dependent lookup), so that one source serves both.
// Every stage keeps the grouping written beside it, each operation rounded on
// its own, and a branch is a selection (select), which computes both sides
// and keeps one: the kept side's bits are the same whichever way it is
// computed, in a lane or alone.
#ifndef ADAMOPT_KERNELSTAGES_H
#define ADAMOPT_KERNELSTAGES_H

#include <cmath>
#include <cstddef>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

namespace adamopt {

// The type of a comparison of two T: bool for double, a mask of lanes for a
// vector of lanes.
template <typename T>
using MaskOf = decltype(std::declval<T>() < std::declval<T>());

// The operations on double, as the kernels name them.
inline double select(bool condition, double yes, double no)
{
    return condition ? yes : no;
}
inline bool isNaN(double x)
{
    return std::isnan(x);
}
inline double squareRoot(double x)
{
    return std::sqrt(x);
}
inline double magnitude(double x)
{
    return std::fabs(x);
}

// A decaying average:  (beta * a) + ((1 - beta) * x)
// (a * beta, as PyTorch writes some of them, is the same product bit for bit:
// beta is never NaN, and a product of two numbers of which at most one is NaN
// does not depend on their order.)
template <typename T>
T average(T beta, T a, T x)
{
    return (beta * a) + ((T(1.0) - beta) * x);
}

// A decaying average of squares:  (beta * s) + (((1 - beta) * x) * x)
template <typename T>
T squareAverage(T beta, T s, T x)
{
    return (beta * s) + (((T(1.0) - beta) * x) * x);
}

// The quiet NaN that a stage gives where its result is not a number.
inline constexpr double stageNaN = std::numeric_limits<double>::quiet_NaN();

// The larger of a and b, NaN if either is (std::fmax would drop a NaN).
template <typename T>
T maximum(T a, T b)
{
    const T nan(stageNaN);
    return select(isNaN(a) || isNaN(b), nan, select(b > a, b, a));
}

// A noisy gradient, z a standard normal number (noise.h):  g + (sigma * z)
template <typename T>
T noisy(T g, T sigma, T z)
{
    return g + (sigma * z);
}

// An L2 weight decay, the gradient a step gets:  g + (lambda * x)
template <typename T>
T l2Decayed(T g, T lambda, T x)
{
    return g + (lambda * x);
}

// A decoupled weight decay's factor, 1 - (rate * lambda), by which the point
// itself is multiplied before the step: x * factor.
template <typename T>
T decoupledFactor(T rate, T lambda)
{
    return T(1.0) - (rate * lambda);
}

// -1, 0 or 1; 0 for NaN, as torch.sign.
template <typename T>
T sign(T x)
{
    return select(x > T(0.0), T(1.0), select(x < T(0.0), T(-1.0), T(0.0)));
}

// A kernel's update applied to the coordinates from first to end (not
// included): step[i] = kernel(g[i], state[i]...), each state vector's entry
// passed by reference for the kernel to update.
template <typename Kernel, typename... State>
void applyKernel(const Kernel& kernel, std::size_t first, std::size_t end, const std::vector<double>& g,
                 std::vector<double>& step, State&... state)
{
    for (std::size_t i = first; i < end; i++) {
        step[i] = kernel(g[i], state[i]...);
    }
}

} // namespace adamopt

#endif
