import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { Queue } from "../../../src/web/assets/files/js/queue.js";

const tracks = (n) => Array.from({ length: n }, (_, i) => ({ id: `t${i}` }));
const ids = (q) => q.items.map((t) => t.id);

function queue(n, index = 0, repeat = "off") {
  const q = new Queue();
  q.playNow(tracks(n), index);
  q.setRepeat(repeat);
  return q;
}

describe("Queue", () => {
  test("playNow clamps the start into the list", () => {
    for (const [start, want] of [[9, 2], [-3, 0], [1, 1]]) assert.equal(queue(3, start).index, want);
    assert.equal(queue(0, 0).current(), null);
  });

  test("next stops at the end unless repeating, and repeat one holds only automatic steps", () => {
    const q = queue(3, 2);
    assert.equal(q.next(), null);
    assert.equal(q.index, 2);
    q.setRepeat("all");
    assert.equal(q.next().id, "t0");
    q.setRepeat("one");
    assert.equal(q.peekNext().id, "t0");
    assert.equal(q.next().id, "t0");
    assert.equal(q.next({ manual: true }).id, "t1");
  });

  test("removing the current track makes the following one current, or none at the end", () => {
    const q = queue(4, 1);
    assert.equal(q.remove(1), true);
    assert.equal(q.current().id, "t2");
    const last = queue(3, 2);
    last.remove(2);
    assert.equal(last.index, -1);
    const before = queue(4, 2);
    assert.equal(before.remove(0), false);
    assert.equal(before.current().id, "t2");
  });

  test("move remaps the current position", () => {
    const q = queue(5, 2);
    q.move(0, 3);
    assert.deepEqual(ids(q), ["t1", "t2", "t3", "t0", "t4"]);
    assert.equal(q.index, 1);
    assert.equal(q.current().id, "t2");
  });

  test("shuffle starts at the current track and previous walks back the order played", () => {
    const q = queue(10, 5);
    q.setShuffle(true);
    assert.equal(q.order[0], 5);
    assert.deepEqual([...q.order].sort((a, b) => a - b), [...Array(10).keys()]);
    const second = q.next();
    assert.equal(second, q.items[q.order[1]]);
    assert.equal(q.prev().id, "t5");
  });

  test("tracks queued next while shuffling play right after the current one", () => {
    const q = queue(4, 1);
    q.setShuffle(true);
    q.playNext([{ id: "a" }, { id: "b" }]);
    assert.equal(q.next().id, "a");
    assert.equal(q.next().id, "b");
    assert.equal(new Set(q.order).size, 6);
  });

  test("toJSON keeps the window around the current track", () => {
    const json = queue(10, 7).toJSON(4);
    assert.deepEqual(json.items.map((t) => t.id), ["t5", "t6", "t7", "t8"]);
    assert.equal(json.index, 2);
  });

  test("fromJSON drops bad items and rebuilds a bad shuffle order from the current track", () => {
    const q = Queue.fromJSON({ items: [{ id: "a" }, { title: "no id" }, { id: "b" }, { id: "c" }], index: 2, shuffle: true, order: [0, 1], repeat: "sideways" });
    assert.deepEqual(ids(q), ["a", "b", "c"]);
    assert.equal(q.order[0], 2);
    assert.equal(q.order.length, 3);
    assert.equal(q.repeat, "off");
    assert.equal(Queue.fromJSON("junk").current(), null);
  });

  test("a round trip through JSON keeps the shuffle order", () => {
    const q = queue(6, 3);
    q.setShuffle(true);
    const back = Queue.fromJSON(JSON.parse(JSON.stringify(q.toJSON())));
    assert.deepEqual(back.order, q.order);
    assert.equal(back.index, 3);
  });
});
