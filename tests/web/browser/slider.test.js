import assert from "node:assert/strict";
import { test } from "node:test";
import { sliderTarget } from "../../../src/web/assets/files/js/slider.js";

test("a slider's keys step by their own amounts within its ends, and leave other keys alone", () => {
  const steps = { step: 5, page: 30 };
  const cases = [
    ["ArrowRight", 100, 105],
    ["ArrowUp", 100, 105],
    ["ArrowLeft", 100, 95],
    ["ArrowDown", 2, 0],
    ["PageUp", 100, 130],
    ["PageUp", 3590, 3600],
    ["PageDown", 100, 70],
    ["Home", 100, 0],
    ["End", 100, 3600],
    ["Enter", 100, undefined],
    ["a", 100, undefined],
  ];
  for (const [key, from, want] of cases) assert.equal(sliderTarget(key, from, 3600, steps), want, `${key} from ${from}`);
});
