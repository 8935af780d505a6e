#!/usr/bin/env python3
"""PyTorch's default CPU kernels against one rounding per operation: a
report that torch_methods.py's first shard prints after its checks, never
an assertion. PyTorch 1.13's default kernels (AVX2) fuse the multiply and
add of add(..., alpha=) and addcmul into one rounding; a child process
without ATEN_CPU_CAPABILITY=default runs each method from the program's
start on Rastrigin, and the parent, with the setting, says where the
child's points and progress lines first differ from its own, and how often
the two fused operations differ on random doubles.

    torch_default_kernels.py --default-kernels METHOD:COPIES...   (the child)
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The peers' runs and PyTorch, with the kernels this process was started for.
from torch_methods import METHODS, Rastrigin, peer_run, starts, torch  # noqa: E402


def capability():
    """The CPU capability PyTorch's kernels use, as it reports it."""
    for line in torch.__config__.show().splitlines():
        if "CPU capability usage:" in line:
            return line.split(":", 1)[1].strip()
    return "unknown"


def points(rows):
    return ["%s %s" % (x[0].hex(), x[1].hex()) for _, _, x, _, _ in rows]


def first_difference():
    """In a child with PyTorch's default kernels: the first iteration of each
    method's run from the program's start on Rastrigin whose point differs
    from the one-rounding-per-operation run's, and the first whose progress
    line does; with the point alone as the parameter (2 doubles) and held
    eight times over (16 doubles, whole AVX2 vectors). Then, in the same
    child, how often add(..., alpha=) and addcmul on 100,000 random doubles
    differ from one rounding per operation: the fusion itself."""
    env = dict(os.environ)
    env.pop("ATEN_CPU_CAPABILITY", None)
    cases = [(m, c) for c in (1, 8) for m in METHODS[:5]]
    # One child runs every case (PyTorch is imported once): its output is the
    # kernels' name, then each case's lines and points, then the fusion count.
    child = subprocess.run([sys.executable, os.path.abspath(__file__), "--default-kernels"] +
                           ["%s:%d" % (m[0], c) for m, c in cases], env=env, capture_output=True, text=True, check=True)
    kernels, *ran, fused = child.stdout.split("\n\n")
    for (method, copies), child_lines, child_points in zip(cases, ran[0::2], ran[1::2]):
        lines, rows, _ = peer_run(Rastrigin, method, starts(Rastrigin)[0])
        reports = []
        for mine, theirs, what in ((points(rows), child_points.splitlines(), "point"),
                                   (lines.splitlines(), child_lines.splitlines(), "line")):
            differ = [i + 1 for i, (a, b) in enumerate(zip(mine, theirs)) if a != b]
            reports.append("%s first differs at iteration %d" % (what, differ[0]) if differ
                           else "every %s the same" % what if len(mine) == len(theirs)
                           else "the runs differ in length")
        print("default PyTorch kernels (%s), %s, %d doubles: %s" % (kernels, method[0], 2 * copies,
                                                                    "; ".join(reports)))
    print("default PyTorch kernels, on 100,000 random doubles: %s" % fused.strip())


def fusion():
    """How many of 100,000 results of add(b, alpha=) and addcmul differ
    from the same formulas rounded once per operation."""
    torch.manual_seed(0)
    a, b, c = (torch.rand(100000, dtype=torch.float64) for _ in range(3))
    alpha = 0.3
    added = a.add(b, alpha=alpha).tolist()
    multiplied = a.addcmul(b, c, value=alpha).tolist()
    a, b, c = a.tolist(), b.tolist(), c.tolist()
    add_differ = sum(added[i] != a[i] + alpha * b[i] for i in range(len(a)))
    mul_differ = sum(multiplied[i] != a[i] + (alpha * b[i]) * c[i] for i in range(len(a)))
    return "add(alpha=) differs at %d, addcmul at %d" % (add_differ, mul_differ)


def child(cases):
    """The child's output: the kernels' name, then each case's progress
    lines and points, then the fusion count, parted by blank lines."""
    parts = [capability()]
    for case in cases:
        name, copies = case.split(":")
        method = next(m for m in METHODS if m[0] == name)
        lines, rows, _ = peer_run(Rastrigin, method, starts(Rastrigin)[0], int(copies))
        parts += [lines.rstrip("\n"), "\n".join(points(rows))]
    sys.stdout.write("\n\n".join(parts + [fusion()]) + "\n")
    return 0


if __name__ == "__main__":
    if len(sys.argv) < 2 or sys.argv[1] != "--default-kernels":
        sys.stderr.write(__doc__)
        sys.exit(2)
    sys.exit(child(sys.argv[2:]))
