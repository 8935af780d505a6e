#!/usr/bin/env python3
"""glibc's srand/rand, transcribed from its documented algorithm.

rand() is random() with the default 128-byte state: an additive feedback
generator r[i] = r[i - 3] + r[i - 31] (mod 2^32) over 31 words, whose output
is the sum shifted right by one bit. srand(seed) fills the words with
r[0] = seed (1 if seed is 0) and r[i] = 16807 * r[i - 1] mod 2147483647,
computed with Schrage's method on 32-bit signed words as glibc does, and then
discards the first 310 outputs.

  glibc_rand.py SEED...   compares the first 1000 draws after srand(SEED)
                          with the host's rand (through ctypes) for each
                          seed; exits 77 (skipped) when the host's C library
                          is not glibc
"""
import sys


def _int32(value):
    value &= 0xFFFFFFFF
    return value - 0x100000000 if value & 0x80000000 else value


class GlibcRand:
    DEGREE = 31
    SEPARATION = 3

    def __init__(self, seed):
        seed &= 0xFFFFFFFF
        if seed == 0:
            seed = 1
        word = _int32(seed)
        state = [word]
        for _ in range(1, self.DEGREE):
            # C division truncates toward zero, also for a negative word.
            hi = int(word / 127773) if word < 0 else word // 127773
            lo = word - hi * 127773
            word = 16807 * lo - 2836 * hi
            if word < 0:
                word += 2147483647
            state.append(_int32(word))
        self.state = state
        self.front = self.SEPARATION
        self.rear = 0
        for _ in range(10 * self.DEGREE):
            self.rand()

    def rand(self):
        state = self.state
        value = (state[self.front] + state[self.rear]) & 0xFFFFFFFF
        state[self.front] = _int32(value)
        self.front = (self.front + 1) % self.DEGREE
        self.rear = (self.rear + 1) % self.DEGREE
        return value >> 1


def main(seeds):
    import ctypes
    import ctypes.util
    libc = ctypes.CDLL(ctypes.util.find_library("c"))
    try:
        libc.gnu_get_libc_version.restype = ctypes.c_char_p
        glibc = libc.gnu_get_libc_version().decode()
    except AttributeError:
        print("the host's C library is not glibc; nothing to compare")
        return 77
    libc.rand.restype = ctypes.c_int
    libc.srand.argtypes = [ctypes.c_uint]
    for seed in seeds:
        libc.srand(seed)
        ours = GlibcRand(seed)
        for draw in range(1000):
            host, mine = libc.rand(), ours.rand()
            if host != mine:
                print("seed %d, draw %d: glibc %s gives %d, the transcription %d"
                      % (seed, draw, glibc, host, mine))
                return 1
        print("seed %d: the first 1000 draws match glibc %s" % (seed, glibc))
    return 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    sys.exit(main([int(s) for s in sys.argv[1:]]))
