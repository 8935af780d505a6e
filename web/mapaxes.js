// The map's axes: the ticks and names of x and y beside it, and the colour
// bar with its ticks in values of f. Every label inside the canvas and none
// over another (see scales.js for how the ticks are chosen).
import { palette } from "./background.js";
import { sizeOf } from "./hidpi.js";
import { less, linearAxis } from "./scales.js";
import { MARGIN, fitFont, themeColour } from "./draw.js";

// The axes' ticks and names. Labels that would not fit beside the map
// (a view a millionth wide at 3.4e12, say) are offsets from a base that
// the axis' name gives.
export function drawAxes(map, context) {
  context.fillStyle = themeColour("--fg");
  context.font = "12px sans-serif";
  const { x0, x1, y0, y1 } = map.view;
  const name = (letter, base) => (base === 0 ? letter : less(letter, base, 17));
  const across = linearAxis(x0, x1, map.size, { charWidth: 7 });
  // The y labels in the largest font (12 px down to 9) and with the most
  // characters (6 down to 2, offsets from a base beyond) that fit left of
  // the map; the axis' name "y" at their foot, or, written from a base,
  // on the bottom line beside x's.
  let up = null;
  let font = 12;
  for (let room = 6; room >= 2 && up === null; room--) {
    const axis = linearAxis(y0, y1, map.size, { along: false, room });
    for (font = 12; font >= 9; font--) {
      context.font = `${font}px sans-serif`;
      if (Math.max(0, ...axis.labels.map((l) => context.measureText(l).width)) <= MARGIN.left - 5) {
        up = axis;
        break;
      }
    }
  }
  up ??= { ...linearAxis(y0, y1, map.size, { along: false, room: 2 }), labels: [] };
  context.textAlign = "right";
  up.ticks.forEach((tick, i) => {
    context.fillText(up.labels[i] ?? "", MARGIN.left - 4, Math.max(MARGIN.top + 4, map.toPixel(0, tick)[1] + 4));
  });
  context.font = "12px sans-serif";
  const yName = name("y", up.base);
  // The x labels centred on their ticks, none past the map's right edge
  // (the colour bar's labels are there) nor over the "y" at the line's
  // start; one that would touch the label before it is left out (a narrow
  // map, on a phone).
  context.textAlign = "left";
  const start = up.base === 0 ? context.measureText(yName).width + 4 : 0;
  let next = -Infinity; // where the next label may start
  across.ticks.forEach((tick, i) => {
    const width = context.measureText(across.labels[i]).width;
    const at = Math.min(map.size + MARGIN.left, map.toPixel(tick, 0)[0]);
    const left = Math.max(start, Math.min(MARGIN.left + map.size - width, at - width / 2));
    if (left >= next) {
      context.fillText(across.labels[i], left, MARGIN.top + map.size + 16);
      next = left + width + 6;
    }
  });
  const bottom = MARGIN.top + map.size + 32;
  const xName = name("x", across.base);
  context.font = "12px sans-serif";
  if (up.base === 0) {
    // "y" at the foot of its labels, on the x labels' line, left of them.
    context.textAlign = "left";
    context.fillText(yName, 0.5, MARGIN.top + map.size + 16);
    context.textAlign = "center";
    fitFont(context, xName, map.size, 12);
    context.fillText(xName, MARGIN.left + map.size / 2, bottom);
  } else {
    // Both names on the bottom line: y's from the left edge, x's to the
    // map's right edge, each in a font that leaves them apart.
    const room = (MARGIN.left + map.size) / 2 - 6;
    context.textAlign = "left";
    fitFont(context, yName, room, 12);
    context.fillText(yName, 2, bottom);
    context.textAlign = "right";
    fitFont(context, xName, room, 12);
    context.fillText(xName, MARGIN.left + map.size, bottom);
  }
  context.font = "12px sans-serif";
  if (!map.background) {
    return;
  }
  // The colour bar, with its ticks in values of f (offsets from a base
  // that the caption gives, where the values would not fit).
  const { scale } = map.background;
  const barX = MARGIN.left + map.size + 12;
  for (let row = 0; row < map.size; row++) {
    const [r, g, b] = palette(1 - row / map.size);
    context.fillStyle = `rgb(${r},${g},${b})`;
    context.fillRect(barX, MARGIN.top + row, 12, 1);
  }
  context.fillStyle = themeColour("--fg");
  context.textAlign = "left";
  const shown = scale.ticks.map((tick, i) => [tick, scale.labels[i]]).filter(([tick]) => scale.at(tick) >= 0 && scale.at(tick) <= 1);
  const room = sizeOf(map.canvas)[0] - barX - 16;
  fitFont(context, shown.map(([, l]) => l).reduce((a, l) => (l.length > a.length ? l : a), ""), room, 12);
  // From the bottom up, a label that would touch the one below is left out.
  let free = Infinity;
  for (const [tick, label] of shown) {
    const at = Math.min(MARGIN.top + map.size + 4, Math.max(MARGIN.top + 4, MARGIN.top + (1 - scale.at(tick)) * map.size + 4));
    if (at <= free - 12) {
      context.fillText(label, barX + 15, at);
      free = at;
    }
  }
  context.font = "12px sans-serif";
}
