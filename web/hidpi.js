// The page's canvases drawn at the screen's pixel ratio: each keeps its
// size in CSS pixels (the one its drawing is laid out in) as logicalWidth
// and logicalHeight, holds ratio times as many pixels, and every drawing on
// it goes through a context scaled by the ratio, so that lines and text are
// sharp on a projector's or a laptop's dense screen and never stretched. A
// canvas without them (a figure's SvgCanvas) is drawn as it is.

// The ratio of the screen's pixels to CSS pixels, 1 to 3.
const screenRatio = () => Math.min(3, Math.max(1, window.devicePixelRatio || 1));

// Gives a canvas its pixels at the screen's ratio, drawn at width × height
// CSS pixels (its own size unless given: on a phone, the width it is shown
// at, so that its text is its own size there and never shrunk).
export function sharpen(canvas, width = canvas.width, height = canvas.height) {
  const ratio = screenRatio();
  Object.assign(canvas, { logicalWidth: width, logicalHeight: height, ratio });
  canvas.style.width = `${width}px`;
  canvas.width = Math.round(width * ratio);
  canvas.height = Math.round(height * ratio);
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
