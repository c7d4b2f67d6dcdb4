// The keys of a media slider, as people expect them of a player: a few seconds or steps per arrow,
// more per page, the ends by Home and End.

/// Where a slider's key takes its value: `step` per arrow, `page` per Page Up or Down, Home and
/// End to the ends; undefined for a key the slider leaves alone. The browser's own steps are a
/// hundredth and a tenth of the range, over half a minute per arrow for an hour-long track.
export function sliderTarget(key, value, max, { step, page }) {
  const by = { ArrowRight: step, ArrowUp: step, ArrowLeft: -step, ArrowDown: -step, PageUp: page, PageDown: -page }[key];
  if (key === "Home") return 0;
  if (key === "End") return max;
  return by === undefined ? undefined : Math.min(max, Math.max(0, value + by));
}
