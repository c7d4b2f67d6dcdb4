import assert from "node:assert/strict";
import { test } from "node:test";
import { pagesFor, windowFor } from "../../../src/web/assets/files/js/vlist.js";

test("the window holds the visible rows and their overscan", () => {
  assert.deepEqual(windowFor(0, 300, 30, 1000, 8), { start: 0, end: 18 });
  assert.deepEqual(windowFor(6000, 300, 30, 1000, 8), { start: 192, end: 218 });
  assert.deepEqual(windowFor(29950, 300, 30, 1000, 8), { start: 990, end: 1000 });
  assert.deepEqual(windowFor(0, 300, 30, 0, 8), { start: 0, end: 0 });
});

test("a window touches only the pages it shows", () => {
  assert.deepEqual(pagesFor(0, 0), []);
  assert.deepEqual(pagesFor(199, 201), [0, 1]);
  assert.deepEqual(pagesFor(192, 218), [0, 1]);
  const { start, end } = windowFor(5100 * 30, 300, 30, 20000, 8);
  assert.deepEqual(pagesFor(start, end), [25]);
});
