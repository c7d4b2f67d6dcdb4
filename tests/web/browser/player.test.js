import assert from "node:assert/strict";
import { test } from "node:test";
import { classifyStreamError, convertKey, rgGain, streamUrl } from "../../../src/web/assets/files/js/player.js";

const rg = (track_gain, track_peak, album_gain, album_peak) => ({ rg: { track_gain, track_peak, album_gain, album_peak } });

test("ReplayGain is a linear factor limited by the peak", () => {
  const near = (a, b) => assert.ok(Math.abs(a - b) < 1e-3, `${a} ≈ ${b}`);
  near(rgGain(rg(null, null, -6, 0.9), "album"), 0.501);
  near(rgGain(rg(6, 0.8, null, null), "track"), 1.25);
  near(rgGain(rg(-3, null, null, null), "album"), 0.708);
  assert.equal(rgGain(rg(null, null, null, null), "album"), 1);
  assert.equal(rgGain(rg(-6, 1, -6, 1), "off"), 1);
  assert.equal(rgGain({}, "track"), 1);
});

test("stream addresses carry the suffix and ask for conversion only when told", () => {
  assert.equal(streamUrl({ id: "a b/c", suffix: "flac" }, true), "/stream/a%20b%2Fc?suffix=flac&transcode=1");
  assert.equal(streamUrl({ id: "x", suffix: null }), "/stream/x");
  assert.equal(convertKey({ id: "1", suffix: "AIF" }), "aiff");
  assert.equal(convertKey({ id: "1", suffix: "m4a" }), "1");
});

test("a failed stream is classified by the probe and the media error", () => {
  const cases = [
    [{ status: 401 }, "auth"],
    [{ status: 503 }, "signin"],
    [{ status: 404, mediaErrorCode: 3 }, "skip"],
    [{ status: 206, mediaErrorCode: 3 }, "convert"],
    [{ status: 200, mediaErrorCode: 4, converted: true }, "skip"],
    [{ status: 206, mediaErrorCode: 2, pos: 40 }, "retry"],
    [{ status: 206, mediaErrorCode: 2, pos: 40, retried: true }, "halt"],
    [{ status: 206, mediaErrorCode: 2, pos: 0 }, "halt"],
    [{ status: 206, mediaErrorCode: 3, wasAway: true }, "retry"],
    [{ status: 206, mediaErrorCode: 3, wasAway: true, retried: true }, "halt"],
    [{ status: 504, mediaErrorCode: 2, pos: 10 }, "halt"],
    [{ status: 0, mediaErrorCode: 2, pos: 10 }, "halt"],
  ];
  for (const [input, want] of cases) assert.equal(classifyStreamError(input), want, JSON.stringify(input));
});
