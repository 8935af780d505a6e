"""adamopt.optimizer() against torch.optim, an independent implementation:
fed the same float64 gradients (random ones, in a loop of the caller's own,
with two parameter groups), the arrays pass through the same points bit for
bit for the methods whose grouping is torch's (tests/reference/torch_methods.py
lists them; Adam's is not torch's). torch rounds each operation on its own
only with its default CPU kernels, chosen before it is imported.

    EXPLORE=build/tools/explore .venv/bin/python -m pytest tests/python
"""
import os
import sys

import numpy as np
import pytest

if "torch" not in sys.modules:
    os.environ["ATEN_CPU_CAPABILITY"] = "default"
torch = pytest.importorskip("torch")

import adamopt  # noqa: E402

# adamopt's method and options, and torch's optimiser with the same numbers.
CASES = [
    ("gd", dict(alpha=0.01), lambda p: torch.optim.SGD(p, lr=0.01, foreach=False)),
    ("momentum", dict(alpha=0.01), lambda p: torch.optim.SGD(p, lr=0.01, momentum=0.9, foreach=False)),
    ("momentum", dict(alpha=0.01, nesterov=True),
     lambda p: torch.optim.SGD(p, lr=0.01, momentum=0.9, nesterov=True, foreach=False)),
    ("rmsprop", dict(), lambda p: torch.optim.RMSprop(p, lr=0.0001, alpha=0.99, eps=0.01, foreach=False)),
    ("adagrad", dict(), lambda p: torch.optim.Adagrad(p, lr=0.0001, eps=0.01, foreach=False)),
    ("adamw", dict(), lambda p: torch.optim.AdamW(p, foreach=False)),
    ("adamw", dict(amsgrad=True, weight_decay=0.1), lambda p: torch.optim.AdamW(p, amsgrad=True, weight_decay=0.1,
                                                                                 foreach=False)),
    ("torch-adam", dict(amsgrad=True, weight_decay=0.1),
     lambda p: torch.optim.Adam(p, amsgrad=True, weight_decay=0.1, foreach=False)),
]


@pytest.mark.skipif(os.environ.get("ATEN_CPU_CAPABILITY") != "default",
                    reason="torch was imported with its fused kernels")
@pytest.mark.parametrize("method, options, make", CASES)
def test_the_optimizer_steps_as_torch_optim(method, options, make):
    rng = np.random.default_rng(11)
    shapes = [(4,), (2, 3)]
    ours = [rng.uniform(-1, 1, s) for s in shapes]
    theirs = [torch.tensor(a.copy(), dtype=torch.float64, requires_grad=True) for a in ours]
    opt = adamopt.optimizer(method, [{"params": ours[0]}, {"params": ours[1]}], **options)
    reference = make([{"params": [theirs[0]]}, {"params": [theirs[1]]}])
    for k in range(200):
        grads = [rng.normal(0, 1, s) * (1 + k % 7) for s in shapes]
        opt.step(*grads)
        for t, g in zip(theirs, grads):
            t.grad = torch.tensor(g, dtype=torch.float64)
        reference.step()
        for a, t in zip(ours, theirs):
            assert a.tobytes() == t.detach().numpy().tobytes(), (method, k)
