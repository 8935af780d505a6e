// How the page presents, all of it in the address: the lesson's step (its
// exercise's note, Previous and Next, the arrow keys), presenting (the map
// and plots across the screen, Escape leaves), the map's contour lines and
// the digits shown.
import { LESSONS } from "./exercises.js";
import { isLessonFile, lessonText, parseLesson } from "./lessons.js";
import { toQuery } from "./state.js";

export class Presenting {
  // open(search, push): shows an address as a link would.
  constructor(page, open) {
    Object.assign(this, { page, open });
    const { $ } = page;
    $("contours").addEventListener("change", () => {
      this.showContours($("contours").checked);
      page.scheduleUrl();
    });
    $("arrows").addEventListener("change", () => {
      this.showArrows($("arrows").checked);
      page.scheduleUrl();
    });
    $("digits").addEventListener("change", () => {
      this.showDigits($("digits").value === "" ? null : Number($("digits").value));
      page.scheduleUrl();
    });
    $("lesson-previous").addEventListener("click", () => this.stepBy(-1));
    $("lesson-next").addEventListener("click", () => this.stepBy(1));
    // The arrow keys step through a lesson, unless they are a field's, the
    // slider's or the map's own; Page Down and Page Up, which a presenter's
    // remote sends, step it from anywhere but a text field (and, when not
    // presenting, the slider, which takes them).
    document.addEventListener("keydown", (event) => {
      const typing = event.target.closest?.("textarea, select, input:not([type=range]):not([type=checkbox])");
      const own = typing || event.target.closest?.("input, [role=application]");
      const plain = !event.altKey && !event.ctrlKey && !event.metaKey && page.state.lesson !== null;
      const arrow = { ArrowLeft: -1, ArrowRight: 1 }[event.key];
      const clicker = { PageUp: -1, PageDown: 1 }[event.key];
      if (plain && arrow && !own) {
        event.preventDefault();
        this.stepBy(arrow);
      } else if (plain && clicker && !typing && (page.state.present || !own)) {
        event.preventDefault();
        this.stepBy(clicker);
      } else if (event.key === "Escape" && page.state.present) {
        this.showPresenting(false);
        page.scheduleUrl();
      }
    });
    // Lessons of one's own: a file opened, the tour saved as one, and an
    // author's draft that each view shown can be added to as a step.
    $("lesson-file").addEventListener("change", async () => {
      const file = $("lesson-file").files[0];
      if (file) {
        this.openLesson(file.name.replace(/[^\w.-]/g, "-"), await file.text());
      }
    });
    $("lesson-tour-file").addEventListener("click", () => this.download("tour.txt", lessonText(LESSONS.tour)));
    $("lesson-add").addEventListener("click", () => {
      const query = new URLSearchParams(toQuery({ ...page.state, lesson: null, present: false }, page.catalogue).slice(1));
      const draft = $("lesson-draft").value.trim() === "" ? "# My lesson\n" : `${$("lesson-draft").value.replace(/\n*$/, "")}\n`;
      const n = (draft.match(/^\?/gm) ?? []).length + 1;
      $("lesson-draft").value = `${draft}\n?${query}\nStep ${n}\nWhat to look at here.\n`;
    });
    $("lesson-draft-present").addEventListener("click", () => this.openLesson("draft", $("lesson-draft").value));
    $("lesson-draft-save").addEventListener("click", () => this.download("lesson.txt", $("lesson-draft").value));
    $("present").addEventListener("click", () => {
      this.showPresenting(!page.state.present);
      page.scheduleUrl();
    });
  }

  // A lesson read from text under name, opened at its first step; what
  // cannot be read is said beside the file's field.
  openLesson(name, text) {
    const lesson = parseLesson(text);
    this.page.$("lesson-file-note").textContent = lesson.error ? `The lesson cannot be read: ${lesson.error}.` : "";
    if (!lesson.error) {
      LESSONS[name] = lesson;
      this.goToStep(name, 1);
    }
  }

  download(name, text) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  // Resolves to whether the lesson name is known, once a lesson file beside
  // the page that it names (lessons/mine.txt) is read.
  async whenRead(name) {
    if (Object.hasOwn(LESSONS, name) || !isLessonFile(name)) {
      return Object.hasOwn(LESSONS, name);
    }
    const answer = await fetch(name).then((r) => (r.ok ? r.text() : null)).catch(() => null);
    const lesson = answer === null ? { error: "no such file beside the page" } : parseLesson(answer);
    if (lesson.error) {
      this.unread = { name, error: lesson.error };
      return false;
    }
    LESSONS[name] = lesson;
    return true;
  }

  // What an address asks for: lesson, presenting, contours and digits (the
  // map is drawn later unless draw). A lesson file not read yet is read,
  // and its step shown then.
  show({ lesson, present, contours, arrows, digits, refused }, draw = true) {
    this.showLesson(lesson);
    this.showRefused(lesson, refused);
    if (lesson && !Object.hasOwn(LESSONS, lesson.name) && isLessonFile(lesson.name)) {
      this.whenRead(lesson.name).then(() => {
        this.showLesson(lesson);
        this.showRefused(lesson, refused);
      });
    }
    this.showPresenting(present);
    this.showContours(contours, draw);
    this.showArrows(arrows, draw);
    this.showDigits(digits);
  }

  // What the address asked for and the page could not do, in words: a
  // compared run named wrongly (left out, the others run), a lesson or a
  // step that does not exist.
  showRefused(lesson, refused = []) {
    const { $ } = this.page;
    const said = refused.map(({ text, error }) => `compare=${text} is left out: ${error}.`);
    if (lesson && this.unread?.name === lesson.name) {
      said.push(`The lesson ${lesson.name} cannot be read: ${this.unread.error}.`);
    } else if (lesson && isLessonFile(lesson.name) && !Object.hasOwn(LESSONS, lesson.name)) {
      // Being read.
    } else if (lesson && !Object.hasOwn(LESSONS, lesson.name)) {
      said.push(`There is no lesson '${lesson.name}': the lessons are ${Object.keys(LESSONS).map((n) => `'${n}'`).join(", ")}.`);
    } else if (lesson && this.page.state.lesson === null) {
      const { steps, title } = LESSONS[lesson.name];
      said.push(`${title} has ${steps.length} steps, from 1: step ${lesson.step} is not one of them.`);
    }
    $("address-note").textContent = said.length ? `This address asks for what the page cannot show. ${said.join(" ")}` : "";
    $("address-note").hidden = said.length === 0;
  }

  // The map's contour lines, on or off (drawn at once unless the map is
  // about to be drawn anyway).
  showContours(on, draw = true) {
    const { page } = this;
    page.state.contours = on;
    page.$("contours").checked = on;
    page.map.contours = on;
    if (draw) {
      page.map.refresh(true);
    }
  }

  // The gradient's arrow field on the map, on or off, and what it means.
  showArrows(on, draw = true) {
    const { page } = this;
    page.state.arrows = on;
    page.$("arrows").checked = on;
    page.$("arrows-note").hidden = !on;
    page.map.arrows = on;
    if (draw) {
      page.map.refresh(true);
    }
  }

  // The digits the state, the update and the legend show (the lines, the
  // download and the script keep all).
  showDigits(digits) {
    const { page } = this;
    page.state.digits = digits;
    page.$("digits").value = digits === null ? "" : String(digits);
    if (page.replay.shown) {
      page.replay.showState(...page.replay.shown);
    }
    if (page.state.runs.length > 0) {
      page.views.showLegend();
    }
  }

  // The lesson's step: its exercise's note, where it is in the lesson, and
  // Previous and Next; none for an address without a lesson.
  showLesson(lesson) {
    const { page } = this;
    const { $ } = page;
    const steps = (Object.hasOwn(LESSONS, lesson?.name ?? "") ? LESSONS[lesson.name].steps : null) ?? [];
    const k = lesson?.step ?? 0;
    const exercise = k >= 1 && k <= steps.length ? steps[k - 1] : null;
    page.state.lesson = exercise ? { name: lesson.name, step: k } : null;
    $("address-note").hidden = true; // what an address asked wrongly, said until the page shows something else
    $("exercise-note").textContent = exercise?.look ?? "";
    $("lesson-bar").hidden = !exercise;
    if (exercise) {
      $("lesson-position").textContent = `${LESSONS[lesson.name].title}, step ${k} of ${steps.length}: ${exercise.title}`;
      $("lesson-previous").disabled = k === 1;
      $("lesson-next").disabled = k === steps.length;
    }
  }

  // Opens step k of a lesson as its link would, still presenting if so.
  goToStep(name, k, push = true) {
    const step = LESSONS[name].steps[k - 1];
    this.open(`?${step.query}&lesson=${encodeURIComponent(name)}&step=${k}${this.page.state.present ? "&present=1" : ""}`, push);
  }

  stepBy(delta) {
    const { lesson } = this.page.state;
    if (lesson !== null && lesson.step + delta >= 1 && lesson.step + delta <= LESSONS[lesson.name].steps.length) {
      this.goToStep(lesson.name, lesson.step + delta);
    }
  }

  // Presenting: the map and the plots fill the screen, with large text, the
  // lesson's note below.
  showPresenting(on) {
    const { $ } = this.page;
    this.page.state.present = on;
    document.body.classList.toggle("presenting", on);
    $("present").textContent = on ? "Leave presenting" : "Present";
    $("present").setAttribute("aria-pressed", String(on));
  }
}
