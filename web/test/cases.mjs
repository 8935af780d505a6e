// The cases that go over every method, read from the catalogue, so that a row added to the catalogue is in
// every such table with no change here: each method as it is, with each of
// its flags on alone, and varied: each of its parameters that varied names
// at that value, with its flags off and with each flag on that none of
// those excludes (and, where one does, every flag on beside the parameters
// that exclude none).
// Nothing here names a method.

// methodCases(json, varied): [{ method, options }] for every method of the
// catalogue's JSON (explore --list catalogue, the module's), options
// explore's ("--weight-decay", "0.5", "--amsgrad"); varied maps parameter
// names to values ({ "weight-decay": "0.5" }).
export function methodCases(json, varied) {
  const cases = [];
  for (const row of json.methods) {
    const method = row.name;
    const flags = row.parameters.filter((p) => p.flag).map((p) => p.name);
    cases.push({ method, options: [] });
    for (const flag of flags) {
      cases.push({ method, options: [`--${flag}`] });
    }
    const numbers = row.parameters.filter((p) => !p.flag && p.name in varied);
    const excluded = new Set(numbers.map((p) => p.excludes).filter(Boolean));
    const allowed = flags.filter((flag) => !excluded.has(flag));
    const given = (list, on) => [...list.flatMap((p) => [`--${p.name}`, varied[p.name]]), ...on.map((flag) => `--${flag}`)];
    if (numbers.length > 0 && flags.length > 0) {
      cases.push({ method, options: given(numbers, []) });
    }
    if (numbers.length > 0 || allowed.length > 1) {
      cases.push({ method, options: given(numbers, allowed) });
    }
    // Where a varied number excludes a flag: the flags on with the others.
    if (excluded.size > 0) {
      cases.push({ method, options: given(numbers.filter((p) => !p.excludes), flags) });
    }
  }
  return cases;
}

// The cases as the page's address takes them: "method=rmsprop&centered=1&momentum=0.5".
export function caseQuery({ method, options }) {
  const query = [`method=${method}`];
  for (let i = 0; i < options.length; i++) {
    const name = options[i].slice(2);
    const flag = i + 1 >= options.length || options[i + 1].startsWith("--");
    query.push(`${name}=${flag ? "1" : options[++i]}`);
  }
  return query.join("&");
}
