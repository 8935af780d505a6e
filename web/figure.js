// Figures for slides: the map and each plot as a PNG (its canvases as drawn,
// the legend below) or as an SVG. The SVG is the same picture drawn again
// through SvgCanvas, a canvas whose context writes SVG elements instead of
// pixels: lines, marks, axes and text stay vector; what is a raster by
// nature (the landscape's colours, the dots of a long path) is embedded as
// an image.

const escape = (text) => String(text).replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", "\"": "&quot;" })[c]);
const number = (v) => (Number.isFinite(v) ? Number(v.toFixed(2)) : 0);
const ANCHOR = { left: "start", start: "start", center: "middle", right: "end", end: "end" };
const BASELINE = { top: "hanging", hanging: "hanging", middle: "middle", bottom: "text-after-edge" };

// [a b c d e f] · [x y 1]
const apply = ([a, b, c, d, e, f], x, y) => [a * x + c * y + e, b * x + d * y + f];
const times = ([a, b, c, d, e, f], [g, h, i, j, k, l]) => [a * g + c * h, b * g + d * h, a * i + c * j, b * i + d * j,
  a * k + c * l + e, b * k + d * l + f];

// A raster (a canvas, an offscreen canvas, an image's data) as a PNG data address.
function dataUrl(source) {
  if (typeof source.toDataURL === "function") {
    return source.toDataURL("image/png");
  }
  const canvas = document.createElement("canvas");
  canvas.width = source.width;
  canvas.height = source.height;
  if (source instanceof ImageData) {
    canvas.getContext("2d").putImageData(source, 0, 0);
  } else {
    canvas.getContext("2d").drawImage(source, 0, 0);
  }
  return canvas.toDataURL("image/png");
}

let measuring = null; // a context for measureText, made with the first figure

// The part of CanvasRenderingContext2D that the page's drawings use, writing
// SVG elements in device pixels.
class SvgContext {
  constructor(canvas) {
    Object.assign(this, { canvas, elements: [], clips: [], path: "", stack: [], sources: new Map() });
    Object.assign(this, { fillStyle: "#000", strokeStyle: "#000", lineWidth: 1, font: "10px sans-serif", textAlign: "start",
                          textBaseline: "alphabetic", lineJoin: "miter", globalAlpha: 1, imageSmoothingEnabled: true,
                          dash: [], matrix: [1, 0, 0, 1, 0, 0], clipId: null });
  }

  save() {
    const { fillStyle, strokeStyle, lineWidth, font, textAlign, textBaseline, lineJoin, globalAlpha, dash, matrix, clipId } = this;
    this.stack.push({ fillStyle, strokeStyle, lineWidth, font, textAlign, textBaseline, lineJoin, globalAlpha, dash, matrix, clipId });
  }

  restore() {
    Object.assign(this, this.stack.pop() ?? {});
  }

  translate(x, y) {
    this.matrix = times(this.matrix, [1, 0, 0, 1, x, y]);
  }

  rotate(angle) {
    this.matrix = times(this.matrix, [Math.cos(angle), Math.sin(angle), -Math.sin(angle), Math.cos(angle), 0, 0]);
  }

  setLineDash(dash) {
    this.dash = [...dash];
  }

  beginPath() {
    this.path = "";
  }

  moveTo(x, y) {
    const [px, py] = apply(this.matrix, x, y);
    this.path += `M${number(px)} ${number(py)}`;
  }

  lineTo(x, y) {
    const [px, py] = apply(this.matrix, x, y);
    this.path += `L${number(px)} ${number(py)}`;
  }

  closePath() {
    this.path += "Z";
  }

  rect(x, y, w, h) {
    this.moveTo(x, y);
    this.lineTo(x + w, y);
    this.lineTo(x + w, y + h);
    this.lineTo(x, y + h);
    this.closePath();
  }

  // An arc as short chords: 64 a turn.
  arc(x, y, r, from, to) {
    const steps = Math.max(8, Math.ceil((Math.abs(to - from) / (2 * Math.PI)) * 64));
    for (let i = 0; i <= steps; i++) {
      const angle = from + ((to - from) * i) / steps;
      (i === 0 && this.path === "" ? this.moveTo : this.lineTo).call(this, x + r * Math.cos(angle), y + r * Math.sin(angle));
    }
  }

  // The attributes every element shares: its clip and its opacity.
  common() {
    return `${this.clipId ? ` clip-path="url(#${this.clipId})"` : ""}${this.globalAlpha < 1 ? ` opacity="${this.globalAlpha}"` : ""}`;
  }

  stroke() {
    if (this.path) {
      const dash = this.dash.length ? ` stroke-dasharray="${this.dash.join(" ")}"` : "";
      this.elements.push(`<path d="${this.path}" fill="none" stroke="${escape(this.strokeStyle)}" stroke-width="${this.lineWidth}"`
                         + ` stroke-linejoin="${this.lineJoin}"${dash}${this.common()}/>`);
    }
  }

  fill() {
    if (this.path) {
      this.elements.push(`<path d="${this.path}" fill="${escape(this.fillStyle)}"${this.common()}/>`);
    }
  }

  // A rectangle filled or stroked (paint), the path being built kept.
  paintRect(x, y, w, h, paint) {
    const saved = this.path;
    this.beginPath();
    this.rect(x, y, w, h);
    this[paint]();
    this.path = saved;
  }

  fillRect(x, y, w, h) {
    this.paintRect(x, y, w, h, "fill");
  }

  strokeRect(x, y, w, h) {
    this.paintRect(x, y, w, h, "stroke");
  }

  // Clearing is the overlay's fresh start: a figure holds one drawing, so
  // clearing the whole canvas forgets what was written before.
  clearRect(x, y, w, h) {
    if (x <= 0 && y <= 0 && x + w >= this.canvas.width && y + h >= this.canvas.height) {
      this.elements = [];
      this.sources = new Map();
    }
  }

  // The current path clips what follows, until restore().
  clip() {
    const id = `${this.canvas.prefix}clip${this.clips.length}`;
    this.clips.push(`<clipPath id="${id}"><path d="${this.path}"/></clipPath>`);
    this.clipId = id;
  }

  // Text measured as the browser would draw it in this font, so that the
  // figure's labels are laid out as the page's are.
  measureText(text) {
    measuring ??= new OffscreenCanvas(1, 1).getContext("2d");
    measuring.font = this.font;
    return measuring.measureText(text);
  }

  fillText(text, x, y) {
    const [a, b, c, d, e, f] = this.matrix;
    const size = /(\d+(?:\.\d+)?)px/.exec(this.font)?.[1] ?? "10";
    const family = this.font.replace(/^.*?px\s*/, "") || "sans-serif";
    const place = a === 1 && b === 0 && c === 0 && d === 1 ? `x="${number(x + e)}" y="${number(y + f)}"`
      : `x="${number(x)}" y="${number(y)}" transform="matrix(${[a, b, c, d, e, f].map(number).join(" ")})"`;
    const baseline = BASELINE[this.textBaseline] ? ` dominant-baseline="${BASELINE[this.textBaseline]}"` : "";
    this.elements.push(`<text ${place} font-size="${size}" font-family="${escape(family)}" fill="${escape(this.fillStyle)}"`
                       + ` text-anchor="${ANCHOR[this.textAlign] ?? "start"}"${baseline}${this.common()}>${escape(text)}</text>`);
  }

  // An image drawn again (a layer of dots redrawn as it grows) replaces its
  // earlier copy, so the figure holds each raster once.
  drawImage(source, x, y, w = source.width, h = source.height) {
    const [px, py] = apply(this.matrix, x, y);
    const key = this.sources;
    const smooth = this.imageSmoothingEnabled ? "" : " style=\"image-rendering:pixelated\"";
    const element = `<image href="${dataUrl(source)}" x="${number(px)}" y="${number(py)}" width="${number(w)}" height="${number(h)}"`
      + ` preserveAspectRatio="none"${smooth}${this.common()}/>`;
    const before = key.get(source);
    if (before !== undefined) {
      this.elements[before] = "";
    }
    key.set(source, this.elements.length);
    this.elements.push(element);
  }

  putImageData(image, x, y) {
    this.drawImage(image, x, y);
  }
}
// A canvas whose drawings become SVG: hand it to a drawing function in
// place of the page's canvas, then read svg().
export class SvgCanvas {
  // prefix: the start of its clip paths' ids, unique in the figure.
  constructor(width, height, prefix = "") {
    Object.assign(this, { width, height, clientWidth: width, prefix });
    this.context = new SvgContext(this);
  }

  getContext() {
    return this.context;
  }

  setAttribute() {}

  // The drawing's elements (without the svg element around them).
  body() {
    return this.context.clips.join("") + this.context.elements.join("");
  }
}

// The legend's lines, each item wrapped to the figure's width (at about
// 7 pixels a character of 13-pixel text), its swatch on its first line.
const LINE = 18;
function legendLines(legend, width) {
  const room = Math.max(20, Math.floor((width - 30) / 7));
  return legend.flatMap(({ colour, dash, text }) => {
    const lines = [];
    let line = "";
    for (const word of text.split(" ")) {
      if (line && line.length + 1 + word.length > room) {
        lines.push(line);
        line = word;
      } else {
        line = line ? `${line} ${word}` : word;
      }
    }
    lines.push(line);
    return lines.map((words, i) => ({ colour: i === 0 ? colour : null, dash, text: words }));
  });
}

// A figure as an SVG document: the drawings (SvgCanvas, laid one over the
// other) on the background colour, the legend ({ colour, text }: colour
// null for a line of words alone) below.
export function svgFigure(drawings, legend, background) {
  const { width, height } = drawings[0];
  const lines = legendLines(legend, width);
  const total = height + lines.length * LINE + (lines.length ? 8 : 0);
  const rows = lines.map(({ colour, dash = [], text }, i) => {
    const y = height + 4 + (i + 1) * LINE;
    const dashes = dash.length ? ` stroke-dasharray="${dash.join(" ")}"` : "";
    const swatch = colour ? `<line x1="4" y1="${y - 5}" x2="24" y2="${y - 5}" stroke="${escape(colour)}" stroke-width="3"${dashes}/>` : "";
    return `${swatch}<text x="28" y="${y}" font-size="13" font-family="sans-serif" fill="currentColor">${escape(text)}</text>`;
  });
  return `<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${total}"`
    + ` viewBox="0 0 ${width} ${total}" color="${escape(background.fg)}"><rect width="${width}" height="${total}" fill="${escape(background.bg)}"/>`
    + `${drawings.map((d) => d.body()).join("")}${rows.join("")}</svg>\n`;
}

// A figure as a PNG: the canvases as drawn, one over the other, the legend below.
export function pngFigure(canvases, legend, background) {
  // The canvases' sizes in CSS pixels (each may hold more, see hidpi.js).
  const [width, height] = [canvases[0].logicalWidth ?? canvases[0].width, canvases[0].logicalHeight ?? canvases[0].height];
  const lines = legendLines(legend, width);
  const figure = document.createElement("canvas");
  figure.width = width;
  figure.height = height + lines.length * LINE + (lines.length ? 8 : 0);
  const c = figure.getContext("2d");
  c.fillStyle = background.bg;
  c.fillRect(0, 0, figure.width, figure.height);
  canvases.forEach((canvas) => c.drawImage(canvas, 0, 0, width, height));
  c.font = "13px sans-serif";
  lines.forEach(({ colour, dash = [], text }, i) => {
    const y = height + 4 + (i + 1) * LINE;
    if (colour) {
      // The run's line as drawn: its colour and its dashes.
      c.strokeStyle = colour;
      c.lineWidth = 3;
      c.setLineDash(dash);
      c.beginPath();
      c.moveTo(4, y - 5);
      c.lineTo(24, y - 5);
      c.stroke();
      c.setLineDash([]);
    }
    c.fillStyle = background.fg;
    c.fillText(text, 28, y);
  });
  return new Promise((resolve) => figure.toBlob(resolve, "image/png"));
}

// A figure for a slide: the SVG drawn onto a canvas scale times the
// figure's size (2 or 3), so that lines and text are sharp on a projector
// at that resolution; as a PNG.
export async function scaledPng(svg, scale) {
  const url = URL.createObjectURL(new Blob([svg], { type: "image/svg+xml" }));
  try {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.naturalWidth * scale;
    canvas.height = image.naturalHeight * scale;
    canvas.getContext("2d").drawImage(image, 0, 0, canvas.width, canvas.height);
    return await new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
  } finally {
    URL.revokeObjectURL(url);
  }
}

// Saves a file: a link to it, clicked.
export function save(name, blob) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}
