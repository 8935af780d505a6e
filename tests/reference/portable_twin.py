"""The Python twin of the portable maths (python/portable_maths.py) gives the
bits of adamopt::portable at every argument of tests/portable_arguments.h.

  portable_twin.py [EMULATOR] PORTABLE_HASHES COUNT

Runs `PORTABLE_HASHES list FUNCTION COUNT` for each function, recomputes
each result with the twin, and reports any argument where the bits differ
(every NaN counted as one); exit status 1 if any does.
"""
import math
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python"))
import portable_maths  # noqa: E402

FUNCTIONS = ("sin", "cos", "tan", "exp", "log", "pow", "tanh", "atan")


def double(bits):
    return struct.unpack("<d", struct.pack("<Q", int(bits, 16)))[0]


def bits_of(value):
    return 0x7FF8000000000000 if math.isnan(value) else struct.unpack("<Q", struct.pack("<d", value))[0]


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    command, count = argv[1:-1], argv[-1]
    differing = 0
    for name in FUNCTIONS:
        lines = subprocess.run(command + ["list", name, count], check=True, capture_output=True,
                               text=True).stdout.split("\n")
        function = getattr(portable_maths, name)
        checked = 0
        for line in lines:
            if not line:
                continue
            x, y, result = line.split()
            twin = function(double(x), double(y)) if name == "pow" else function(double(x))
            checked += 1
            if bits_of(twin) != int(result, 16):
                differing += 1
                if differing <= 20:
                    print("%s(%r, %r): C++ %r, Python %r" % (name, double(x), double(y), double(result), twin))
        print("%s: %d arguments, the twin's bits at every one" % (name, checked) if differing == 0
              else "%s: %d arguments checked" % (name, checked))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
