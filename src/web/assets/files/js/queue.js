// The play queue. Tracks are kept by reference so the player can compare them by
// identity. While shuffling, `order` is the play order, starting at the track that
// was current when shuffle went on, so that previous walks back what was played.

export const REPEATS = ["off", "all", "one"];

function shuffled(positions) {
  const a = positions.slice();
  for (let i = a.length - 1; i > 0; i--) {
    const j = Math.floor(Math.random() * (i + 1));
    [a[i], a[j]] = [a[j], a[i]];
  }
  return a;
}

export class Queue {
  items = [];
  index = -1;
  shuffle = false;
  order = [];
  repeat = "off";

  current() {
    return this.index >= 0 ? (this.items[this.index] ?? null) : null;
  }

  #rebuildOrder() {
    if (!this.shuffle || this.items.length === 0) {
      this.order = [];
      return;
    }
    const others = this.items.map((_, i) => i).filter((i) => i !== this.index);
    this.order = this.index >= 0 ? [this.index, ...shuffled(others)] : shuffled(others);
  }

  #hasOrder() {
    return this.shuffle && this.order.length === this.items.length;
  }

  #nextPos(manual) {
    const n = this.items.length;
    if (n === 0 || this.index < 0) return -1;
    if (!manual && this.repeat === "one") return this.index;
    if (this.#hasOrder()) {
      const at = this.order.indexOf(this.index);
      if (at < 0) return -1;
      if (at + 1 < this.order.length) return this.order[at + 1];
      return this.repeat === "all" ? this.order[0] : -1;
    }
    if (this.index + 1 < n) return this.index + 1;
    return this.repeat === "all" ? 0 : -1;
  }

  #prevPos() {
    const n = this.items.length;
    if (n === 0 || this.index < 0) return -1;
    if (this.#hasOrder()) {
      const at = this.order.indexOf(this.index);
      if (at < 0) return -1;
      if (at > 0) return this.order[at - 1];
      return this.repeat === "all" ? this.order[this.order.length - 1] : -1;
    }
    if (this.index > 0) return this.index - 1;
    return this.repeat === "all" ? n - 1 : -1;
  }

  playNow(tracks, startIndex = 0) {
    this.items = tracks.slice();
    const n = this.items.length;
    this.index = n === 0 ? -1 : Math.min(Math.max(Math.trunc(startIndex) || 0, 0), n - 1);
    this.#rebuildOrder();
  }

  playNext(tracks) {
    if (!tracks.length) return;
    const at = this.index >= 0 ? this.index + 1 : this.items.length;
    const count = tracks.length;
    this.items.splice(at, 0, ...tracks);
    const hadCurrent = this.index >= 0;
    if (!hadCurrent) this.index = at;
    if (!this.shuffle) return;
    this.order = this.order.map((p) => (p >= at ? p + count : p));
    const fresh = [];
    for (let p = at; p < at + count; p++) if (p !== this.index) fresh.push(p);
    const place = this.order.indexOf(this.index);
    if (place < 0) this.order.push(...fresh);
    else this.order.splice(place + 1, 0, ...fresh);
    if (!this.order.includes(this.index)) this.order.unshift(this.index);
  }

  add(tracks) {
    if (!tracks.length) return;
    const at = this.items.length;
    this.items.push(...tracks);
    if (this.index < 0) this.index = at;
    if (!this.shuffle) return;
    for (let p = at; p < this.items.length; p++) this.order.push(p);
  }

  /// Answers whether the removed item was the current one.
  remove(i) {
    if (!Number.isInteger(i) || i < 0 || i >= this.items.length) return false;
    const wasCurrent = i === this.index;
    const next = wasCurrent ? this.#nextPos(true) : -1;
    this.items.splice(i, 1);
    if (this.shuffle) this.order = this.order.filter((p) => p !== i).map((p) => (p > i ? p - 1 : p));
    if (i < this.index) this.index -= 1;
    else if (wasCurrent) {
      if (this.shuffle) this.index = next < 0 || next === i ? -1 : next > i ? next - 1 : next;
      else this.index = i < this.items.length ? i : -1;
    }
    return wasCurrent;
  }

  move(from, to) {
    const n = this.items.length;
    if (from === to || !(from >= 0 && from < n) || !(to >= 0 && to < n)) return;
    const [item] = this.items.splice(from, 1);
    this.items.splice(to, 0, item);
    const remap = (p) => {
      if (p === from) return to;
      if (from < to && p > from && p <= to) return p - 1;
      if (to < from && p >= to && p < from) return p + 1;
      return p;
    };
    this.index = this.index < 0 ? -1 : remap(this.index);
    this.order = this.order.map(remap);
  }

  clear() {
    this.items = [];
    this.index = -1;
    this.order = [];
  }

  jump(i) {
    if (!Number.isInteger(i) || i < 0 || i >= this.items.length) return null;
    this.index = i;
    return this.items[i];
  }

  setShuffle(on) {
    this.shuffle = Boolean(on);
    this.#rebuildOrder();
  }

  setRepeat(mode) {
    if (REPEATS.includes(mode)) this.repeat = mode;
  }

  peekNext() {
    const p = this.#nextPos(false);
    return p < 0 ? null : this.items[p];
  }

  next({ manual = false } = {}) {
    const p = this.#nextPos(manual);
    if (p < 0) return null;
    this.index = p;
    return this.items[p];
  }

  prev() {
    const p = this.#prevPos();
    if (p < 0) return null;
    this.index = p;
    return this.items[p];
  }

  /// The queue JSON, cut to the `max` tracks around the current one in play order.
  toJSON(max = Infinity) {
    const n = this.items.length;
    const base = { shuffle: this.shuffle, repeat: this.repeat };
    if (n <= max) {
      return { items: this.items, index: this.index, shuffle: this.shuffle, order: this.shuffle ? this.order : [], repeat: this.repeat };
    }
    const playOrder = this.#hasOrder() ? this.order : this.items.map((_, i) => i);
    const p = playOrder.indexOf(this.index);
    const start = Math.max(0, Math.min(p - Math.floor(max / 2), n - max));
    const window = playOrder.slice(start, start + max);
    const kept = window.slice().sort((a, b) => a - b);
    const newPos = new Map(kept.map((pos, i) => [pos, i]));
    return {
      items: kept.map((pos) => this.items[pos]),
      index: newPos.has(this.index) ? newPos.get(this.index) : -1,
      shuffle: base.shuffle,
      order: this.shuffle ? window.map((pos) => newPos.get(pos)) : [],
      repeat: base.repeat,
    };
  }

  static fromJSON(json) {
    const q = new Queue();
    if (!json || typeof json !== "object" || !Array.isArray(json.items)) return q;
    q.items = json.items.filter((t) => t && typeof t === "object" && typeof t.id === "string");
    const n = q.items.length;
    q.index = Number.isInteger(json.index) && json.index >= 0 && json.index < n ? json.index : n > 0 ? 0 : -1;
    q.repeat = REPEATS.includes(json.repeat) ? json.repeat : "off";
    q.shuffle = Boolean(json.shuffle);
    const order = json.order;
    const valid =
      q.shuffle &&
      Array.isArray(order) &&
      order.length === n &&
      new Set(order).size === n &&
      order.every((p) => Number.isInteger(p) && p >= 0 && p < n);
    if (valid) q.order = order.slice();
    else q.#rebuildOrder();
    return q;
  }
}
