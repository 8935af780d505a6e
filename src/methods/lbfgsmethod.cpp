#include "lbfgsmethod.h"
#include "detail/exactness.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace adamopt {

namespace {

void refuseUnlessWhole(double n, double least, const char* who)
{
    if (!(n >= least && n <= std::numeric_limits<int>::max() && std::floor(n) == n)) {
        throw std::invalid_argument(std::string(who) + ": the value must be a whole number from " +
                                    (least == 0.0 ? "0" : "1") + " to the largest int");
    }
}

} // namespace

// dot(a, b): a[i] * b[i] added in order from 0, as the reference BLAS does.
double LBFGSMethod::dot(const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); i++) {
        sum = sum + (a[i] * b[i]);
    }
    return sum;
}

// The largest |a[i]|, NaN if any is (as torch's max).
double LBFGSMethod::largestMagnitude(const std::vector<double>& a)
{
    double largest = 0.0;
    for (const double ai : a) {
        const double m = std::fabs(ai);
        if (std::isnan(m)) {
            return m;
        }
        largest = m > largest ? m : largest;
    }
    return largest;
}

LBFGSMethod::LBFGSMethod(Problem* p) : Method(p, printingTo(stdout))
{
    restart(builtDimension());
}

void LBFGSMethod::setAlpha(double a)
{
    storeIfPositive(alpha, a);
}

void LBFGSMethod::setMaxIter(double n)
{
    refuseUnlessWhole(n, 1.0, "LBFGSMethod::setMaxIter");
    maxIter = n;
}

void LBFGSMethod::setMaxEval(double n)
{
    refuseUnlessWhole(n, 0.0, "LBFGSMethod::setMaxEval");
    maxEval = n;
}

void LBFGSMethod::setHistorySize(double n)
{
    refuseUnlessWhole(n, 1.0, "LBFGSMethod::setHistorySize");
    if (n > maxHistorySize) {
        throw std::invalid_argument("LBFGSMethod::setHistorySize: the value must be at most 10000");
    }
    historySize = n;
    // A history longer than the new size loses its oldest pairs now, so
    // that the history never holds more than its size.
    const auto kept = static_cast<std::size_t>(n);
    while (dirs.size() > kept) {
        dirs.erase(dirs.begin());
        stps.erase(stps.begin());
        ro.erase(ro.begin());
    }
}

void LBFGSMethod::setToleranceGrad(double tolerance)
{
    storeIfNotNegative(toleranceGrad, tolerance, "LBFGSMethod::setToleranceGrad");
}

void LBFGSMethod::setToleranceChange(double tolerance)
{
    storeIfNotNegative(toleranceChange, tolerance, "LBFGSMethod::setToleranceChange");
}

void LBFGSMethod::setStrongWolfe(bool on)
{
    strongWolfeSearch = on;
}

double LBFGSMethod::getAlpha() const
{
    return alpha;
}

double LBFGSMethod::getMaxIter() const
{
    return maxIter;
}

double LBFGSMethod::getMaxEval() const
{
    return maxEval;
}

double LBFGSMethod::getHistorySize() const
{
    return historySize;
}

double LBFGSMethod::getToleranceGrad() const
{
    return toleranceGrad;
}

double LBFGSMethod::getToleranceChange() const
{
    return toleranceChange;
}

bool LBFGSMethod::getStrongWolfe() const
{
    return strongWolfeSearch;
}

Method::Observer LBFGSMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "LBFGS");
}

const std::vector<double>& LBFGSMethod::getDirection() const
{
    return d;
}

const std::vector<double>& LBFGSMethod::getStepLength() const
{
    return tColumn;
}

const std::vector<double>& LBFGSMethod::getHessianScale() const
{
    return hColumn;
}

const std::vector<double>& LBFGSMethod::getEvaluations() const
{
    return evalColumn;
}

const std::vector<double>& LBFGSMethod::getMoveStart() const
{
    return from;
}

const std::vector<double>& LBFGSMethod::getInnerIterations() const
{
    return innerColumn;
}

void LBFGSMethod::restart(std::size_t n)
{
    d.assign(n, 0.0);
    prevG.assign(n, 0.0);
    from.assign(n, 0.0);
    x.assign(n, 0.0);
    dirs.clear();
    stps.clear();
    ro.clear();
    tColumn.assign(n, 0.0);
    hColumn.assign(n, 0.0);
    evalColumn.assign(n, 0.0);
    innerColumn.assign(n, 0.0);
    t = 0.0;
    hDiag = 1.0;
    prevLoss = 0.0;
    nIter = 0.0;
    funcEvals = 0.0;
}

void LBFGSMethod::listState(StateList& list)
{
    list("d", d);
    list("prev_flat_grad", prevG);
    list("from", from);
    list("t", t);
    list("H_diag", hDiag);
    list("prev_loss", prevLoss);
    list("n_iter", nIter);
    list("func_evals", funcEvals);
    list("inner", innerColumn);
    // The history, in history-size slots, oldest first: the count kept,
    // then each slot's y, s and 1 / ys (zeros where none is kept).
    const std::size_t n = d.size();
    const auto slots = static_cast<std::size_t>(historySize);
    auto kept = static_cast<double>(dirs.size());
    list("history", kept);
    // A loaded count beyond the slots, or not a whole number from 0, keeps
    // nothing.
    const auto count =
        static_cast<std::size_t>(kept <= historySize && kept >= 0.0 && std::floor(kept) == kept ? kept : 0.0);
    dirs.resize(slots, std::vector<double>(n, 0.0));
    stps.resize(slots, std::vector<double>(n, 0.0));
    ro.resize(slots, 0.0);
    for (std::size_t k = 0; k < slots; k++) {
        const std::string slot = std::to_string(k);
        list(("old_dirs_" + slot).c_str(), dirs[k]);
        list(("old_stps_" + slot).c_str(), stps[k]);
        list(("ro_" + slot).c_str(), ro[k]);
    }
    dirs.resize(count);
    stps.resize(count);
    ro.resize(count);
    tColumn.assign(n, t);
    hColumn.assign(n, hDiag);
    evalColumn.assign(n, funcEvals);
}

double* LBFGSMethod::stepSize()
{
    return &alpha;
}

LBFGSMethod::Evaluation LBFGSMethod::evaluate(const std::vector<double>& at, double length,
                                              const std::vector<double>& along)
{
    std::vector<double> trial(at.size());
    for (std::size_t i = 0; i < at.size(); i++) {
        trial[i] = at[i] + (length * along[i]);
    }
    return evaluate(trial);
}

LBFGSMethod::Evaluation LBFGSMethod::evaluate(std::vector<double> at)
{
    Problem& problem = borrowedProblem();
    Evaluation e{problem.funmin(at), problem.gradient(at)};
    if (e.gradient.size() != at.size()) {
        throw std::out_of_range("LBFGSMethod: the gradient's size is not the problem's dimension");
    }
    return e;
}

void LBFGSMethod::direction(const std::vector<double>& g)
{
    const std::size_t n = g.size();
    if (nIter == 1.0) {
        for (std::size_t i = 0; i < n; i++) {
            d[i] = -g[i];
        }
        dirs.clear();
        stps.clear();
        ro.clear();
        hDiag = 1.0;
        return;
    }
    std::vector<double> y(n);
    std::vector<double> s(n);
    for (std::size_t i = 0; i < n; i++) {
        y[i] = g[i] - prevG[i];
        s[i] = d[i] * t;
    }
    const double ys = dot(y, s);
    if (ys > 1e-10) {
        if (static_cast<double>(dirs.size()) >= historySize) {
            dirs.erase(dirs.begin());
            stps.erase(stps.begin());
            ro.erase(ro.begin());
        }
        dirs.push_back(y);
        stps.push_back(s);
        ro.push_back(1.0 / ys);
        hDiag = ys / dot(y, y);
    }
    const std::size_t kept = dirs.size();
    al.resize(kept);
    std::vector<double>& q = d;
    for (std::size_t i = 0; i < n; i++) {
        q[i] = -g[i];
    }
    for (std::size_t k = kept; k-- > 0;) {
        al[k] = dot(stps[k], q) * ro[k];
        const double a = -al[k];
        for (std::size_t i = 0; i < n; i++) {
            q[i] = q[i] + (a * dirs[k][i]);
        }
    }
    for (std::size_t i = 0; i < n; i++) {
        q[i] = q[i] * hDiag;
    }
    for (std::size_t k = 0; k < kept; k++) {
        const double b = dot(dirs[k], q) * ro[k];
        const double c = al[k] - b;
        for (std::size_t i = 0; i < n; i++) {
            q[i] = q[i] + (c * stps[k][i]);
        }
    }
}

double LBFGSMethod::firstLength(const std::vector<double>& g, bool& tensor) const
{
    double sum = 0.0;
    for (const double gi : g) {
        sum = sum + std::fabs(gi);
    }
    // min(1, 1 / sum |g|) * alpha, Python's min: 1 unless the other is less
    const double reciprocal = 1.0 / sum;
    tensor = reciprocal < 1.0;
    return (tensor ? reciprocal : 1.0) * alpha;
}

bool LBFGSMethod::moveAndGoOn(Inner& inner, double gtd, std::vector<double>& step)
{
    const std::size_t n = x.size();
    int searched = 0;
    bool optimal = false;
    from = x;
    if (strongWolfeSearch) {
        inner.loss = strongWolfe(t, inner.tensorLength, inner.loss, inner.g, gtd, searched);
    }
    for (std::size_t i = 0; i < n; i++) {
        x[i] = x[i] + (t * d[i]);
        step[i] = -(t * d[i]);
    }
    if (strongWolfeSearch) {
        optimal = largestMagnitude(inner.g) <= toleranceGrad;
    } else if (inner.count != maxIter) {
        // Evaluated again except after the last inner iteration, as torch does.
        const Evaluation e = evaluate(x);
        inner.loss = e.value;
        inner.g = e.gradient;
        optimal = largestMagnitude(inner.g) <= toleranceGrad;
        searched = 1;
    }
    inner.evaluations = inner.evaluations + searched;
    funcEvals = funcEvals + searched;
    if (inner.count == maxIter || inner.evaluations >= inner.limit || optimal) {
        return false;
    }
    double moved = 0.0;
    for (std::size_t i = 0; i < n; i++) {
        const double m = std::fabs(d[i] * t);
        moved = std::isnan(m) || std::isnan(moved) ? std::numeric_limits<double>::quiet_NaN()
                                                   : pythonMax(moved, m);
    }
    // A NaN value ends the inner iterations too (torch's tests let them run
    // on to max-iter, every later point NaN alike), so that an iteration
    // ends whatever its limits.
    return !(moved <= toleranceChange || std::fabs(inner.loss - prevLoss) < toleranceChange ||
             std::isnan(inner.loss));
}

void LBFGSMethod::step(int /*t*/, const std::vector<double>& g, std::vector<double>& step, Range /*range*/)
{
    const std::size_t n = g.size();
    x = point();
    from = x;
    step.assign(n, 0.0);
    Inner inner{borrowedProblem().funmin(x), g, 0.0, 1.0,
                maxEval != 0.0 ? maxEval : std::floor((maxIter * 5.0) / 4.0)};
    funcEvals = funcEvals + 1.0;
    if (!(largestMagnitude(inner.g) <= toleranceGrad)) {
        while (inner.count < maxIter) {
            inner.count = inner.count + 1.0;
            nIter = nIter + 1.0;
            direction(inner.g);
            prevG = inner.g;
            prevLoss = inner.loss;
            inner.tensorLength = false;
            t = nIter == 1.0 ? firstLength(inner.g, inner.tensorLength) : alpha;
            const double gtd = dot(inner.g, d);
            if (gtd > -toleranceChange || !moveAndGoOn(inner, gtd, step)) {
                break;
            }
        }
    }
    tColumn.assign(n, t);
    hColumn.assign(n, hDiag);
    evalColumn.assign(n, funcEvals);
    innerColumn.assign(n, inner.count);
}

void LBFGSMethod::movePoint(std::vector<double>& reached, const std::vector<double>& /*step*/)
{
    reached = x;
}

} // namespace adamopt
