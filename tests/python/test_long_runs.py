"""Long runs from Python: a fresh interpreter's first calls from two
threads, Ctrl-C, the progress lines through sys.stdout, what run() records
and the progress it shows.

Expected values: explore's standard output for the same options (EXPLORE,
default build/tools/explore); run()'s full record for the thinned and
lighter ones (the rows the same run gives with every row kept, which the
explore comparisons in test_module.py check).
"""
import contextlib
import io
import os
import select
import signal
import subprocess
import sys
import time

import numpy as np
import pytest

import adamopt

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXPLORE = os.environ.get("EXPLORE", os.path.join(ROOT, "build", "tools", "explore"))
# A run that would take minutes: its tolerance is never met.
ENDLESS = dict(tolerance=1e-300, limit=2 ** 31 - 1)


def child(code, timeout=60):
    """code run in a fresh interpreter that imports this adamopt."""
    return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=timeout,
                          env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))


@pytest.mark.parametrize("call", [
    "adamopt.AdamMethod(adamopt.RastriginProblem()).Solve([0.5, -0.25]) or print(end='')",
    "adamopt.run(limit=2000)",
])
def test_two_threads_making_the_first_calls_finish(call):
    # Before numpy was taken at import, one thread waited inside numpy's
    # import for the GIL the other held: the child hung for good.
    code = ("import threading, adamopt\n"
            "def work():\n"
            "    %s\n"
            "    adamopt.AdamMethod(adamopt.EllipticProblem()).getFirstMoment()\n"
            "threads = [threading.Thread(target=work) for _ in range(2)]\n"
            "[t.start() for t in threads]\n"
            "[t.join() for t in threads]\n"
            "print('done')\n" % call)
    for _ in range(3):
        assert child(code, timeout=30).stdout.endswith("done\n")


SILENT = "m = adamopt.AdamMethod(adamopt.RastriginProblem()); m.setTolerance(1e-300); m.setObserver(None)\n"


@pytest.mark.parametrize("run", [
    "adamopt.run(record='none', **%r)" % ENDLESS,
    "adamopt.run(record='trace', every=1000, **%r)" % ENDLESS,
    SILENT + "m.Solve([0.5, -0.25])",
    SILENT + "m.Solve()",
    # A printing Solve, its lines going to a sys.stdout that drops them.
    "sys.stdout = open(os.devnull, 'w')\n"
    "m = adamopt.GradientDescentMethod(adamopt.EllipticProblem()); m.setTolerance(1e-300); m.Solve([1.0, 1.0])",
], ids=["run none", "run trace", "silent Solve", "Solve from rand()", "printing Solve"])
def test_ctrl_c_stops_a_long_run_within_a_second(run):
    code = ("import os, sys, time, adamopt\n"
            "print('ready', file=sys.stderr, flush=True)\n"
            "try:\n" + "".join("    %s\n" % line for line in run.splitlines()) +
            "except KeyboardInterrupt:\n"
            "    print('interrupted', file=sys.stderr, flush=True)\n")
    process = subprocess.Popen([sys.executable, "-c", code], stderr=subprocess.PIPE, text=True,
                               env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))
    try:
        assert process.stderr.readline() == "ready\n"
        time.sleep(0.5)  # well inside the run
        sent = time.monotonic()
        process.send_signal(signal.SIGINT)
        # Without the poll, the run went on for minutes.
        assert select.select([process.stderr], [], [], 10)[0], "no KeyboardInterrupt within 10 s"
        assert process.stderr.readline() == "interrupted\n"
        # The poll comes every tenth of a second; a second leaves room for a
        # busy machine, and the run itself would take minutes.
        assert time.monotonic() - sent < 1.0
        assert process.wait(timeout=30) == 0
    finally:
        process.kill()
        process.wait()


def explored_lines(options):
    return subprocess.run([EXPLORE, *options], capture_output=True, text=True, check=True).stdout


def test_a_printing_solve_writes_its_lines_through_sys_stdout():
    # All 1,891 lines of this run reach redirect_stdout (none reached it
    # when they went to the C library's stdout), in explore's bytes.
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        adam = adamopt.AdamMethod(adamopt.RastriginProblem())
        adam.setAlpha(0.001)
        adam.Solve([0.75, -0.5])
    expected = explored_lines(["--alpha", "0.001", "--start", "0x1.8p-1,-0x1p-1"])
    assert out.getvalue() == expected and len(expected.splitlines()) == adam.getIterations()


def test_an_observer_set_from_python_replaces_the_lines():
    out = io.StringIO()
    gd = adamopt.GradientDescentMethod(adamopt.EllipticProblem())
    gd.setAlpha(0.01)
    gd.setIterationLimit(5)
    with contextlib.redirect_stdout(out):
        gd.Solve([1.0, 1.0])
    five = out.getvalue()
    assert five == explored_lines(["--method", "gd", "--problem", "elliptic", "--alpha", "0.01", "--limit", "5",
                                   "--start", "1,1"])
    # The observer set from Python, then the default's lines again are not
    # back: setObserver replaces the printing for good, as in C++.
    gd.setObserver(lambda i, v, x: None)
    with contextlib.redirect_stdout(out):
        gd.Solve([1.0, 1.0])
    assert out.getvalue() == five


LONG = dict(method="adam", alpha=0.001, limit=5000)


def test_record_trace_keeps_the_trace_without_the_lines_and_none_keeps_neither():
    full = adamopt.run(**LONG)
    trace = adamopt.run(record="trace", **LONG)
    none = adamopt.run(record="none", **LONG)
    assert full.lines.count("\n") == full.iterations and trace.lines == none.lines == ""
    assert list(trace.trace) == list(full.trace) == list(none.trace)
    for name in full.trace:
        assert trace.trace[name].tobytes() == full.trace[name].tobytes(), name
        assert len(none.trace[name]) == 0 and none.trace[name].dtype == full.trace[name].dtype
    for r in (trace, none):
        assert (r.iterations, r.stop_reason, r.value) == (full.iterations, full.stop_reason, full.value)
        assert r.point.tobytes() == full.point.tobytes() and r.start.tobytes() == full.start.tobytes()
    assert (len(full), len(trace), len(none)) == (full.iterations, full.iterations, 0)


@pytest.mark.parametrize("every", [1, 7, 1000, 4999, 5000, 10 ** 6])
def test_every_keeps_each_multiple_and_the_last_row(every):
    full = adamopt.run(**LONG)
    thinned = adamopt.run(record="trace", every=every, **LONG)
    last = full.iterations
    kept = sorted({last} | set(range(every, last + 1, every)))
    assert list(thinned.trace["iteration"]) == kept
    # Row k of the full trace is iteration k + 1.
    rows = [k - 1 for k in kept]
    for name in full.trace:
        assert thinned.trace[name].tobytes() == full.trace[name][rows].tobytes(), name


@pytest.mark.parametrize("arguments, kind, words", [
    (dict(record="all"), ValueError, "record takes 'lines'"),
    (dict(every=0), ValueError, "every takes a whole number from 1"),
    (dict(every=2.5), TypeError, "every"),
    (dict(progress="yes"), TypeError, "progress takes True, False, None or a callable"),
])
def test_misused_recording_raises(arguments, kind, words):
    with pytest.raises(kind) as raised:
        adamopt.run(**arguments)
    assert words in str(raised.value)


def test_progress_calls_back_now_and_then_and_once_at_the_end():
    seen = []
    run = adamopt.run(record="none", limit=3_000_000, tolerance=1e-300, progress=lambda *row: seen.append(row))
    # At most ten a second while it runs, the last with where it stopped.
    assert 1 <= len(seen) <= 10 * 60
    iteration, value, point = seen[-1]
    assert (iteration, value) == (run.iterations, run.value) and point.tobytes() == run.point.tobytes()
    assert [i for i, _, _ in seen] == sorted(i for i, _, _ in seen)


def test_progress_true_shows_a_bar_on_stderr():
    err = io.StringIO()
    with contextlib.redirect_stderr(err):
        run = adamopt.run(record="none", limit=2000, progress=True)
    shown = err.getvalue()
    # tqdm's bar where it is installed (Debian's python3-tqdm), else a line.
    assert "2000" in shown and str(run.iterations) in shown and run.stop_reason in shown


def test_progress_true_without_tqdm_writes_a_line(monkeypatch):
    monkeypatch.setitem(sys.modules, "tqdm", None)
    monkeypatch.setitem(sys.modules, "tqdm.auto", None)
    err = io.StringIO()
    with contextlib.redirect_stderr(err):
        run = adamopt.run(record="none", limit=2000, progress=True)
    assert err.getvalue().endswith("adam: %d of 2000 iterations, %s\n" % (run.iterations, run.stop_reason))


def test_record_none_holds_no_memory_per_iteration():
    # Its trace has no rows and its lines no bytes, however long the run.
    short = adamopt.run(record="none", limit=10, tolerance=1e-300)
    long = adamopt.run(record="none", limit=200000, tolerance=1e-300)
    assert long.iterations == 200000
    assert sum(c.nbytes for c in long.trace.values()) == sum(c.nbytes for c in short.trace.values()) == 0
    assert long.lines == short.lines == ""
    assert np.isfinite(long.value)
