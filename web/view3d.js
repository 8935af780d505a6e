// The landscape in three dimensions: f over the map's view as a surface of
// 40 × 40 cells, its height the map's colour scale (so that ±∞ and 1e308
// stay within the box: the height of f is where its colour is, 0 to 1),
// coloured as the map, each run's path on it in its colour and line style,
// turned by a drag (or the arrow keys) and saved as a PNG. Every value of f
// comes from the module; a cell whose corner is not a number is left out,
// and said.
import { palette } from "./background.js";
import { themeColour } from "./draw.js";
import { landscapeOptions } from "./logic.js";
import { save } from "./figure.js";

const CELLS = 40;

export class View3d {
  constructor(page) {
    Object.assign(this, { page, turn: -0.6, tilt: 0.9, grid: null, asked: 0 });
    const { $ } = page;
    const canvas = $("view3d");
    $("view3d-show").addEventListener("change", () => this.toggle($("view3d-show").checked));
    let drag = null;
    canvas.addEventListener("pointerdown", (event) => {
      drag = [event.clientX, event.clientY];
      canvas.setPointerCapture(event.pointerId);
    });
    canvas.addEventListener("pointermove", (event) => {
      if (drag) {
        this.rotate((event.clientX - drag[0]) / 120, (event.clientY - drag[1]) / 120);
        drag = [event.clientX, event.clientY];
      }
    });
    canvas.addEventListener("pointerup", () => {
      drag = null;
    });
    canvas.addEventListener("keydown", (event) => {
      const by = { ArrowLeft: [-0.1, 0], ArrowRight: [0.1, 0], ArrowUp: [0, -0.1], ArrowDown: [0, 0.1] }[event.key];
      if (by) {
        event.preventDefault();
        this.rotate(...by);
      }
    });
    $("view3d-png").addEventListener("click", () => canvas.toBlob((blob) => save("adamopt-3d.png", blob), "image/png"));
  }

  rotate(turn, tilt) {
    this.turn += turn;
    this.tilt = Math.min(1.5, Math.max(0.1, this.tilt + tilt));
    this.draw();
  }

  toggle(on) {
    this.page.$("view3d-box").hidden = !on;
    if (on) {
      this.refresh();
    }
  }

  // The grid of the map's view, asked of the module anew; then drawn.
  async refresh() {
    const { page } = this;
    if (page.$("view3d-box").hidden || !page.map.background) {
      return;
    }
    const asked = ++this.asked;
    const view = { ...page.map.view };
    const grid = await page.jobs.ask({ kind: "grid", options: landscapeOptions(page.mapControl.shown), view,
                                       columns: CELLS + 1, rows: CELLS + 1 }).catch(() => null);
    if (asked === this.asked && grid?.kind === "grid") {
      this.grid = { ...grid, scale: page.map.background.scale };
      this.draw();
    }
  }

  // The point (u, v, h) of the unit box (u, v across the view from 0 to 1,
  // h the height) on the canvas, and its depth.
  project(u, v, h, width, height) {
    const [x, y, z] = [u - 0.5, v - 0.5, h * 0.6 - 0.3];
    const [c, s] = [Math.cos(this.turn), Math.sin(this.turn)];
    const [rx, ry] = [c * x - s * y, s * x + c * y];
    const [ct, st] = [Math.cos(this.tilt), Math.sin(this.tilt)];
    const up = z * st + ry * ct;
    const depth = ry * st - z * ct;
    const size = Math.min(width, height) * 0.85;
    return [width / 2 + rx * size, height / 2 - up * size, depth];
  }

  draw() {
    const { grid, page } = this;
    if (page.$("view3d-box").hidden) {
      return;
    }
    const canvas = page.$("view3d");
    const c = canvas.getContext("2d");
    c.fillStyle = themeColour("--bg");
    c.fillRect(0, 0, canvas.width, canvas.height);
    if (!grid) {
      return;
    }
    const { width, height } = canvas;
    const n = CELLS + 1;
    const t = (col, row) => grid.scale.at(grid.values[row * n + col]); // row 0 at the top (y high)
    const cells = [];
    let left = 0;
    for (let row = 0; row < CELLS; row++) {
      for (let col = 0; col < CELLS; col++) {
        const hs = [t(col, row), t(col + 1, row), t(col + 1, row + 1), t(col, row + 1)];
        if (!hs.every((h) => h === h)) {
          left++;
          continue;
        }
        const corners = [[col, row], [col + 1, row], [col + 1, row + 1], [col, row + 1]]
          .map(([a, b], k) => this.project(a / CELLS, 1 - b / CELLS, Math.min(1, Math.max(0, hs[k])), width, height));
        cells.push({ corners, depth: corners.reduce((d, p) => d + p[2], 0), h: hs.reduce((a, b) => a + b, 0) / 4 });
      }
    }
    cells.sort((a, b) => b.depth - a.depth); // the farthest first
    for (const { corners, h } of cells) {
      const [r, g, b] = palette(Math.min(1, Math.max(0, h)));
      c.fillStyle = `rgb(${r},${g},${b})`;
      c.strokeStyle = "rgba(0,0,0,0.25)";
      c.beginPath();
      corners.forEach(([x, y], k) => (k === 0 ? c.moveTo(x, y) : c.lineTo(x, y)));
      c.closePath();
      c.fill();
      c.stroke();
    }
    this.paths(c, width, height);
    page.$("view3d-note").textContent = `f over the map's view as a surface, its height the map's colour scale (0 at the `
      + `bottom of the colour bar, 1 at its top); drag or use the arrow keys to turn it.${left ? ` ${left} of its ${CELLS * CELLS} `
      + "cells have a corner where f is not a number: left out." : ""}`;
  }

  // Each run's path on the surface, at most 2,000 of its points, those
  // outside the view or not finite left out.
  paths(c, width, height) {
    const { x0, x1, y0, y1 } = this.grid.view;
    for (const run of this.page.state.runs) {
      const count = run.count();
      const every = Math.max(1, Math.ceil(count / 2000));
      c.strokeStyle = run.colour;
      c.lineWidth = 2;
      c.setLineDash(run.dash ?? []);
      c.beginPath();
      let pen = false;
      for (let i = 0; i < count; i += i + every >= count && i !== count - 1 ? count - 1 - i : every) {
        const [u, v, h] = [(run.x(i) - x0) / (x1 - x0), (run.y(i) - y0) / (y1 - y0), this.grid.scale.at(run.f(i))];
        const inside = u >= 0 && u <= 1 && v >= 0 && v <= 1 && h === h;
        if (inside) {
          const [px, py] = this.project(u, v, Math.min(1, Math.max(0, h)) + 0.01, width, height);
          if (pen) {
            c.lineTo(px, py);
          } else {
            c.moveTo(px, py);
          }
        }
        pen = inside;
      }
      c.stroke();
      c.setLineDash([]);
    }
  }
}
