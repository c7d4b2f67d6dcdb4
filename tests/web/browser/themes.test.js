import assert from "node:assert/strict";
import { test } from "node:test";
import { accentFor, apca, resolve, SCHEMES } from "../../../src/web/assets/files/js/themes.js";

test("old scheme names resolve to the current ones", () => {
  for (const [name, want] of [["paper", "chalk"], ["tokyo", "carbon"], ["steel", "steel"], ["", "monolith"], ["nope", "monolith"]]) {
    assert.equal(resolve(name), want);
  }
});

test("APCA contrast of black and white", () => {
  assert.ok(Math.abs(apca("#000000", "#ffffff") - 106.04) < 0.1);
  assert.ok(Math.abs(apca("#ffffff", "#000000") + 107.88) < 0.1);
  assert.equal(apca("#777777", "#777777"), 0);
});

test("a custom accent is lightened on dark schemes until it reads, and kept where it already does", () => {
  const dark = accentFor("monolith", "#333333");
  assert.notEqual(dark.accent, "#333333");
  assert.ok(Math.abs(apca(dark.accent, "#090909")) >= 50);
  assert.equal(accentFor("chalk", "#333333").accent, "#333333");
  assert.deepEqual(accentFor("carbon", null), { accent: "#ff8234", onAccent: "#0a0a0a" });
  for (const s of SCHEMES) assert.match(accentFor(s.key, "#ff00aa").accent, /^#[0-9a-f]{6}$/);
});
