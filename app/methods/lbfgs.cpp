// The catalogue's row for L-BFGS: torch.optim.LBFGS's defaults, its inner
// iterations and evaluations, and its strong-Wolfe line search as a flag.
#include "rowparts.h"

#include <adamopt/lbfgsmethod.h>

#include <cmath>
#include <limits>

namespace adamopt::app {

namespace {

bool atLeastOne(double v)
{
    return v >= 1.0 && v <= std::numeric_limits<int>::max() && std::floor(v) == v;
}

bool wholeNumber(double v)
{
    return v >= 0.0 && v <= std::numeric_limits<int>::max() && std::floor(v) == v;
}

} // namespace

MethodRow lbfgsRow()
{
    using LBFGS = LBFGSMethod;
    MethodRow row{
        "lbfgs",
        "L-BFGS",
        "#009e73",
        "LBFGS",
        makeMethod<LBFGS>,
        &LBFGS::printingTo,
        {number("--alpha", "α", stepSize, &LBFGS::setAlpha, &LBFGS::getAlpha),
         ruled("--max-iter", "kₘₐₓ", "inner iterations", &LBFGS::setMaxIter, &LBFGS::getMaxIter, atLeastOne,
               "a whole number, 1 or more"),
         ruled("--max-eval", "eₘₐₓ", "evaluations (0: max-iter·5 div 4)", &LBFGS::setMaxEval,
               &LBFGS::getMaxEval, wholeNumber, "a whole number, 0 or more"),
         nonNegative("--tolerance-grad", "τ_g", "largest gradient to stop at", &LBFGS::setToleranceGrad,
                     &LBFGS::getToleranceGrad),
         nonNegative("--tolerance-change", "τ_c", "least change to go on", &LBFGS::setToleranceChange,
                     &LBFGS::getToleranceChange),
         ruled(
             "--history-size", "h", "steps kept", &LBFGS::setHistorySize, &LBFGS::getHistorySize,
             [](double v) { return atLeastOne(v) && v <= 10000.0; }, "a whole number from 1 to 10000"),
         flag("--strong-wolfe", "the strong-Wolfe line search", &LBFGS::setStrongWolfe,
              &LBFGS::getStrongWolfe)},
        {column("d", "d", &LBFGS::getDirection), column("length", "t", &LBFGS::getStepLength),
         column("hdiag", "H", &LBFGS::getHessianScale), column("evals", "e", &LBFGS::getEvaluations),
         shown("from", "x₀", &LBFGS::getMoveStart), shown("inner", "k", &LBFGS::getInnerIterations)},
        "",
        {{"x", "", "{from} − {step}",
          "the new point: the iteration's last move, from where it started along the direction d by the "
          "length t (d from the kept history of steps and gradient changes, t from the line search with "
          "strong-wolfe); the iteration makes up to max-iter such moves, and step is −t·d"}},
        "6 3"};
    row.evaluates = true;
    return row;
}

} // namespace adamopt::app
