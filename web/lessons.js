// Lessons as small text files, so that a teacher writes their own: a title
// line, then each step as its address (a line starting with "?"), its title
// on the next line and its note on the lines after, up to the next step.
// Lines starting with "#" after the title are comments. The tour is the
// first example (lessonText(LESSONS.tour) writes it):
//
//   # A tour
//   ?alpha=0.2&run=1
//   Cross a ridge
//   With α = 0.2 Adam ends at x ≈ 0, one basin nearer the origin…
//
// A lesson file is opened from a link (lesson=NAME.txt, a file beside the
// page) or from the reader's disk; it holds addresses and words only.

// The lesson a text holds, { title, steps: [{ query, title, look }] }, or
// { error } saying on which line it cannot be read.
export function parseLesson(text) {
  const lines = text.replace(/\r\n?/g, "\n").split("\n");
  let title = null;
  const steps = [];
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i].trim();
    if (line.startsWith("#")) {
      title ??= steps.length === 0 ? line.replace(/^#+\s*/, "") : title;
    } else if (line.startsWith("?")) {
      const name = (lines[i + 1] ?? "").trim();
      if (name === "" || name.startsWith("?") || name.startsWith("#")) {
        return { error: `line ${i + 2}: a step's address is followed by its title` };
      }
      steps.push({ query: line.slice(1), title: name, look: "" });
      i++;
    } else if (line !== "") {
      if (steps.length === 0) {
        return { error: `line ${i + 1}: the first step starts with its address, a line beginning with "?"` };
      }
      const step = steps.at(-1);
      step.look = step.look ? `${step.look} ${line}` : line;
    }
  }
  if (steps.length === 0) {
    return { error: "no step: each step starts with its address, a line beginning with \"?\"" };
  }
  return { title: title || "A lesson", steps };
}

// A lesson as its text file.
export function lessonText({ title, steps }) {
  return `# ${title}\n${steps.map((s) => `\n?${s.query}\n${s.title}\n${s.look}\n`).join("")}`;
}

// A lesson file's name as an address may give it: a file beside the page,
// "lessons/mine.txt" (no scheme, no host, no way up).
export const isLessonFile = (name) => /^[\w-]+(\/[\w-]+)*\.txt$/.test(name);
