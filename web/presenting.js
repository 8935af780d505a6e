// How the page presents, all of it in the address: the lesson's step (its
// exercise's note, Previous and Next, the arrow keys), presenting (the map
// and plots across the screen, Escape leaves), the map's contour lines and
// the digits shown.
import { EXERCISES, LESSONS } from "./exercises.js";

export class Presenting {
  // open(search, push): shows an address as a link would.
  constructor(page, open) {
    Object.assign(this, { page, open });
    const { $ } = page;
    $("contours").addEventListener("change", () => {
      this.showContours($("contours").checked);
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
    $("present").addEventListener("click", () => {
      this.showPresenting(!page.state.present);
      page.scheduleUrl();
    });
  }

  // What an address asks for: lesson, presenting, contours and digits (the
  // map is drawn later unless draw).
  show({ lesson, present, contours, digits, refused }, draw = true) {
    this.showLesson(lesson);
    this.showRefused(lesson, refused);
    this.showPresenting(present);
    this.showContours(contours, draw);
    this.showDigits(digits);
  }

  // What the address asked for and the page could not do, in words: a
  // compared run named wrongly (left out, the others run), a lesson or a
  // step that does not exist.
  showRefused(lesson, refused = []) {
    const { $ } = this.page;
    const said = refused.map(({ text, error }) => `compare=${text} is left out: ${error}.`);
    if (lesson && !Object.hasOwn(LESSONS, lesson.name)) {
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
    const steps = LESSONS[lesson?.name]?.steps ?? [];
    const k = lesson?.step ?? 0;
    const exercise = k >= 1 && k <= steps.length ? EXERCISES.find((e) => e.id === steps[k - 1]) : null;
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
    const exercise = EXERCISES.find((e) => e.id === LESSONS[name].steps[k - 1]);
    this.open(`?${exercise.query}&lesson=${name}&step=${k}${this.page.state.present ? "&present=1" : ""}`, push);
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
