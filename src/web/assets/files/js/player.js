// The player: two audio elements, so the next track loads while this one plays and a
// track change at the end is a swap; each element feeds its own gain node for volume
// and ReplayGain. The queue, the playhead and the settings live in local storage.
import { get, post, query } from "./api.js";
import { read, write } from "./prefs.js";
import { Queue } from "./queue.js";
import { ScrobbleTracker } from "./scrobble.js";
import { artUrl, toast } from "./ui.js";

export const RG_MODES = ["off", "album", "track"];
const PRELOAD_SECS = 30;
const SAVE_MS = 5000;
const MIN_SAVED = 100;
export const MAX_SKIPS = 3;
export const RECONNECT_MS = [500, 1000, 2000, 4000];
const MEDIA_ERR_NETWORK = 2;
const MEDIA_ERR_DECODE = 3;
const MEDIA_ERR_SRC_NOT_SUPPORTED = 4;

const KEY_QUEUE = "vantor.queue";
const KEY_RG = "vantor.rg";
const KEY_VOLUME = "vantor.volume";
const KEY_SCROBBLE = "vantor.scrobble";

/// The linear ReplayGain factor, limited by the peak so a positive gain never clips.
export function rgGain(track, mode) {
  const rg = track?.rg;
  if (!rg || mode === "off") return 1;
  const finite = (v) => typeof v === "number" && Number.isFinite(v);
  const album = [rg.album_gain, rg.album_peak];
  const trk = [rg.track_gain, rg.track_peak];
  let pair;
  if (mode === "album") pair = finite(rg.album_gain) ? album : trk;
  else pair = finite(rg.track_gain) ? trk : album;
  const [gain, peak] = pair;
  if (!finite(gain)) return 1;
  const linear = 10 ** (gain / 20);
  return finite(peak) && peak > 0 ? Math.min(linear, 1 / peak) : linear;
}

export function streamUrl(track, transcode = false) {
  return `/stream/${encodeURIComponent(track.id)}${query({ suffix: track.suffix || "", transcode: transcode ? 1 : "" })}`;
}

/// One browser's failure with one AIFF says the same of every AIFF; for other files
/// (an .m4a may hold AAC or ALAC) a failure says nothing about the next track.
export function convertKey(track) {
  const suffix = String(track?.suffix ?? "").toLowerCase();
  return suffix === "aif" || suffix === "aiff" ? "aiff" : track?.id;
}

/// What a failed stream means, from the probe's status and the element's error.
export function classifyStreamError({ status, mediaErrorCode = 0, pos = 0, retried = false, converted = false, wasAway = false }) {
  if (status === 401) return "auth";
  if (status === 503) return "signin";
  if (status === 404) return "skip";
  if (status === 200 || status === 206) {
    if (wasAway) return retried ? "halt" : "retry";
    if (mediaErrorCode === MEDIA_ERR_DECODE || mediaErrorCode === MEDIA_ERR_SRC_NOT_SUPPORTED) {
      return converted ? "skip" : "convert";
    }
    if (mediaErrorCode === MEDIA_ERR_NETWORK && pos > 0 && !retried) return "retry";
  }
  return "halt";
}

/// The status of a two-byte request for the stream; 0 when nothing answered.
export async function streamStatus(url) {
  try {
    const res = await fetch(url, { credentials: "same-origin", headers: { Range: "bytes=0-1" } });
    res.body?.cancel().catch(() => {});
    return res.status;
  } catch {
    return 0;
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let warnedStorage = false;


function writeStore(key, value) {
  if (write(key, value)) return true;
  if (!warnedStorage) {
    warnedStorage = true;
    console.warn("can't save to localStorage; the queue and settings won't persist");
  }
  return false;
}

const removeStore = (key) => write(key, null);

function storedVolume() {
  const text = read(KEY_VOLUME);
  // Number(null) and Number("") are 0, which would mute a first visit.
  if (text === null || text.trim() === "") return 1;
  const v = Number(text);
  return Number.isFinite(v) && v >= 0 && v <= 1 ? v : 1;
}

export class Player extends EventTarget {
  els = [];
  cur = 0;
  held = [null, null];
  convert = new Set();
  ctx = null;
  gains = null;
  tracker = new ScrobbleTracker();
  announced = false;
  skips = 0;
  retried = false;
  loads = 0;
  mixSeq = 0;
  queueJSON = null;
  pendingPos = 0;
  gestured = false;

  constructor() {
    super();
    const rg = read(KEY_RG);
    this.rgMode = RG_MODES.includes(rg) ? rg : "album";
    this.scrobbleEnabled = read(KEY_SCROBBLE) !== "0";
    this.volume = storedVolume();
    this.queue = new Queue();
    const saved = read(KEY_QUEUE);
    if (saved) {
      try {
        const json = JSON.parse(saved);
        this.queue = Queue.fromJSON(json?.queue);
        const pos = json?.position;
        this.pendingPos = typeof pos === "number" && Number.isFinite(pos) && pos > 0 ? pos : 0;
      } catch {
        this.queue = new Queue();
      }
    }
    for (let i = 0; i < 2; i++) this.els.push(this.#makeElement(i));
    this.#installMediaSession();
    if (this.current) this.#setMetadata(this.current);
    setInterval(() => this.save(), SAVE_MS);
    window.addEventListener("pagehide", () => this.save());
    document.addEventListener("pointerdown", () => (this.gestured = true), { capture: true });
    document.addEventListener("keydown", () => (this.gestured = true), { capture: true });
    document.addEventListener("vantor:play", (e) => this.#onPlayRequest(e.detail ?? {}));
    document.addEventListener("vantor:mix", (e) => this.mix(e.detail));
  }

  #makeElement(i) {
    const el = new Audio();
    el.preload = "auto";
    el.volume = this.volume;
    const mine = (fn) => (ev) => {
      if (this.els[this.cur] === el) fn(ev);
    };
    el.addEventListener("timeupdate", mine(() => this.#onTime()));
    el.addEventListener("ended", mine(() => this.#onEnded()));
    el.addEventListener("playing", mine(() => this.#onPlaying()));
    el.addEventListener("play", mine(() => this.#changed()));
    el.addEventListener("pause", mine(() => this.#changed()));
    el.addEventListener("loadedmetadata", mine(() => this.tracker.setDuration(el.duration)));
    el.addEventListener("durationchange", mine(() => this.#updatePosition()));
    el.addEventListener("seeked", mine(() => this.#updatePosition()));
    el.addEventListener("error", () => this.#onError(i));
    return el;
  }

  get audio() {
    return this.els[this.cur];
  }
  get current() {
    return this.queue.current();
  }
  get loaded() {
    const t = this.current;
    return t !== null && this.held[this.cur] === t;
  }
  get playing() {
    return this.loaded && !this.audio.paused;
  }
  get position() {
    return this.loaded ? this.audio.currentTime : this.pendingPos;
  }
  get duration() {
    const d = this.audio.duration;
    if (this.loaded && Number.isFinite(d) && d > 0) return d;
    return this.current?.duration || 0;
  }

  // ---- gain ----

  #ensureGraph() {
    if (!this.ctx) {
      const activation = navigator.userActivation;
      // A context made before a gesture starts suspended and would silence the elements.
      if (activation && !activation.hasBeenActive && !this.gestured) return;
      try {
        const Ctx = window.AudioContext ?? window.webkitAudioContext;
        const ctx = new Ctx();
        const gains = this.els.map((el) => {
          const gain = ctx.createGain();
          ctx.createMediaElementSource(el).connect(gain).connect(ctx.destination);
          return gain;
        });
        this.ctx = ctx;
        this.gains = gains;
      } catch {
        console.warn("no Web Audio; ReplayGain off");
        return;
      }
      this.#applyGains();
    }
    if (this.ctx.state !== "running") this.ctx.resume().catch(() => {});
  }

  #applyGains() {
    this.els.forEach((el, i) => {
      if (this.gains) {
        el.volume = 1;
        this.gains[i].gain.value = this.volume * rgGain(this.held[i], this.rgMode);
      } else {
        el.volume = this.volume;
      }
    });
  }

  #hold(i, track) {
    this.held[i] = track;
    this.els[i].src = streamUrl(track, this.convert.has(convertKey(track)));
    this.#applyGains();
  }

  // ---- loading ----

  #begin(track, at = 0, autoplay = true) {
    this.loads += 1;
    const idle = 1 - this.cur;
    const other = this.els[idle];
    const ready = this.held[idle] === track && !other.error && other.currentTime === 0;
    this.#pauseEl(this.audio);
    if (ready && at === 0) {
      this.cur = idle;
    } else {
      this.#hold(this.cur, track);
      if (at > 0) this.audio.currentTime = at;
    }
    this.pendingPos = 0;
    this.retried = false;
    if (!(at > 0 && this.tracker.trackId === track.id)) {
      const d = this.audio.duration;
      this.tracker.onTrackStarted(track.id, Number.isFinite(d) && d > 0 ? d : track.duration);
    }
    this.announced = false;
    this.#setMetadata(track);
    if (autoplay) this.#start(this.audio);
    else this.#changed();
  }

  // An element that failed may report itself paused; whether it was meant to play is
  // recorded here and by every pause.
  #start(el) {
    el.dataset.wanted = "1";
    el.play()
      .catch((err) => {
        if (err?.name !== "AbortError" && err?.name !== "NotSupportedError") console.warn("play refused", err?.message ?? err);
      })
      .finally(() => this.#changed());
  }

  #stop() {
    for (const el of this.els) {
      this.#pauseEl(el);
      el.removeAttribute("src");
      el.load();
    }
    this.held = [null, null];
    this.pendingPos = 0;
    this.tracker.clear();
    if (navigator.mediaSession) navigator.mediaSession.metadata = null;
    this.#changed();
  }

  // ---- transport ----

  play() {
    const t = this.current;
    if (!t) return;
    this.skips = 0;
    this.#ensureGraph();
    if (this.loaded && !this.audio.ended) this.#start(this.audio);
    else this.#begin(t, this.loaded ? 0 : this.pendingPos);
  }

  pause() {
    this.#pauseEl(this.audio);
  }

  #pauseEl(el) {
    el.dataset.wanted = "0";
    el.pause();
  }

  toggle() {
    if (this.playing) this.pause();
    else this.play();
  }

  next() {
    this.skips = 0;
    this.mixSeq += 1;
    this.#ensureGraph();
    const t = this.queue.next({ manual: true });
    if (t) this.#begin(t);
  }

  prev() {
    this.skips = 0;
    this.#ensureGraph();
    if (this.position > 3 || !this.queue.prev()) {
      this.seek(0);
      return;
    }
    this.mixSeq += 1;
    this.#begin(this.current);
  }

  seek(secs) {
    const d = this.duration;
    let target = Math.max(0, Number(secs) || 0);
    if (d > 0) target = Math.min(target, d);
    if (!this.loaded) {
      this.pendingPos = target;
    } else if (this.audio.duration === Infinity && !this.#inLoaded(target)) {
      this.#convertedSeek(target);
    } else {
      this.audio.currentTime = target;
    }
    this.dispatchEvent(new Event("time"));
  }

  #inLoaded(t) {
    const ranges = this.audio.buffered;
    for (let i = 0; i < ranges.length; i++) if (t >= ranges.start(i) && t <= ranges.end(i)) return true;
    return false;
  }

  jumpTo(i) {
    this.skips = 0;
    this.mixSeq += 1;
    this.#ensureGraph();
    const t = this.queue.jump(i);
    if (t) this.#begin(t);
  }

  setVolume(v) {
    this.volume = Math.min(1, Math.max(0, Number(v) || 0));
    writeStore(KEY_VOLUME, String(this.volume));
    this.#applyGains();
    this.#changed();
  }

  // ---- queue and modes ----

  remove(i) {
    const wasPlaying = this.playing;
    if (!this.queue.remove(i)) {
      this.#changed();
      return;
    }
    const t = this.current;
    if (t) this.#begin(t, 0, wasPlaying);
    else this.#stop();
  }

  move(from, to) {
    this.queue.move(from, to);
    this.#changed();
  }

  clear() {
    this.mixSeq += 1;
    this.queue.clear();
    this.#stop();
  }

  toggleShuffle() {
    this.queue.setShuffle(!this.queue.shuffle);
    this.#changed();
  }

  cycleRepeat() {
    const order = ["off", "all", "one"];
    this.queue.setRepeat(order[(order.indexOf(this.queue.repeat) + 1) % order.length]);
    this.#changed();
  }

  cycleRg() {
    this.setRgMode(RG_MODES[(RG_MODES.indexOf(this.rgMode) + 1) % RG_MODES.length]);
  }

  setRgMode(mode) {
    if (!RG_MODES.includes(mode)) return;
    this.rgMode = mode;
    writeStore(KEY_RG, mode);
    this.#applyGains();
    this.#changed();
  }

  setScrobble(on) {
    this.scrobbleEnabled = Boolean(on);
    writeStore(KEY_SCROBBLE, on ? "1" : "0");
    this.#changed();
  }

  async toggleStar() {
    const t = this.current;
    if (!t) return;
    const starred = !t.starred;
    try {
      await post("/api/star", { kind: "track", id: t.id, starred });
    } catch (err) {
      toast(err.message);
      return;
    }
    for (const item of this.queue.items) if (item.id === t.id) item.starred = starred;
    document.dispatchEvent(new CustomEvent("vantor:starred", { detail: { kind: "track", id: t.id, starred } }));
    this.#changed();
  }

  async mix(seed) {
    const mine = ++this.mixSeq;
    let tracks;
    try {
      tracks = await get("/api/mix", seed);
    } catch (err) {
      if (mine === this.mixSeq) toast(err.message);
      return;
    }
    if (mine !== this.mixSeq) return;
    if (!Array.isArray(tracks) || tracks.length === 0) {
      toast("nothing to mix");
      return;
    }
    this.skips = 0;
    this.queue.playNow(tracks, 0);
    this.#ensureGraph();
    this.#begin(this.current);
  }

  #onPlayRequest({ tracks, index = 0, mode = "now" }) {
    if (!Array.isArray(tracks) || tracks.length === 0) return;
    this.mixSeq += 1;
    if (mode === "now") {
      this.skips = 0;
      this.queue.playNow(tracks, index);
      this.#ensureGraph();
      this.#begin(this.current);
      return;
    }
    const hadCurrent = this.current !== null;
    if (mode === "next") this.queue.playNext(tracks);
    else this.queue.add(tracks);
    if (!hadCurrent) this.pendingPos = 0;
    const what = tracks.length === 1 ? tracks[0].title : `${tracks.length} tracks`;
    toast(mode === "next" ? `next: ${what}` : `added ${what}`);
    this.#changed();
  }

  // ---- element events ----

  #onTime() {
    const t = this.current;
    const el = this.audio;
    if (t) {
      const id = this.tracker.checkSubmit(t.id, el.currentTime);
      if (id) this.#scrobble(id, true);
      const left = this.duration - el.currentTime;
      const next = this.queue.peekNext();
      const idle = 1 - this.cur;
      if (left < PRELOAD_SECS && next && this.held[idle] !== next) this.#hold(idle, next);
    }
    this.dispatchEvent(new Event("time"));
  }

  #onEnded() {
    const t = this.queue.next();
    if (t) this.#begin(t);
    else this.#changed();
  }

  #onPlaying() {
    this.skips = 0;
    const t = this.current;
    if (!this.announced && t) {
      this.announced = true;
      this.#scrobble(t.id, false);
    }
    this.#updatePosition();
  }

  #scrobble(id, submission) {
    if (!this.scrobbleEnabled) return;
    post("/api/scrobble", { id, submission }).catch((err) => console.warn("scrobble failed", err.message));
  }

  #changed() {
    if (navigator.mediaSession) navigator.mediaSession.playbackState = this.playing ? "playing" : "paused";
    this.queueJSON = null;
    this.save();
    this.dispatchEvent(new Event("change"));
  }

  save() {
    if (this.queue.items.length === 0) {
      writeStore(KEY_QUEUE, "");
      return;
    }
    let limit = this.queue.items.length;
    for (;;) {
      this.queueJSON ??= this.queue.toJSON(limit);
      if (writeStore(KEY_QUEUE, JSON.stringify({ queue: this.queueJSON, position: this.position }))) return;
      if (limit <= MIN_SAVED) break;
      this.queueJSON = null;
      limit = Math.floor(limit / 2);
    }
    // An older saved queue must not come back on the next visit.
    removeStore(KEY_QUEUE);
  }

  // ---- stream failures ----

  #halt(el, pos, message) {
    this.#pauseEl(el);
    this.held[this.els.indexOf(el)] = null;
    this.pendingPos = pos;
    if (message) toast(message);
    this.#changed();
  }

  async #onError(i) {
    const el = this.els[i];
    if (!el.getAttribute("src")) return;
    if (i !== this.cur) {
      this.#onPreloadError(i);
      return;
    }
    const track = this.current;
    if (!track) return;
    const pos = el.currentTime;
    const code = el.error?.code ?? 0;
    const load = this.loads;
    const stale = () => this.loads !== load || this.current !== track;
    const url = streamUrl(track, this.convert.has(convertKey(track)));
    let status = await streamStatus(url);
    let wasAway = false;
    for (const wait of RECONNECT_MS) {
      if (stale()) return;
      if (status !== 0 && status !== 502) break;
      if (!wasAway) toast("lost the server; reconnecting…");
      wasAway = true;
      await sleep(wait);
      if (stale()) return;
      status = await streamStatus(url);
    }
    if (stale()) return;
    const wasPlaying = el.dataset.wanted === "1";
    const outcome = classifyStreamError({
      status,
      mediaErrorCode: code,
      pos,
      retried: this.retried,
      converted: this.convert.has(convertKey(track)),
      wasAway,
    });
    switch (outcome) {
      case "auth":
        location.assign("/login");
        return;
      case "signin":
        this.#halt(el, pos, "sign in again to play");
        return;
      case "halt":
        this.#halt(el, pos, status === 504 ? "can't reach Navidrome — press play to retry" : "can't reach the server — press play to retry");
        return;
      case "retry":
        this.#begin(track, pos, wasPlaying);
        this.retried = true;
        return;
      case "convert":
        this.convert.add(convertKey(track));
        this.#begin(track, pos, wasPlaying);
        return;
      default: {
        this.skips += 1;
        if (this.skips > MAX_SKIPS) {
          this.#halt(el, pos, `couldn't play ${track.title}; stopped`);
          return;
        }
        const next = this.queue.next({ manual: true });
        toast(next ? `couldn't play ${track.title}; skipping` : `couldn't play ${track.title}`);
        if (next) this.#begin(next, 0, wasPlaying);
        else this.#halt(el, pos, null);
      }
    }
  }

  async #onPreloadError(i) {
    const el = this.els[i];
    const track = this.held[i];
    const error = el.error;
    if (!track || !error || this.convert.has(convertKey(track))) return;
    const status = await streamStatus(streamUrl(track, false));
    if (i === this.cur || this.held[i] !== track || el.error !== error) return;
    if (classifyStreamError({ status, mediaErrorCode: error.code }) === "convert") {
      this.convert.add(convertKey(track));
      this.#hold(i, track);
    }
  }

  async #convertedSeek(target) {
    const load = this.loads;
    const track = this.current;
    const wasPlaying = this.playing;
    const status = await streamStatus(streamUrl(track, this.convert.has(convertKey(track))));
    if (this.loads !== load || !this.loaded) return;
    if (status === 206) this.#begin(track, target, wasPlaying);
    else toast("still converting this track; try again in a moment");
  }

  // ---- media session ----

  #installMediaSession() {
    const session = navigator.mediaSession;
    if (!session) return;
    const actions = {
      play: () => this.play(),
      pause: () => this.pause(),
      previoustrack: () => this.prev(),
      nexttrack: () => this.next(),
      seekto: (d) => Number.isFinite(d.seekTime) && this.seek(d.seekTime),
    };
    for (const [name, fn] of Object.entries(actions)) {
      try {
        session.setActionHandler(name, fn);
      } catch {
        // the browser does not offer this action
      }
    }
  }

  #setMetadata(track) {
    if (!navigator.mediaSession || typeof MediaMetadata !== "function") return;
    navigator.mediaSession.metadata = new MediaMetadata({
      title: track.title,
      artist: track.artist,
      album: track.album ?? "",
      artwork: [{ src: artUrl(track.album_id || track.id, 600), sizes: "600x600" }],
    });
  }

  #updatePosition() {
    const session = navigator.mediaSession;
    const d = this.duration;
    if (!session?.setPositionState || !(d > 0)) return;
    try {
      session.setPositionState({ duration: d, position: Math.min(this.position, d), playbackRate: this.audio.playbackRate || 1 });
    } catch {
      // values the browser rejects are left out
    }
  }
}
