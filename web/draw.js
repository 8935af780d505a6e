// Drawing on canvases by hand: the map of f with paths over it, and the
// convergence plot. Only pictures: the numbers come from the WebAssembly
// module.

export const RANGE = 1.1; // the map shows [-RANGE, RANGE]^2
const LOW = -2;
const HIGH = 4.5; // the colour bar's range, as in the gnuplot pictures
const STOPS = ["#440154", "#3b528b", "#21908d", "#5dc963", "#fde725"];
const MARGIN = { left: 44, right: 70, top: 12, bottom: 36 };

const f = (x, y) => x * x + y * y - Math.cos(18 * x) - Math.cos(18 * y);

function rgb(hex) {
  return [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
}

// The palette's colour for a value of f, linear between the stops.
function colour(value) {
  const t = Math.min(1, Math.max(0, (value - LOW) / (HIGH - LOW))) * (STOPS.length - 1);
  const i = Math.min(STOPS.length - 2, Math.floor(t));
  const [a, b] = [rgb(STOPS[i]), rgb(STOPS[i + 1])];
  return a.map((c, k) => Math.round(c + (b[k] - c) * (t - i)));
}

// The map: f as colours, axes, a colour bar and the global minimum.
export class MapView {
  constructor(canvas) {
    this.canvas = canvas;
    this.size = canvas.height - MARGIN.top - MARGIN.bottom;
    this.background = this.render();
  }

  // Canvas pixel of a point (x, y), and back.
  toPixel(x, y) {
    const scale = this.size / (2 * RANGE);
    return [MARGIN.left + (x + RANGE) * scale, MARGIN.top + (RANGE - y) * scale];
  }

  toPoint(px, py) {
    const scale = (2 * RANGE) / this.size;
    return [(px - MARGIN.left) * scale - RANGE, RANGE - (py - MARGIN.top) * scale];
  }

  contains(px, py) {
    const [x, y] = this.toPoint(px, py);
    return Math.abs(x) <= RANGE && Math.abs(y) <= RANGE;
  }

  render() {
    const context = this.canvas.getContext("2d");
    context.fillStyle = "#fff";
    context.fillRect(0, 0, this.canvas.width, this.canvas.height);
    const image = context.createImageData(this.size, this.size);
    for (let row = 0; row < this.size; row++) {
      for (let column = 0; column < this.size; column++) {
        const [x, y] = this.toPoint(MARGIN.left + column + 0.5, MARGIN.top + row + 0.5);
        const [r, g, b] = colour(f(x, y));
        const k = 4 * (row * this.size + column);
        image.data.set([r, g, b, 255], k);
      }
    }
    context.putImageData(image, MARGIN.left, MARGIN.top);

    context.fillStyle = "#222";
    context.font = "12px sans-serif";
    context.textAlign = "center";
    for (const tick of [-1, -0.5, 0, 0.5, 1]) {
      const [px, py] = this.toPixel(tick, tick);
      context.fillText(String(tick), px, MARGIN.top + this.size + 16);
      context.textAlign = "right";
      context.fillText(String(tick), MARGIN.left - 6, py + 4);
      context.textAlign = "center";
    }
    context.fillText("x", MARGIN.left + this.size / 2, MARGIN.top + this.size + 32);
    context.fillText("y", 10, MARGIN.top + this.size / 2);

    // The colour bar, its ticks, and its label beside them.
    const barX = MARGIN.left + this.size + 14;
    for (let row = 0; row < this.size; row++) {
      const [r, g, b] = colour(HIGH - ((HIGH - LOW) * row) / this.size);
      context.fillStyle = `rgb(${r},${g},${b})`;
      context.fillRect(barX, MARGIN.top + row, 14, 1);
    }
    context.fillStyle = "#222";
    context.textAlign = "left";
    for (const tick of [-2, -1, 0, 1, 2, 3, 4]) {
      const py = MARGIN.top + ((HIGH - tick) / (HIGH - LOW)) * this.size;
      context.fillText(String(tick), barX + 18, py + 4);
    }
    context.save();
    context.translate(barX + 50, MARGIN.top + this.size / 2);
    context.rotate(-Math.PI / 2);
    context.textAlign = "center";
    context.fillText("f(x, y)", 0, 0);
    context.restore();
    return context.getImageData(0, 0, this.canvas.width, this.canvas.height);
  }

  // The map with paths ([x0, y0, f0, x1, y1, f1, ...] each) and a start.
  draw(paths, start) {
    const context = this.canvas.getContext("2d");
    context.putImageData(this.background, 0, 0);
    context.save();
    context.beginPath();
    context.rect(MARGIN.left, MARGIN.top, this.size, this.size);
    context.clip();
    this.marker(0, 0, "#00c8ff", "cross");
    for (const path of paths) {
      context.strokeStyle = "#ff2a2a";
      context.lineWidth = paths.length > 1 ? 1 : 2;
      context.beginPath();
      for (let i = 0; i < path.length; i += 3) {
        const [px, py] = this.toPixel(path[i], path[i + 1]);
        i === 0 ? context.moveTo(px, py) : context.lineTo(px, py);
      }
      context.stroke();
      const radius = paths.length > 1 ? 2.5 : 4;
      this.marker(path[0], path[1], "#ffffff", "circle", radius);
      const n = path.length - 3;
      this.marker(path[n], path[n + 1], path[n + 2] < -1.99 ? "#00c8ff" : "#ff2a2a", "dot", radius);
    }
    if (start) {
      this.marker(start[0], start[1], "#ffffff", "circle");
    }
    context.restore();
  }

  marker(x, y, style, shape, radius = 4) {
    const context = this.canvas.getContext("2d");
    const [px, py] = this.toPixel(x, y);
    context.strokeStyle = style;
    context.fillStyle = style;
    context.lineWidth = 2;
    context.beginPath();
    if (shape === "cross") {
      context.moveTo(px - 7, py - 7);
      context.lineTo(px + 7, py + 7);
      context.moveTo(px + 7, py - 7);
      context.lineTo(px - 7, py + 7);
      context.stroke();
    } else if (shape === "circle") {
      context.lineWidth = radius > 3 ? 2 : 1;
      context.arc(px, py, radius, 0, 2 * Math.PI);
      context.stroke();
    } else {
      context.arc(px, py, radius, 0, 2 * Math.PI);
      context.fill();
    }
  }
}

// The objective value against the iteration, from a path.
export function drawConvergence(canvas, path) {
  const context = canvas.getContext("2d");
  const left = 60;
  const bottom = 30;
  const width = canvas.width - left - 10;
  const height = canvas.height - bottom - 10;
  context.fillStyle = "#fff";
  context.fillRect(0, 0, canvas.width, canvas.height);
  const values = [];
  for (let i = 5; i < path.length; i += 3) {
    values.push(path[i]);
  }
  if (values.length === 0) {
    return;
  }
  const finite = values.filter(Number.isFinite);
  const low = Math.min(...finite);
  const high = Math.max(...finite);
  const span = high > low ? high - low : 1;
  context.strokeStyle = "#999";
  context.strokeRect(left, 10, width, height);
  context.fillStyle = "#222";
  context.font = "12px sans-serif";
  context.textAlign = "right";
  context.fillText(high.toPrecision(4), left - 4, 18);
  context.fillText(low.toPrecision(4), left - 4, 10 + height);
  context.textAlign = "center";
  context.fillText(`iteration (1 to ${values.length})`, left + width / 2, canvas.height - 8);
  context.strokeStyle = "#1f77b4";
  context.lineWidth = 2;
  context.beginPath();
  values.forEach((value, i) => {
    const px = left + (values.length > 1 ? (i / (values.length - 1)) * width : 0);
    const py = 10 + ((high - value) / span) * height;
    i === 0 ? context.moveTo(px, py) : context.lineTo(px, py);
  });
  context.stroke();
}
