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

// The script's class: torch.optim.LBFGS itself, with adamopt's parameters
// and one call of its step(closure) an iteration.
constexpr const char* lbfgsTorchClass = R"(class LBFGS(torch.optim.LBFGS):
    """torch's L-BFGS with adamopt's parameters (max_eval 0 for torch's
    default, max_iter * 5 // 4; the strong-Wolfe line search a flag), one
    call of its step(closure) an iteration: the closure's first call keeps
    the loop's gradient in p.grad, noise and all, its later ones take the
    landscape's, as adamopt's first evaluation is the loop's."""

    def __init__(self, params, lr=1.0, max_iter=20, max_eval=0, tolerance_grad=1e-7, tolerance_change=1e-9,
                 history_size=100, strong_wolfe=False):
        super().__init__(params, lr=lr, max_iter=int(max_iter), max_eval=int(max_eval) or None,
                         tolerance_grad=tolerance_grad, tolerance_change=tolerance_change,
                         history_size=int(history_size), line_search_fn="strong_wolfe" if strong_wolfe else None)

    def step(self):
        p = self.param_groups[0]["params"][0]
        calls = []

        def closure():
            if calls:
                p.grad = torch.tensor(gradient(*p.tolist()), dtype=torch.float64)
            calls.append(1)
            return torch.tensor(f(*p.tolist()), dtype=torch.float64)
        return super().step(closure))";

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
        {column("d", "d", &LBFGS::getDirection, "Direction"),
         column("length", "t", &LBFGS::getStepLength, "StepLength"),
         column("hdiag", "H", &LBFGS::getHessianScale, "HessianScale"),
         column("evals", "e", &LBFGS::getEvaluations, "Evaluations"),
         shown("from", "x₀", &LBFGS::getMoveStart, "MoveStart"),
         shown("inner", "k", &LBFGS::getInnerIterations, "InnerIterations")},
        "",
        {{"x", "", "{from} − {step}",
          "the new point: the iteration's last move, from where it started along the direction d by the "
          "length t (d from the kept history of steps and gradient changes, t from the line search with "
          "strong-wolfe); the iteration makes up to max-iter such moves, and step is −t·d"}},
        "6 3"};
    row.evaluates = true;
    row.pythonClass = "LBFGSMethod";
    row.torch = {
        "LBFGS",
        {torchArgument("lr", "--alpha"), torchArgument("max_iter", "--max-iter"),
         torchArgument("max_eval", "--max-eval"), torchArgument("tolerance_grad", "--tolerance-grad"),
         torchArgument("tolerance_change", "--tolerance-change"),
         torchArgument("history_size", "--history-size"), torchArgument("strong_wolfe", "--strong-wolfe")},
        lbfgsTorchClass};
    return row;
}

} // namespace adamopt::app
