import assert from "node:assert/strict";
import { test } from "node:test";
import { ScrobbleTracker } from "../../../src/web/assets/files/js/scrobble.js";

// Feeds the playhead in steps and answers the position at which the play counted.
function countedAt(duration, positions, setDurationAt = null) {
  const t = new ScrobbleTracker();
  t.onTrackStarted("x", duration);
  for (const [i, pos] of positions.entries()) {
    if (i === setDurationAt) t.setDuration(600);
    if (t.checkSubmit("x", pos) === "x") return pos;
  }
  return null;
}

const steps = (from, to, step) => Array.from({ length: Math.round((to - from) / step) + 1 }, (_, i) => from + i * step);

test("a play counts after half the track or four minutes heard", () => {
  assert.equal(countedAt(600, steps(0, 300, 0.25)), 240);
  assert.equal(countedAt(180, steps(0, 100, 0.25)), 90);
});

test("seeks and steps backwards are not listening", () => {
  assert.equal(countedAt(180, [0, 30, 60, 89.5]), null);
  assert.equal(countedAt(180, steps(0, 200, 2.5)), null);
  // Played again after seeking back: it counts again.
  assert.equal(countedAt(100, [...steps(0, 30, 1), ...steps(10, 30, 1)]), 30);
});

test("nothing counts before a duration is known, and a play is reported once", () => {
  assert.equal(countedAt(0, steps(0, 100, 1)), null);
  assert.equal(countedAt(0, steps(0, 400, 1), 5), 245);
  const t = new ScrobbleTracker();
  t.onTrackStarted("x", 10);
  const answers = steps(0, 10, 1).map((p) => t.checkSubmit("x", p));
  assert.deepEqual(answers.filter(Boolean), ["x"]);
  assert.equal(t.checkSubmit("other", 3), null);
});
