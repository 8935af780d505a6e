// The page's canvases drawn at the screen's pixel ratio: each keeps its
// size in CSS pixels (the one its drawing is laid out in) as logicalWidth
// and logicalHeight, holds ratio times as many pixels, and every drawing on
// it goes through a context scaled by the ratio, so that lines and text are
// sharp on a projector's or a laptop's dense screen and never stretched. A
// canvas without them (a figure's SvgCanvas) is drawn as it is.

// The ratio of the screen's pixels to CSS pixels, 1 to 3.
const screenRatio = () => Math.min(3, Math.max(1, window.devicePixelRatio || 1));

// Gives a canvas its pixels at the screen's ratio, its CSS width kept.
export function sharpen(canvas) {
  const [width, height] = [canvas.width, canvas.height];
  const ratio = screenRatio();
  Object.assign(canvas, { logicalWidth: width, logicalHeight: height, ratio });
  canvas.style.width = `${width}px`;
  if (ratio !== 1) {
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
  }
}

// A canvas's size in the units its drawing is laid out in.
export const sizeOf = (canvas) => [canvas.logicalWidth ?? canvas.width, canvas.logicalHeight ?? canvas.height];

// The canvas's 2-D context, scaled by its ratio.
export function context(canvas) {
  const c = canvas.getContext("2d");
  if (canvas.ratio) {
    c.setTransform(canvas.ratio, 0, 0, canvas.ratio, 0, 0);
  }
  return c;
}
