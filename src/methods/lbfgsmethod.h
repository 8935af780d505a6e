// LBFGSMethod: limited-memory BFGS, as PyTorch 1.13's torch.optim.LBFGS
// computes it, with its fixed step or its strong-Wolfe line search
// (line_search_fn="strong_wolfe"). Not a per-coordinate rule: the direction
// comes from the two-loop recursion over the kept history of steps s and
// gradient changes y, and one iteration evaluates the problem several times.
//
// An iteration and its progress line: one iteration here is one call of
// torch's step(closure), which makes up to max-iter inner iterations (moves)
// and max-eval evaluations of the objective and its gradient. The loop takes
// the gradient at the current point as it does for every method (with the
// noise, if any: the evaluations inside the iteration are the problem's own,
// without noise), the objective there is the method's own first
// evaluation, and each further evaluation asks the problem. After the
// iteration the loop reports the point reached, its value and its progress
// line to the observer, and applies its stopping test (the RMS gradient at
// that point below the tolerance, NaN, the iteration limit, the observer),
// as for every method. Torch's own tests inside step(closure) (tolerance_grad
// on the largest gradient component, tolerance_change on the move and the
// value) end the inner iterations, not the run: an iteration that moves
// nothing leaves the point where it is, and the run goes on to its
// iteration limit.
//
// Inner iteration k of the run (torch's n_iter), each operation rounded on its
// own; dot(a, b) adds a[i] * b[i] in order from 0, and the sum of |g| too
// (torch's agree with these in two dimensions; its sum over more
// coordinates may group otherwise):
//     k = 1:  d = -g, H = 1, t = min(1, 1 / sum |g|) * alpha
//     k > 1:  y = g - gprev, s = d * t, ys = dot(y, s); where ys > 1e-10, (y, s,
//             1 / ys) joins the history (the oldest leaves beyond history-size)
//             and H = ys / dot(y, y); then q = -g, for i from the newest:
//             a_i = dot(s_i, q) * rho_i, q = q + ((-a_i) * y_i); r = q * H,
//             for i from the oldest: b = dot(y_i, r) * rho_i,
//             r = r + ((a_i - b) * s_i); d = r, t = alpha
//     the inner iterations end where dot(g, d) > -tolerance-change; else
//     x = x + (t * d) (t from the line search with strong-wolfe), and they end
//     at max-iter, at max-eval evaluations, where the largest |g| is at most
//     tolerance-grad, where the largest |t * d| is at most tolerance-change,
//     where the value changed by less than tolerance-change, or (here, not in
//     torch) where the value is NaN.
// The line search is torch's, with c1 = 1e-4, c2 = 0.9 and at most 25
// evaluations; where its bracket holds one point whose value is NaN (torch
// then fails with an IndexError) it takes that point. getStep() is
// -(t * d) of the iteration's last move (0 if it made none): the point after
// is the point that move started from (getMoveStart()) less the step, bit for
// bit.
// Its progress line, on standard output by default:
//     LBFGS. ITER=%4d VALUE=%20.10lg
#ifndef ADAMOPT_LBFGSMETHOD_H
#define ADAMOPT_LBFGSMETHOD_H

#include "method.h"
#include "problem.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace adamopt {

class LBFGSMethod : public Method {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument. Parameters start at torch's
    // defaults.
    explicit LBFGSMethod(Problem* p);

    // Stores a value greater than zero, ignores any other.
    void setAlpha(double a); // lr, default 1
    // Whole numbers: max-iter from 1 (default 20), max-eval from 0 (default
    // 0: torch's max_iter * 5 // 4), each at most the largest int, and
    // history-size from 1 to 10000 (default 100; a smaller one drops the
    // oldest pairs kept beyond it at once); the tolerances 0 or more (tolerance-grad
    // default 1e-7, tolerance-change 1e-9). Anything else throws
    // std::invalid_argument and leaves the parameter as it was.
    void setMaxIter(double n);
    void setMaxEval(double n);
    void setHistorySize(double n);
    void setToleranceGrad(double tolerance);
    void setToleranceChange(double tolerance);
    // The strong-Wolfe line search, default off (torch's line_search_fn None).
    void setStrongWolfe(bool on);
    double getAlpha() const;
    double getMaxIter() const;
    double getMaxEval() const;
    double getHistorySize() const;
    double getToleranceGrad() const;
    double getToleranceChange() const;
    bool getStrongWolfe() const;

    static Observer printingTo(std::FILE* stream);

    // The state as torch keeps it after the latest iteration: the direction
    // d, and t, H and the count of evaluations so far repeated in every
    // coordinate; the point the iteration's last move started from; the
    // inner iterations the latest iteration made, repeated (zeros before the
    // first).
    const std::vector<double>& getDirection() const;
    const std::vector<double>& getStepLength() const;
    const std::vector<double>& getHessianScale() const;
    const std::vector<double>& getEvaluations() const;
    const std::vector<double>& getMoveStart() const;
    const std::vector<double>& getInnerIterations() const;

protected:
    void restart(std::size_t n) override;
    void listState(StateList& list) override;
    double* stepSize() override;
    void step(int t, const std::vector<double>& g, std::vector<double>& step, Range range) override;
    // One direction and one line search for the whole point: no step size
    // per group, as torch's LBFGS takes one parameter group.
    const char* groupStepSizeRefusal() const override
    {
        return "L-BFGS doesn't support per-parameter options (parameter groups), as torch's LBFGS: "
               "its direction and line search are the whole point's, so it takes no step size per "
               "coordinate group";
    }
    void movePoint(std::vector<double>& reached, const std::vector<double>& step) override;

private:
    struct Evaluation {
        double value;
        std::vector<double> gradient;
    };
    // The objective and its gradient at at + (length * along), or at at;
    // std::out_of_range for a gradient whose size is not the point's.
    Evaluation evaluate(const std::vector<double>& at, double length, const std::vector<double>& along);
    Evaluation evaluate(std::vector<double> at);
    // An iteration's inner iterations so far: the latest value and
    // gradient, the count, the evaluations and their limit.
    struct Inner {
        double loss;
        std::vector<double> g;
        double count;
        double evaluations;
        double limit;
        bool tensorLength = false; // t as torch holds it, a tensor (strongWolfe)
    };
    // The first inner iteration's step length, min(1, 1 / sum |g|) * alpha;
    // tensor says whether torch holds it as a tensor (where 1 / sum |g|,
    // a tensor, is the smaller).
    double firstLength(const std::vector<double>& g, bool& tensor) const;
    // The move along d by t (the line search's with strong-wolfe), its
    // evaluation and torch's tests: whether the inner iterations go on.
    bool moveAndGoOn(Inner& inner, double gtd, std::vector<double>& step);
    static double pythonMax(double a, double b) { return b > a ? b : a; }
    // torch's _strong_wolfe from x along d: value, gradient, t and the
    // evaluations it made.
    // tensor: whether torch holds the length it starts from as a tensor.
    double strongWolfe(double& length, bool tensor, double f, std::vector<double>& g, double gtd,
                       int& evaluations);
    void direction(const std::vector<double>& g);
    // dot(a, b), a[i] * b[i] added in order from 0, as the reference BLAS
    // does; the largest |a[i]|, NaN if any is, as torch's max.
    static double dot(const std::vector<double>& a, const std::vector<double>& b);
    static double largestMagnitude(const std::vector<double>& a);

    std::vector<double> x;                 // the working point
    std::vector<double> d;                 // direction
    std::vector<double> prevG;             // the gradient of the previous inner iteration
    std::vector<std::vector<double>> dirs; // y, oldest first
    std::vector<std::vector<double>> stps; // s, oldest first
    std::vector<double> ro;
    std::vector<double> al;
    std::vector<double> from; // where the last move started
    std::vector<double> tColumn, hColumn, evalColumn, innerColumn;
    double t = 0.0;
    double hDiag = 1.0;
    double prevLoss = 0.0;
    double nIter = 0.0;
    double funcEvals = 0.0;
    double alpha = 1.0;
    double maxIter = 20.0;
    double maxEval = 0.0;
    double historySize = 100.0;
    static constexpr double maxHistorySize = 10000.0; // its slots are listed in the state
    double toleranceGrad = 1e-7;
    double toleranceChange = 1e-9;
    bool strongWolfeSearch = false;
};

} // namespace adamopt

#endif
