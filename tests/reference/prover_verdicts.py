#!/usr/bin/env python3
"""The faithful-libm prover's verdicts, one table: it proves the files the
program prints, refuses every other with its reason, answers a bad command
line with a usage error, and never ends in a traceback.

    prover_verdicts.py EXPECTED EXPLORE...

Each row gives the prover a file and options, and the verdict it must give:
"proved", "NOT PROVED" or a usage error (status 2). The files the program
prints come from EXPLORE (the program, with the row's options); the others
are the expected file altered, or runs the program cannot print, computed by
the transcription in adam_reference.py (epsilon 0 and alpha -0.0001, which
the program's setters ignore).
"""
import io
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import adam_reference  # noqa: E402


def transcription(**parameters):
    out = io.StringIO()
    adam_reference.adam_run(adam_reference.Rastrigin(adam_reference.HostLibm()), out=out, **parameters)
    return out.getvalue().encode("ascii")


def main(argv):
    expected_file, explore = argv[1], argv[2:]
    with open(expected_file, "rb") as f:
        expected = f.read()
    lines = expected.splitlines(True)

    def program(*options):
        return subprocess.run(explore + list(options), capture_output=True, check=True).stdout

    epsilon_zero = transcription(epsilon=0.0)
    rows = [
        ("the expected file", expected, [], "proved"),
        ("CRLF line ends", expected.replace(b"\n", b"\r\n"), [], "NOT PROVED"),
        ("CR line ends", expected.replace(b"\n", b"\r"), [], "NOT PROVED"),
        ("no final newline", expected[:-1], [], "NOT PROVED"),
        ("a trailing space on line 5", b"".join(lines[:4] + [lines[4][:-1] + b" \n"] + lines[5:]), [],
         "NOT PROVED"),
        ("line 600 with one digit changed", b"".join(lines[:599] + [lines[599][:-2] + (
            b"0" if lines[599][-2:-1] != b"0" else b"1") + b"\n"] + lines[600:]), [], "NOT PROVED"),
        ("the last line missing", b"".join(lines[:-1]), [], "NOT PROVED"),
        ("a line added", expected + lines[-1].replace(b"1239", b"1240"), [], "NOT PROVED"),
        ("a start of three coordinates", expected, ["--start", "-0.3,0.1,0.2"], "usage"),
        ("a start that is not a number", expected, ["--start", "-0.3,nan"], "usage"),
        ("an unknown option", expected, ["--colour", "red"], "usage"),
        ("--epsilon 0 with the %d-line run computed with epsilon 0" % epsilon_zero.count(b"\n"), epsilon_zero,
         ["--epsilon", "0"], "NOT PROVED"),
        ("--alpha -0.0001 with 50 lines computed with that alpha",
         transcription(alpha=-0.0001, limit=50), ["--alpha", "-0.0001"], "NOT PROVED"),
        ("--beta1 -0.5, ignored: the expected file", expected, ["--beta1", "-0.5"], "proved"),
        ("--beta1 0.5 (pow(0.5, t) exact) with the program's run", program("--beta1", "0.5"),
         ["--beta1", "0.5"], "proved"),
        ("--start 0,0.3 (cos 0 and sin 0 exact) with the program's run", program("--start", "0,0.3"),
         ["--start", "0,0.3"], "proved"),
    ]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for k, (what, data, options, verdict) in enumerate(rows):
            path = os.path.join(work, "row-%d.txt" % k)
            with open(path, "wb") as f:
                f.write(data)
            done = subprocess.run([sys.executable, os.path.join(HERE, "adam_reference.py"), "--prove-faithful",
                                   path] + options, capture_output=True, text=True)
            last = (done.stdout.strip().splitlines() or [""])[-1]
            got = ("usage" if done.returncode == 2 else "proved" if done.returncode == 0 and last.startswith("proved:")
                   else "NOT PROVED" if done.returncode == 1 and last.startswith("NOT PROVED") else "other")
            ok = got == verdict and "Traceback" not in done.stderr
            failures += not ok
            reason = done.stderr.strip().splitlines()[-1] if got == "usage" else last
            print("%-4s %-62s %-10s %s" % ("ok" if ok else "FAIL", what, got, reason[:110]))
            if not ok:
                sys.stdout.write(done.stdout[-2000:] + done.stderr[-2000:])
    print("%d of %d rows as expected" % (len(rows) - failures, len(rows)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
