// The current run as a self-contained Python script for PyTorch: float64, the
// start and every parameter as exact hex floats, the landscape's value and
// gradient in Python by the same formulas as the C++ classes (same operands,
// same grouping), the torch.optim optimiser with the run's parameters, the
// same stopping rule and the same progress lines.
import { torchScheduler } from "./schedulers.js";

// A double as a C or Python hex float, exactly.
export function hexFloat(x) {
  if (x === 0) {
    return Object.is(x, -0) ? "-0x0p+0" : "0x0p+0";
  }
  // The two 32-bit halves, rather than one BigInt: a page's first BigInt
  // operations cost it tens of milliseconds.
  const view = new DataView(new ArrayBuffer(8));
  view.setFloat64(0, x);
  const high = view.getUint32(0);
  const sign = high >>> 31 ? "-" : "";
  const exponent = (high >>> 20) & 0x7ff;
  const mantissa = (high & 0xfffff).toString(16).padStart(5, "0") + view.getUint32(4).toString(16).padStart(8, "0");
  return exponent === 0 ? `${sign}0x0.${mantissa}p-1022` : `${sign}0x1.${mantissa}p${exponent - 1023}`;
}

// Each landscape's f and gradient, as the C++ problem writes them.
const PROBLEMS = {
  rastrigin: `def f(a, b):
    return ((a * a + b * b) - portable.cos(18.0 * a)) - portable.cos(18.0 * b)


def gradient(a, b):
    return [(a + a) + portable.sin(18.0 * a) * 18.0, (b + b) + portable.sin(18.0 * b) * 18.0]`,
  elliptic: `def f(a, b):
    return (0.1 * (a * a)) + (2.0 * (b * b))


def gradient(a, b):
    return [0.2 * a, 4.0 * b]`,
  rosenbrock: `def f(a, b):
    p, q = 1.0 - a, b - (a * a)
    return (p * p) + (100.0 * (q * q))


def gradient(a, b):
    p, q = 1.0 - a, b - (a * a)
    return [((-2.0) * p) - ((400.0 * a) * q), 200.0 * q]`,
  himmelblau: `def f(a, b):
    p, q = ((a * a) + b) - 11.0, (a + (b * b)) - 7.0
    return (p * p) + (q * q)


def gradient(a, b):
    p, q = ((a * a) + b) - 11.0, (a + (b * b)) - 7.0
    return [((4.0 * a) * p) + (2.0 * q), (2.0 * p) + ((4.0 * b) * q)]`,
  beale: `def terms(a, b):
    b2 = b * b
    b3 = b2 * b
    return b2, b3, (1.5 - a) + (a * b), (2.25 - a) + (a * b2), (2.625 - a) + (a * b3)


def f(a, b):
    _, _, u1, u2, u3 = terms(a, b)
    return ((u1 * u1) + (u2 * u2)) + (u3 * u3)


def gradient(a, b):
    b2, b3, u1, u2, u3 = terms(a, b)
    return [(((2.0 * u1) * (b - 1.0)) + ((2.0 * u2) * (b2 - 1.0))) + ((2.0 * u3) * (b3 - 1.0)),
            (((2.0 * u1) * a) + ((2.0 * u2) * ((2.0 * a) * b))) + ((2.0 * u3) * ((3.0 * a) * b2))]`,
};

// adamopt's portable maths (python/portable_maths.py, whose text is
// twin), as a module named portable inside the script: the functions the
// page's runs compute with, the same bits in Python.
export function portableModule(twin) {
  if (twin.includes("\'\'\'")) {
    throw new Error("the portable maths' text cannot be embedded in a raw string");
  }
  return `# adamopt's portable maths (python/portable_maths.py): sin, cos, tan, exp, log,
# pow, tanh and atan from + - * / alone, the same bits as the page's.
import types  # noqa: E402

portable = types.ModuleType("portable_maths")
exec(r\'\'\'${twin}\'\'\', portable.__dict__)`;
}

// A typed function's f and gradient, as the module writes them from its
// tree (python: the two bodies), after helpers that give C's results where
// Python raises (a division by zero, a root of a negative number); its
// functions and powers are the portable maths' (portableModule), as the
// page's.
export function typedFunction(python) {
  return `def div(a, b):
    if b == 0.0:
        return math.nan if a == 0.0 or a != a else math.copysign(math.inf, a) * math.copysign(1.0, b)
    return a / b


sin, cos, tan, exp, log, tanh = portable.sin, portable.cos, portable.tan, portable.exp, portable.log, portable.tanh
power = portable.pow


def sqrt(a):
    return math.nan if a < 0.0 else math.sqrt(a)


def sign(a):
    return a if a != a else 1.0 if a > 0.0 else -1.0 if a < 0.0 else 0.0


def f(x, y):
${python[0]}

def gradient(x, y):
${python[1]}`;
}

// The maths functions that a typed function calls (a power that is not a
// product is pow), as "sin, pow", or "": √, abs and sign are exact
// everywhere, the others come from the portable maths.
export function mathsLibraryCalls(python) {
  const names = new Set([...python.join("\n").matchAll(/\b(sin|cos|tan|exp|log|tanh|power)\(/g)].map((m) => m[1]));
  return [...names].map((n) => (n === "power" ? "pow" : n)).join(", ");
}

const number = (x) => `float.fromhex("${hexFloat(x)}")`;

// The optimiser's construction and the name its lines carry, from the
// method's row of the catalogue (row: the page's view of it, catalogue.js):
// torch's class and each keyword with the parameter or pair it gives, in
// torch's order; a flag is True or False. A method with no counterpart in
// PyTorch is an error that says so.
function optimiser(method, row, s) {
  if (!row?.torch?.optimiser) {
    throw new Error(`the catalogue gives ${row ? row.label : `the method '${method}'`} no PyTorch counterpart, so the page writes no script for it`);
  }
  const value = (name) => (row.flags.includes(name) ? (s[name] ? "True" : "False") : number(s[name]));
  const given = row.torch.arguments.map(({ keyword, parameters }) =>
    `${keyword}=${parameters.length === 1 ? value(parameters[0]) : `(${parameters.map(value).join(", ")})`}`);
  // torch.optim's own classes step coordinate by coordinate with foreach off.
  const foreach = row.torch.step ? [] : ["foreach=False"];
  return [row.line, `${row.torch.optimiser}([p], ${[...given, ...foreach].join(", ")})`];
}

// The noise's transcription (python/noise.py, whose text is noise), as a
// module named noise inside the script, on the portable maths' twin.
function noiseModule(noise) {
  if (noise.includes("\'\'\'")) {
    throw new Error("the noise's text cannot be embedded in a raw string");
  }
  return `# adamopt's normal numbers (python/noise.py): the page's noise, the same bits.
sys.modules["portable_maths"] = portable
noise = types.ModuleType("noise")
exec(r\'\'\'${noise}\'\'\', noise.__dict__)`;
}

// run: { method, problem, start: [x, y], settings: the values the run used
// (alpha, beta1, beta2, epsilon, momentum, nesterov, decay, tolerance,
// limit), noise (σ), seed and schedule }, and for a typed function (problem
// "function") its text and python (the module's two bodies); texts:
// { twin: python/portable_maths.py's text, noise: python/noise.py's };
// methods: the catalogue's methods (catalogue.js). Throws an Error, in
// words, for a method that methods does not give a PyTorch counterpart.
export function pytorchScript(run, texts, methods) {
  const { method, problem, start, settings } = run;
  const noisy = run.noise > 0;
  const scheduler = torchScheduler(run.schedule ?? "constant", settings.alpha, number);
  const where = problem === "function" ? `f(x, y) = ${run.function.replace(/\s+/g, " ")}` : `the ${problem} landscape`;
  const row = methods[method];
  const [name, construction] = optimiser(method, row, settings);
  const given = [...Object.entries(settings)
    .filter(([k, v]) => typeof v === "number" ? !Number.isNaN(v) : row.torch.stated.includes(k))
    .map(([k, v]) => `${k} = ${v}`), ...(noisy ? [`noise = ${run.noise}`, `seed = ${run.seed}`] : []),
    ...(scheduler ? [`schedule = ${run.schedule}`] : [])]
    .join(", ");
  return `#!/usr/bin/env python3
# ${name} on ${where} from (${start[0]}, ${start[1]}),
# as the adamopt explorer page ran it: ${given}.
# The same run by PyTorch's optimiser in float64, printing the page's progress
# lines on standard output and the outcome on standard error.
import math
import os
import sys

# PyTorch 1.13's AVX2 kernels fuse the multiply and the add of some updates
# into one rounding; its default kernels round each operation on its own, as
# adamopt does. The choice is read when torch is imported, so it comes first.
os.environ["ATEN_CPU_CAPABILITY"] = "default"

import torch  # noqa: E402

torch.set_num_threads(1)

${portableModule(texts.twin)}
${noisy ? `
${noiseModule(texts.noise)}
` : ""}

# The landscape, with the C++ class's operands and grouping.
${problem === "function" ? typedFunction(run.python) : PROBLEMS[problem]}${row.torch.step ? `


# The method's step in torch's operations (torch.optim has no class for it).
${row.torch.step}` : ""}


def rms(g):
    """The root mean square of the gradient, summed left to right."""
    s = 0.0
    for v in g:
        s = s + v * v
    return math.sqrt(s / len(g))


def shown(v):
    """v as C's printf writes it with %20.10g: a NaN with its sign, as -nan or nan."""
    if v != v:
        return "%20s" % ("-nan" if math.copysign(1.0, v) < 0.0 else "nan")
    return "%20.10g" % v


TOLERANCE = ${number(settings.tolerance)}  # ${settings.tolerance}
LIMIT = ${settings.limit}${noisy ? `
SIGMA = ${number(run.noise)}  # ${run.noise}: each step's gradient is the true one plus SIGMA * z
SEED = ${run.seed}` : ""}
p = torch.tensor([${number(start[0])}, ${number(start[1])}], dtype=torch.float64)
optimiser = ${construction}
${scheduler ? `# The step size's schedule, torch's own scheduler stepped after each step.
# Its cosine is the portable one, as the page's: torch's scheduler module
# sees a math module whose cos is portable.cos.
schedule_maths = types.ModuleType("math")
schedule_maths.__dict__.update(math.__dict__)
schedule_maths.cos = portable.cos
torch.optim.lr_scheduler.math = schedule_maths${scheduler.portable}
scheduler = ${scheduler.construction}
` : ""}iteration = 0
reason = "iteration limit"
while True:
    g = gradient(*p.tolist())${noisy ? `
    g = [g[i] + (SIGMA * noise.normal(SEED, iteration + 1, i)) for i in range(len(g))]` : ""}
    p.grad = torch.tensor(g, dtype=torch.float64)
    optimiser.step()${scheduler ? `
    ${scheduler.step}` : ""}
    iteration += 1
    x = ${row.gradientAt ? "optimiser.reported()  # the run's point, where p holds the gradient's" : "p.tolist()"}
    value = f(*x)
    print("${name}. ITER=%4d VALUE=%s" % (iteration, shown(value)))
    r = rms(gradient(*x))
    if r < TOLERANCE and value == value:
        reason = "converged"
        break
    if math.isnan(r) or value != value:
        reason = "not a number"
        break
    if iteration == LIMIT:
        break
sys.stderr.write("stop reason: %s\\nfinal point: %.17g, %.17g\\n" % (reason, x[0], x[1]))
`;
}
