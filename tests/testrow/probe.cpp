// The tests' own method, a test build's last row of the catalogue
// (ADAMOPT_TEST_ROW): gradient descent under a name of its own, whose
// PyTorch counterpart is a step written in torch's operations. Every layer
// that reads the rows (explore's options and --list, the page's fields and
// PyTorch script, the Python class and its stub, the tests' tables over
// every method) must show it with no change of its own; its test rows are
// the tables' cases under ADAMOPT_TEST_ROW.
#include <app/methods/rowparts.h>

#include <adamopt/gradientdescentmethod.h>

#include <cstdio>

namespace adamopt::app {

namespace {

// Gradient descent with its own progress line, "PROBE. ITER=...".
class ProbeMethod : public GradientDescentMethod {
public:
    explicit ProbeMethod(Problem* p) : GradientDescentMethod(p) { setObserver(printingTo(stdout)); }
    static Observer printingTo(std::FILE* stream) { return Method::printingTo(stream, "PROBE"); }
};

// torch.optim's SGD without momentum, written out: x + ((−lr)·g), g with
// the L2 decay g + (λ·x) where λ is not 0, as GradientDescentMethod's step.
constexpr const char* probeStep = R"(class ProbeDescent(torch.optim.Optimizer):
    """Gradient descent with an L2 decay, in torch's operations: the probe's step."""

    def __init__(self, params, lr, weight_decay):
        super().__init__(params, dict(lr=lr, weight_decay=weight_decay))

    @torch.no_grad()
    def step(self):
        for group in self.param_groups:
            for p in group["params"]:
                g = p.grad
                if group["weight_decay"] != 0:
                    g = g.add(p, alpha=group["weight_decay"])
                p.add_(g, alpha=-group["lr"]))";

} // namespace

MethodRow probeRow()
{
    using Probe = ProbeMethod;
    return {"probe",
            "probe descent",
            "#000000",
            "PROBE",
            makeMethod<Probe>,
            &Probe::printingTo,
            {number<Probe>("--alpha", "α", stepSize, &Probe::setAlpha, &Probe::getAlpha),
             nonNegative<Probe>("--weight-decay", "λ", weightDecay, &Probe::setWeightDecay,
                                &Probe::getWeightDecay)},
            {},
            "",
            {{"x", "", "{x'} + ((−{alpha})·{decayed})",
              "the new point: a step of α times the gradient, downhill"}},
            "",
            {"ProbeDescent",
             {torchArgument("lr", "--alpha"), torchArgument("weight_decay", "--weight-decay")},
             probeStep}};
}

} // namespace adamopt::app
