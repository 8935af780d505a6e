// torch's scheduler for a --schedule form (app/scheduleforms.h: torch's
// arguments in torch's order, α standing for CyclicLR's base_lr and
// OneCycleLR's max_lr, the arguments left out torch's defaults, a
// composite's parts in square brackets), as the page's PyTorch script builds
// and steps it. The form is one the module has run, so it is well made.

// A form's arguments: its text after the colon split at the commas outside
// brackets.
function argumentsOf(text) {
  const parts = [];
  let depth = 0;
  let word = "";
  for (const c of text) {
    depth += c === "[" ? 1 : c === "]" ? -1 : 0;
    if (c === "," && depth === 0) {
      parts.push(word);
      word = "";
    } else {
      word += c;
    }
  }
  return text === "" ? parts : [...parts, word];
}

// The Python expression of torch's scheduler for form on the optimiser
// named optimiser, the numbers written with number (an exact literal),
// alpha the run's; uses gathers what the script must define (Portable, a
// float whose powers are portable.pow's, as the page computes them).
function construction(form, alpha, number, uses) {
  const colon = form.indexOf(":");
  const kind = colon < 0 ? form : form.slice(0, colon);
  const a = colon < 0 ? [] : argumentsOf(form.slice(colon + 1));
  const real = (i, otherwise) => (i < a.length ? number(Number(a[i])) : otherwise);
  const whole = (i, otherwise) => (i < a.length ? String(Math.trunc(Number(a[i]))) : otherwise);
  const word = (i, otherwise) => `"${i < a.length ? a[i] : otherwise}"`;
  const portable = (text) => {
    uses.add("Portable");
    return `Portable(${text})`;
  };
  const parts = (list) => `[${list.map((p) => construction(p.slice(1, -1), alpha, number, uses)).join(", ")}]`;
  const S = "torch.optim.lr_scheduler";
  switch (kind) {
    case "step":
      return `${S}.StepLR(optimiser, step_size=${whole(0)}, gamma=${real(1)})`;
    case "exponential":
      return `${S}.ExponentialLR(optimiser, gamma=${real(0)})`;
    case "cosine":
      return `${S}.CosineAnnealingLR(optimiser, T_max=${whole(0)}, eta_min=${real(1, "0")})`;
    case "linear":
      return `${S}.LinearLR(optimiser, start_factor=${real(0)}, end_factor=${real(1)}, total_iters=${whole(2)})`;
    case "multistep":
      return `${S}.MultiStepLR(optimiser, milestones=[${a.slice(0, -1).map((m) => String(Math.trunc(Number(m)))).join(", ")}], gamma=${portable(real(a.length - 1))})`;
    case "constant":
      return `${S}.ConstantLR(optimiser, factor=${real(0)}, total_iters=${whole(1)})`;
    case "polynomial":
      return `${S}.PolynomialLR(optimiser, total_iters=${whole(0)}, power=${portable(real(1, "1.0"))})`;
    case "multiplicative":
      return `${S}.MultiplicativeLR(optimiser, lr_lambda=lambda epoch: ${real(0)})`;
    case "restarts":
      return `${S}.CosineAnnealingWarmRestarts(optimiser, T_0=${whole(0)}, T_mult=${whole(1, "1")}, eta_min=${real(2, "0.0")})`;
    case "cyclic": {
      const mode = a[3] ?? "triangular";
      // triangular2's 1 / 2^(cycle - 1) by the portable pow, as its own
      // scale function (torch's ** would raise where 2^(cycle - 1)
      // overflows, the page's gives 1/inf = 0).
      const scale = mode === "triangular2" ? `, scale_fn=lambda cycle: 1.0 / portable.pow(2.0, float(cycle - 1)), scale_mode="cycle"` : "";
      return `${S}.CyclicLR(optimiser, base_lr=${number(alpha)}, max_lr=${real(0)}, step_size_up=${whole(1)}, step_size_down=${whole(2, whole(1))}, mode="${mode}", gamma=${mode === "exp_range" ? portable(real(4, "1.0")) : "1.0"}${scale}, cycle_momentum=False)`;
    }
    case "onecycle":
      return `${S}.OneCycleLR(optimiser, max_lr=${number(alpha)}, total_steps=${whole(0)}, pct_start=${real(1, "0.3")}, anneal_strategy=${word(2, "cos")}, div_factor=${real(3, "25.0")}, final_div_factor=${real(4, "10000.0")}, cycle_momentum=False)`;
    case "plateau":
      return `${S}.ReduceLROnPlateau(optimiser, mode="min", factor=${real(0, "0.1")}, patience=${whole(1, "10")}, threshold=${real(2, "0.0001")}, threshold_mode=${word(3, "rel")}, cooldown=${whole(4, "0")}, min_lr=${real(5, "0.0")}, eps=${real(6, "1e-08")})`;
    case "sequential":
      return `${S}.SequentialLR(optimiser, ${parts(a.filter((_, i) => i % 2 === 0))}, milestones=[${a.filter((_, i) => i % 2 === 1).map((m) => String(Math.trunc(Number(m)))).join(", ")}])`;
    case "chained":
      return `${S}.ChainedScheduler(${parts(a)})`;
    default:
      return "";
  }
}

// For form (constant: null): { construction, step: the statement that
// steps it after optimiser.step() (ReduceLROnPlateau on the value at the new
// point, OneCycleLR only while its cycle lasts: afterwards the page's α
// stays as it is, where torch would raise), portable: the script's Portable
// class where it is used, or "" }.
export function torchScheduler(form, alpha, number) {
  if (form === "constant") {
    return null;
  }
  const uses = new Set();
  const built = construction(form, alpha, number, uses);
  const kind = form.split(":")[0];
  const step = kind === "plateau" ? "scheduler.step(f(*p.tolist()))"
    : kind === "onecycle" ? `if scheduler.last_epoch < ${String(Math.trunc(Number(argumentsOf(form.slice(9))[0])))} - 1:
        scheduler.step()`
    : "scheduler.step()";
  const portable = uses.has("Portable") ? `

class Portable(float):
    """A float whose powers are portable.pow's, as the page's schedule takes them."""

    def __pow__(self, y):
        return portable.pow(float(self), float(y))

    def __rpow__(self, x):
        return portable.pow(float(x), float(self))
` : "";
  return { construction: built, step, portable };
}
