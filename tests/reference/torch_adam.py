#!/usr/bin/env python3
"""The fixed run redone by PyTorch's Adam, a peer that nobody here wrote.

torch.optim.Adam in float64 with lr=1e-4, betas=(0.9, 0.99) and eps=0.01
starts from the point that the first two rand() draws after srand(100) give
(glibc's generator, transcribed in glibc_rand.py), steps on
f(x, y) = ((x*x + y*y) - cos(18x)) - cos(18y) with the gradient that autograd
derives, and stops as soon as the root mean square of that gradient at the
new point is below 0.001. It prints a progress line per step in adamopt's
format, and fails with a message on standard error unless it ends on the
same point, bit for bit, as the Python transcription in adam_reference.py.
PyTorch groups the update differently, (sqrt(v) / sqrt(1 - beta2^t) + eps)
as the denominator and lr / (1 - beta1^t) as the step, yet for this run every
printed value comes out the same.
"""
import math
import os
import sys

import torch

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import adam_reference  # noqa: E402
from glibc_rand import GlibcRand  # noqa: E402


def objective(p):
    a, b = p[0], p[1]
    return ((a * a + b * b) - torch.cos(18.0 * a)) - torch.cos(18.0 * b)


def gradient(p):
    """Autograd's gradient at p, left in p.grad for the optimiser's step."""
    p.grad = None
    objective(p).backward()
    return p.grad.detach().tolist()


def main():
    torch.set_num_threads(1)
    rand = GlibcRand(100)
    # The box's sampling formula with the bounds -1 and 1, coordinate 0 first.
    start = [(1.0 - (-1.0)) * (rand.rand() / 2147483647.0) + (-1.0) for _ in range(2)]
    p = torch.tensor(start, dtype=torch.float64, requires_grad=True)
    adam = torch.optim.Adam([p], lr=1e-4, betas=(0.9, 0.99), eps=0.01)
    iteration = 0
    while True:
        gradient(p)
        adam.step()
        iteration += 1
        with torch.no_grad():
            value = objective(p).item()
        sys.stdout.write("ADAM. ITER=%4d VALUE=%20.10g\n" % (iteration, value))
        g0, g1 = gradient(p)
        rms = math.sqrt((g0 * g0 + g1 * g1) / 2.0)
        if rms < 0.001:
            break
    x = p.detach().tolist()
    _, reference = adam_reference.adam_run(adam_reference.Rastrigin(adam_reference.HostLibm()))
    if x != reference:
        sys.stderr.write("PyTorch ends on (%s, %s), the transcription on (%s, %s)\n"
                         % (x[0].hex(), x[1].hex(), reference[0].hex(), reference[1].hex()))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
