// The page's address: it follows what the page shows (the shown task's
// settings, not what is being typed), replaced as the replay or the view
// moves, a new history entry for each run, multi-start and sweep, and the
// same request asked again replaces its own entry. The permalink holds it
// too.
import { toQuery } from "./state.js";

// A request without what only moves within it (the replayed iteration and
// the view).
const request = (search) => {
  const query = new URLSearchParams(search);
  query.delete("iteration");
  query.delete("view");
  return query.toString();
};

export class Address {
  constructor(page) {
    this.page = page;
    this.timer = 0;
  }

  // The address of what the page shows, written into the permalink.
  link() {
    const { page } = this;
    page.state.view.centre = page.map.centre();
    const link = toQuery(page.state, page.catalogue);
    page.$("permalink").href = link;
    return link;
  }

  // The address brought up to date a moment after the last change.
  schedule() {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => history.replaceState(null, "", this.link()), 150);
  }

  // A task begun (run, multistart or sweep): its own history entry unless
  // push is false or it is the request already shown.
  remember(task, push) {
    this.page.state.task = task;
    clearTimeout(this.timer);
    const link = this.link();
    const again = request(link) === request(window.location.search);
    history[push && !again ? "pushState" : "replaceState"](null, "", link);
  }
}
