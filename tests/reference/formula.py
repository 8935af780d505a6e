#!/usr/bin/env python3
"""An independent reading of the formula language of adamopt's typed
functions, written from the language's description (not from the C++):

  variables x, y; numbers as in C (3, 0.5, .5, 1e-3, 2.5E+2); constants pi
  and e; + - * / from the left; ^ (or **) from the right, binding tighter
  than a sign (-x^2 is -(x^2)); a power whose exponent is an integer
  literal k (digits only, at most 64) or its negation is ((u*u)*u)... and
  1/(that) for -k, u^0 = 1; any other power is pow; functions sin cos tan
  exp log sqrt abs sign tanh; each operation rounded on its own; a named
  constant stands for its value as a number would (one that is not an
  integer literal, so u^k with a constant k is pow).

--values TEST_FILE: the tables formulaValues and constantValues in the
    test file hold what this reading computes, bit for bit.
--gradients EXPLORE: for each formula below, the df/dx and df/dy that
    `EXPLORE --function F [--let CONSTANTS] --show-gradient` derives, read and evaluated
    here, agree with sympy's derivative of the formula (evaluated with
    mpmath at 50 digits) to a relative 1e-12 at every point tried.
"""
import math
import re
import subprocess
import sys

TOKEN = re.compile(r"\s*(?:(?P<number>(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)|(?P<name>[A-Za-z_]\w*)|(?P<op>\*\*|[-+*/^()]))")
FUNCTIONS = ["sin", "cos", "tan", "exp", "log", "sqrt", "abs", "sign", "tanh"]


def tokens(text):
    out, pos = [], 0
    text = text.rstrip()
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if not m:
            raise ValueError("cannot read %r at %d" % (text, pos))
        kind = m.lastgroup
        value = m.group(kind)
        # An exponent needs digits after it: "2e" is 2 then e.
        out.append((kind, value))
        pos = m.end()
    return out


class Reader:
    """Builds a tree of tuples: ("num", value, integer_literal), ("x",),
    ("y",), ("neg", a), (op, a, b) for + - * / ^, (function, a)."""

    def __init__(self, text, constants=None):
        self.t = tokens(text)
        self.i = 0
        self.constants = constants or {}

    def peek(self):
        return self.t[self.i] if self.i < len(self.t) else (None, None)

    def take(self):
        tok = self.peek()
        self.i += 1
        return tok

    def read(self):
        tree = self.expression()
        if self.i != len(self.t):
            raise ValueError("left over: %r" % (self.t[self.i:],))
        return tree

    def expression(self):
        left = self.term()
        while self.peek()[1] in ("+", "-"):
            op = self.take()[1]
            left = (op, left, self.term())
        return left

    def term(self):
        left = self.unary()
        while self.peek()[1] in ("*", "/"):
            op = self.take()[1]
            left = (op, left, self.unary())
        return left

    def unary(self):
        if self.peek()[1] == "-":
            self.take()
            return ("neg", self.unary())
        if self.peek()[1] == "+":
            self.take()
            return self.unary()
        base = self.primary()
        if self.peek()[1] in ("^", "**"):
            self.take()
            return ("^", base, self.unary())
        return base

    def primary(self):
        kind, value = self.take()
        if kind == "number":
            return ("num", float(value), re.fullmatch(r"\d+", value) is not None)
        if kind == "name":
            if value in ("x", "y"):
                return (value,)
            if value == "pi":
                return ("num", math.pi, False)
            if value == "e":
                return ("num", math.e, False)
            if value in self.constants:
                return ("num", self.constants[value], False)
            if value in FUNCTIONS:
                assert self.take()[1] == "("
                a = self.expression()
                assert self.take()[1] == ")"
                return (value, a)
        if value == "(":
            a = self.expression()
            assert self.take()[1] == ")"
            return a
        raise ValueError("unexpected %r" % (value,))


def integer_exponent(node):
    """k if node is an integer literal k <= 64 or its negation, else None."""
    sign = 1
    if node[0] == "neg":
        sign, node = -1, node[1]
    if node[0] == "num" and node[2] and node[1] <= 64:
        return sign * int(node[1])
    return None


def evaluate(node, x, y):
    kind = node[0]
    if kind == "num":
        return node[1]
    if kind == "x":
        return x
    if kind == "y":
        return y
    if kind == "neg":
        return -evaluate(node[1], x, y)
    if kind in ("+", "-", "*", "/"):
        a, b = evaluate(node[1], x, y), evaluate(node[2], x, y)
        if kind == "/":
            try:
                return a / b
            except ZeroDivisionError:  # IEEE: a signed infinity, or NaN for 0/0
                return math.nan if a == 0.0 or math.isnan(a) else math.copysign(math.inf, a) * math.copysign(1.0, b)
        return a + b if kind == "+" else (a - b if kind == "-" else a * b)
    if kind == "^":
        k = integer_exponent(node[2])
        u = evaluate(node[1], x, y)
        if k is not None:
            r = 1.0
            if k != 0:
                r = u
                for _ in range(abs(k) - 1):
                    r = r * u
            return 1.0 / r if k < 0 else r
        try:
            return math.pow(u, evaluate(node[2], x, y))
        except (OverflowError, ValueError):
            return math.nan
    u = evaluate(node[1], x, y)
    if kind == "sign":
        return u if math.isnan(u) else (1.0 if u > 0 else (-1.0 if u < 0 else 0.0))
    return {"sin": math.sin, "cos": math.cos, "tan": math.tan, "exp": math.exp, "log": math.log,
            "sqrt": math.sqrt, "abs": math.fabs, "tanh": math.tanh}[kind](u)


def symbolic(node, sympy):
    """The formula as a sympy expression (exact rationals for the numbers)."""
    kind = node[0]
    X, Y = sympy.symbols("x y", real=True)
    if kind == "num":
        if node[1] == math.pi:
            return sympy.pi
        if node[1] == math.e:
            return sympy.E
        return sympy.Rational(node[1])
    if kind == "x":
        return X
    if kind == "y":
        return Y
    if kind == "neg":
        return -symbolic(node[1], sympy)
    if kind in ("+", "-", "*", "/", "^"):
        a, b = symbolic(node[1], sympy), symbolic(node[2], sympy)
        return {"+": a + b, "-": a - b, "*": a * b, "/": a / b, "^": a ** b}[kind]
    a = symbolic(node[1], sympy)
    return {"sin": sympy.sin, "cos": sympy.cos, "tan": sympy.tan, "exp": sympy.exp, "log": sympy.log,
            "sqrt": sympy.sqrt, "abs": sympy.Abs, "sign": sympy.sign, "tanh": sympy.tanh}[kind](a)


def check_values(test_file):
    text = open(test_file, encoding="utf-8").read()
    table = text[text.index("const ValueCase formulaValues[] = {"):]
    table = table[:table.index("};")]
    rows = re.findall(r'\{"([^"]*)", ([^,]+), ([^,]+), ([^}]+)\}', table)
    assert rows, "no rows in formulaValues"
    bad = 0
    for formula, xs, ys, vs in rows:
        number = lambda s: math.nan if "quiet_NaN" in s else float(s)
        got = evaluate(Reader(formula).read(), number(xs), number(ys))
        if not (got == number(vs)):
            print("%s at (%s, %s): this reading gives %r, the table %s" % (formula, xs, ys, got, vs))
            bad += 1
    print("%d rows of formulaValues checked, %d differ" % (len(rows), bad))
    table = text[text.index("const ConstantCase constantValues[] = {"):]
    table = table[:table.index("};")]
    rows = re.findall(r'\{"([^"]*)", \{((?:\{"\w*", [^}]+\}(?:, )?)*)\}, ([^,]+), ([^,]+), ([^}]+)\}', table)
    assert rows, "no rows in constantValues"
    for formula, pairs, xs, ys, vs in rows:
        constants = {name: float(value) for name, value in re.findall(r'\{"(\w*)", ([^}]+)\}', pairs)}
        got = evaluate(Reader(formula, constants).read(), float(xs), float(ys))
        if not (got == float(vs)):
            print("%s with %s at (%s, %s): this reading gives %r, the table %s" % (formula, constants, xs, ys, got, vs))
            bad += 1
    print("%d rows of constantValues checked; %d rows differ in all" % (len(rows), bad))
    return 1 if bad else 0


# Formulas that exercise every rule of the derivation.
GRADIENT_FORMULAS = [
    "x^2 + y^2 - cos(18*x) - cos(18*y)",
    "x*y + x/y - y",
    "-x^3 + y^-2 + x^0",
    "x^y",
    "2^x * y^2.5",
    "sin(x*y) + cos(x) - tan(y)",
    "exp(x - y) + log(x*y) + sqrt(x + y)",
    "abs(x - 1) + tanh(y)*sign(y)",
    "(1 - x)^2 + 100*(y - x^2)^2",
    "(x^2 + y - 11)^2 + (x + y^2 - 7)^2",
    "x/(1 + y^2) - exp(-(x^2 + y^2))",
    "sqrt(x^2 + y^2 + 1)*pi - e/x",
    # With named constants (--let), each formula's constants after a "|".
    "x^2 + y^2 - d*(cos(2*pi*x/l) + cos(2*pi*y/l)) | d=0.1,l=1.5",
    "x^k + k*y^2 - k | k=2.5",
    "exp(a*x)*sin(b*y)/c + x^(-c) | a=-0.3,b=2,c=7",
]
POINTS = [(0.7, 0.4), (1.3, 1.9), (2.1, 0.55), (0.35, 1.2), (1.05, 0.8)]


def check_gradients(explore):
    import mpmath
    import sympy
    mpmath.mp.dps = 50
    X, Y = sympy.symbols("x y", real=True)
    worst = 0.0
    failed = 0
    for entry in GRADIENT_FORMULAS:
        formula, _, let = (part.strip() for part in entry.partition("|"))
        constants = {name: float(value) for name, value in (item.split("=") for item in let.split(",") if item)}
        shown = subprocess.run(explore + ["--function", formula, "--show-gradient"] + (["--let", let] if let else []),
                               capture_output=True, text=True, check=True).stdout
        derived = dict(line.split(" = ", 1) for line in shown.strip().split("\n"))
        exact = symbolic(Reader(formula, constants).read(), sympy)
        for variable, name in ((X, "df/dx"), (Y, "df/dy")):
            tree = Reader(derived[name], constants).read()
            # sign's derivative is 0 wherever it is evaluated here (away from 0).
            derivative = sympy.diff(exact, variable).replace(sympy.DiracDelta, lambda *args: sympy.Integer(0))
            truth = sympy.lambdify((X, Y), derivative, modules="mpmath")
            for x, y in POINTS:
                got = evaluate(tree, x, y)
                want = truth(mpmath.mpf(x), mpmath.mpf(y))
                if isinstance(want, mpmath.mpc):
                    want = want.real
                error = abs(mpmath.mpf(got) - want) / max(1, abs(want))
                worst = max(worst, float(error))
                if not error <= 1e-12:
                    print("%s: %s = %s at (%r, %r) gives %r, sympy %s" % (formula, name, derived[name], x, y, got,
                                                                          mpmath.nstr(want, 17)))
                    failed += 1
    print("%d formulas, %d points: the derived gradients agree with sympy's to %.2g (relative), %d differ"
          % (len(GRADIENT_FORMULAS), len(POINTS), worst, failed))
    return 1 if failed else 0


def main(argv):
    if len(argv) >= 3 and argv[1] == "--values":
        return check_values(argv[2])
    if len(argv) >= 3 and argv[1] == "--gradients":
        return check_gradients(argv[2:])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
