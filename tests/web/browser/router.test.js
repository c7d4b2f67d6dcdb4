import assert from "node:assert/strict";
import { test } from "node:test";
import { href, parse, query } from "../../../src/web/assets/files/js/router.js";

test("hashes parse into routes", () => {
  const cases = [
    ["#/album/a%2Fb", { name: "album", params: { id: "a/b" } }],
    ["#/album/a/b", { name: "album", params: { id: "a/b" } }],
    ["#/browse?f=label%3AX&f=genre%3AY", { name: "browse", params: { f: ["label:X", "genre:Y"] } }],
    ["#/tracks?f=x", { name: "tracks", params: { f: ["x"] } }],
    ["#/search?q=%E0%A4%A", { name: "search", params: { q: "%E0%A4%A" } }],
    ["#/search?q=a&q=b&flag", { name: "search", params: { q: "b", flag: "" } }],
    ["", { name: "browse", params: { f: [], sort: "added", desc: "1" } }],
    ["#/nowhere?x=1", { name: "browse", params: { f: [], sort: "added", desc: "1" } }],
  ];
  for (const [hash, want] of cases) assert.deepEqual(parse(hash), want, hash);
});

test("href and query leave out empty values and round-trip any text", () => {
  assert.equal(href("browse", { sort: "added", desc: "" }), "#/browse?sort=added");
  assert.equal(href("facet", { kind: "labels", mode: undefined }), "#/facet/labels");
  assert.equal(query({ offset: 0, q: null }), "?offset=0");
  assert.equal(query({}), "");
  const params = { f: ["label:a&b#c+d?é"], sort: "catno" };
  assert.deepEqual(parse(href("browse", params)).params, params);
  assert.deepEqual(parse(href("album", { id: "x/y?z" })).params, { id: "x/y?z" });
});
