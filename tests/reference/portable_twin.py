"""The Python twin of the portable maths (python/portable_maths.py) gives the
bits of adamopt::portable at every argument of tests/portable_arguments.h.

  portable_twin.py [--hashes FILE | --write FILE] [EMULATOR] PORTABLE_HASHES COUNT

Runs `PORTABLE_HASHES list FUNCTION COUNT` for each function, recomputes
each result with the twin, and reports any argument where the bits differ
(every NaN counted as one); exit status 1 if any does. The twin's results
are hashed as `PORTABLE_HASHES COUNT` hashes the C++ ones (FNV-1a over each
result's eight bytes, a line per function): with --hashes FILE must hold
those lines (tests/data/portable_hashes.txt, which every build compares its
own hashes with), and --write writes them to FILE.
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


def fnv1a(hash_, bits):
    for i in range(8):
        hash_ = ((hash_ ^ ((bits >> (8 * i)) & 0xFF)) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return hash_


def main(argv):
    option, hashes_file = (argv[1], argv[2]) if len(argv) > 2 and argv[1] in ("--hashes", "--write") else (None, None)
    if option:
        argv = argv[:1] + argv[3:]
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    command, count = argv[1:-1], argv[-1]
    differing = 0
    hashes = []
    for name in FUNCTIONS:
        lines = subprocess.run(command + ["list", name, count], check=True, capture_output=True,
                               text=True).stdout.split("\n")
        function = getattr(portable_maths, name)
        checked = 0
        hash_ = 0xCBF29CE484222325
        for line in lines:
            if not line:
                continue
            x, y, result = line.split()
            twin = function(double(x), double(y)) if name == "pow" else function(double(x))
            checked += 1
            bits = bits_of(twin)
            hash_ = fnv1a(hash_, bits)
            if bits != int(result, 16):
                differing += 1
                if differing <= 20:
                    print("%s(%r, %r): C++ %r, Python %r" % (name, double(x), double(y), double(result), twin))
        print("%s: %d arguments, the twin's bits at every one" % (name, checked) if differing == 0
              else "%s: %d arguments checked" % (name, checked))
        hashes.append("%s %d %016x\n" % (name, checked, hash_))
    if option == "--write":
        with open(hashes_file, "w", encoding="ascii") as f:
            f.writelines(hashes)
    elif option == "--hashes":
        with open(hashes_file, encoding="ascii") as f:
            held = f.read()
        if held != "".join(hashes):
            print("%s does not hold the twin's hashes; they are:\n%s" % (hashes_file, "".join(hashes)), end="")
            return 1
        print("%s holds the twin's hashes" % hashes_file)
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
