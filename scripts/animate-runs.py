#!/usr/bin/python3
"""Draws docs/python-animation.gif, animate() of three runs on one map:
gradient descent, momentum and Adam on Himmelblau's function from (0, 0),
α = 0.01, step by step (momentum ends in another of its four minima). The
frames then share one palette, the last frame's, so that each frame of the
GIF holds only what changed: a quarter of the bytes.

    .venv/bin/python scripts/animate-runs.py docs/python-animation.gif

Needs the installed package (docs/python.md, "Installing it"), matplotlib
and Pillow (Debian: python3-matplotlib, python3-pil)."""
import sys

import matplotlib

matplotlib.use("Agg")

import adamopt  # noqa: E402 (after the backend's choice)
from PIL import Image, ImageSequence  # noqa: E402

FPS = 12


def main(arguments):
    if len(arguments) != 1:
        print("usage: scripts/animate-runs.py OUTPUT.gif", file=sys.stderr)
        return 2
    runs = [adamopt.run(method, "himmelblau", start=(0.0, 0.0), alpha=0.01) for method in ("gd", "momentum", "adam")]
    movie = adamopt.animate(runs, frames=50)
    movie.save(arguments[0], writer=matplotlib.animation.PillowWriter(fps=FPS), dpi=60)
    with Image.open(arguments[0]) as gif:
        frames = [frame.convert("RGB") for frame in ImageSequence.Iterator(gif)]
    palette = frames[-1].quantize(colors=128, method=Image.Quantize.MEDIANCUT)
    shared = [frame.quantize(palette=palette, dither=Image.Dither.NONE) for frame in frames]
    shared[0].save(arguments[0], save_all=True, append_images=shared[1:], duration=1000 // FPS, loop=0)
    print(f"animate-runs.py: wrote {arguments[0]}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
