// Problem: an objective function over a box in n-dimensional real space.
//
// A concrete problem derives from Problem and supplies the objective
// (funmin) and its gradient; the base holds the dimension and the box
// bounds and supplies random sampling and the root-mean-square gradient.
//
// Points and bounds go in by non-const reference, as they always have, or
// by const reference (a const vector, a temporary: funmin({0.0, 0.0})),
// which the base passes on as a copy. The library's landscapes offer both
// forms; a subclass of one's own that overrides funmin or gradient hides
// the const forms under its own name (C++'s rule), so call them through a
// Problem& or add "using Problem::funmin; using Problem::gradient;" to it.
#ifndef ADAMOPT_PROBLEM_H
#define ADAMOPT_PROBLEM_H

#include <cstddef>
#include <string>
#include <vector>

namespace adamopt {

// A named block of consecutive coordinates (a network's layer, say), to which
// a method can give a step size of its own, as torch.optim's parameter groups
// give each group its own lr.
struct CoordinateGroup {
    std::string name;  // "layer0"
    std::size_t first; // its first coordinate
    std::size_t count; // how many coordinates it holds from there
};

// The root mean square of the k components of g in the number type T
// (double, or a vector of lanes): sqrt((g[0]^2 + ... + g[k-1]^2) / k),
// summed left to right from 0 (Problem::grms's).
template <typename T>
T rootMeanSquare(const T* g, std::size_t k, T (*root)(T))
{
    T sum(0.0);
    for (std::size_t i = 0; i < k; i++) {
        sum = sum + g[i] * g[i];
    }
    return root(sum / T(static_cast<double>(k)));
}

class Problem {
public:
    // A box of n coordinates whose bounds are all 0.0 until they are set.
    // A negative n throws std::length_error.
    explicit Problem(int n);

    // The number of coordinates.
    int getDimension() const;

    // Replaces the lower (left) or upper (right) bounds with a copy of b.
    // b should hold getDimension() entries; getSample checks that it does.
    void setLeftMargin(std::vector<double>& b);
    void setRightMargin(std::vector<double>& b);
    void setLeftMargin(const std::vector<double>& b);
    void setRightMargin(const std::vector<double>& b);

    // Copies of the lower and upper bounds.
    std::vector<double> getLeftMargin() const;
    std::vector<double> getRightMargin() const;

    // A uniformly random point of the box, one rand() draw per coordinate in
    // increasing order: x[i] = (right[i] - left[i]) * (rand() / double(RAND_MAX)) + left[i]
    // (RAND_MAX is 2147483647 on glibc). Bounds that are NaN or infinite, or
    // whose difference overflows, give NaN or infinite coordinates.
    // Throws std::out_of_range if a bound vector is shorter than the dimension.
    std::vector<double> getSample();

    // Root mean square of the gradient at x: sqrt((sum of g[i] * g[i]) / k),
    // k being the number of coordinates of x (an empty x gives NaN).
    // Throws std::out_of_range if the gradient has fewer than k components;
    // components beyond k are not summed (Method's Solve refuses them).
    double grms(std::vector<double>& x);
    double grms(const std::vector<double>& x);

    // The objective value at x.
    virtual double funmin(std::vector<double>& x) = 0;
    // The same at a copy of x, for a const point or a temporary.
    double funmin(const std::vector<double>& x);

    // The gradient at x, one component per coordinate of the problem.
    virtual std::vector<double> gradient(std::vector<double>& x) = 0;
    // The same at a copy of x, for a const point or a temporary.
    std::vector<double> gradient(const std::vector<double>& x);

    // The problem's coordinate groups, in order, disjoint and covering every
    // coordinate; none by default: the coordinates are then one group, as a
    // torch optimiser's parameters are without param groups.
    virtual std::vector<CoordinateGroup> getGroups() const;

protected:
    // Problems copy and move as values, by their derived type only; no
    // problem is destroyed through a Problem pointer (the destructor is
    // protected and deliberately not virtual).
    Problem(const Problem&) = default;
    Problem(Problem&&) = default;
    Problem& operator=(const Problem&) = default;
    Problem& operator=(Problem&&) = default;
    ~Problem() = default;

private:
    int dimension;
    std::vector<double> leftMargin;
    std::vector<double> rightMargin;
};

} // namespace adamopt

#endif
