// Page building blocks shared by every view. Library text always goes in as text
// nodes, never as markup.
import { href } from "./router.js";

function append(el, children) {
  for (const child of [children].flat(Infinity)) {
    if (child === null || child === undefined || child === false) continue;
    el.append(child instanceof Node ? child : document.createTextNode(String(child)));
  }
}

/// An element: "on…" function attributes become listeners, true is a bare attribute.
export function h(tag, attrs = {}, ...children) {
  const el = document.createElement(tag);
  for (const [key, value] of Object.entries(attrs ?? {})) {
    if (key.startsWith("on") && typeof value === "function") el.addEventListener(key.slice(2), value);
    else if (value === true) el.setAttribute(key, "");
    else if (value !== false && value !== null && value !== undefined) el.setAttribute(key, String(value));
  }
  append(el, children);
  return el;
}

export function fill(el, ...children) {
  el.replaceChildren();
  append(el, children);
  return el;
}

export function link(route, params, text, attrs = {}) {
  return h("a", { ...attrs, href: href(route, params) }, text);
}

export function label(text) {
  return h("h2", { class: "label" }, text);
}

/// Browse parameters for one filter, with the sort that suits its kind.
export function filterParams(kind, key) {
  const prefix = kind.endsWith("s") ? kind.slice(0, -1) : kind;
  const params = { f: [`${prefix}:${key}`] };
  if (prefix === "label") Object.assign(params, { sort: "catno", view: "table" });
  else if (prefix === "artist" || prefix === "decade") params.sort = "year";
  else params.sort = "artist";
  return params;
}

/// A line of links cut with "…", as an artist cell of several names, shows the link that has the
/// keys whole with its ring: while it has them the line is cut without "…", which would stand in
/// the name, and scrolls it into view; it goes back to its start when they leave.
export function revealCutLinks(root) {
  root.addEventListener("focusin", (e) => {
    const link = e.target;
    const line = link?.tagName === "A" ? link.parentElement : null;
    if (!line || getComputedStyle(line).textOverflow !== "ellipsis") return;
    line.style.textOverflow = "clip";
    const ring = getComputedStyle(link);
    const reach = Math.max(0, parseFloat(ring.outlineOffset) || 0) + (parseFloat(ring.outlineWidth) || 0);
    const shown = line.getBoundingClientRect();
    const right = link.getBoundingClientRect().right + reach - shown.right;
    if (right > 0) line.scrollLeft += Math.ceil(right);
    // A link longer than the line keeps its start in view.
    const left = shown.left - (link.getBoundingClientRect().left - reach);
    if (left > 0) line.scrollLeft -= Math.ceil(left);
  });
  root.addEventListener("focusout", (e) => {
    const line = e.target?.parentElement;
    if (!line || line.style.textOverflow !== "clip") return;
    line.style.textOverflow = "";
    line.scrollLeft = 0;
  });
}

export function refLinks(refs, kind) {
  const out = [];
  for (const ref of refs ?? []) {
    if (out.length) out.push(", ");
    out.push(link("browse", filterParams(kind, ref.key), ref.name));
  }
  return out;
}

export function fmtDuration(secs) {
  if (secs === null || secs === undefined || Number.isNaN(secs)) return "";
  const total = Math.round(Number(secs));
  const s = total % 60;
  const m = Math.floor(total / 60) % 60;
  const hours = Math.floor(total / 3600);
  const two = (n) => String(n).padStart(2, "0");
  return hours > 0 ? `${hours}:${two(m)}:${two(s)}` : `${Math.floor(total / 60)}:${two(s)}`;
}

// Names the covers the server holds now: it changes when a kept cover is replaced, so that a page
// drawn again asks for the new one rather than taking the image it showed before.
let coverRound = null;

export function setCoverRound(round) {
  coverRound = round ?? null;
}

export function artUrl(id, size) {
  const round = coverRound === null ? "" : `&v=${coverRound}`;
  return `/art/${encodeURIComponent(id)}?size=${size}${round}`;
}

// The covers the server has none of, by address: asked for once while the page lives, then shown
// as the empty tile at once. Album records don't say whether a cover exists, so the first answer
// still reaches the console as a failed load; no script can keep a failed image load out of it.
const missingCovers = new Set();

export function cover(id, size, alt = "") {
  const src = artUrl(id, size);
  if (missingCovers.has(src)) return h("img", { class: "cover missing", alt });
  const img = h("img", { class: "cover", src, alt, loading: "lazy", decoding: "async" });
  img.addEventListener(
    "error",
    () => {
      missingCovers.add(src);
      img.classList.add("missing");
    },
    { once: true },
  );
  return img;
}

let toastTimer = 0;

export function toast(message) {
  let el = document.getElementById("toast");
  if (!el) {
    el = h("div", { id: "toast", role: "status", popover: "manual" });
    document.body.append(el);
  }
  if (typeof el.showPopover === "function") {
    try {
      if (el.matches(":popover-open")) el.hidePopover();
      el.showPopover();
    } catch {
      // an old engine without popovers still shows the class
    }
  }
  el.textContent = message;
  el.classList.add("show");
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => el.classList.remove("show"), 3000);
}

export function play(tracks, index = 0, mode = "now") {
  document.dispatchEvent(new CustomEvent("vantor:play", { detail: { tracks, index, mode } }));
}

export function mix(seed) {
  document.dispatchEvent(new CustomEvent("vantor:mix", { detail: seed }));
}

/// Appends `make(item)` a page at a time as the end of what is drawn scrolls into view.
export function renderPaged(parent, items, make, pageSize = 100, lead = 20) {
  let drawn = 0;
  let stopped = false;
  let observer = null;
  const watch = (el) => {
    observer?.disconnect();
    if (!el || typeof IntersectionObserver !== "function") return;
    observer = new IntersectionObserver((entries) => {
      if (entries.some((e) => e.isIntersecting)) more();
    });
    observer.observe(el);
  };
  function more() {
    if (stopped || drawn >= items.length || (drawn > 0 && !parent.isConnected)) return drawn < items.length;
    const end = Math.min(items.length, drawn + pageSize);
    const made = [];
    for (; drawn < end; drawn++) {
      const el = make(items[drawn]);
      parent.append(el);
      made.push(el);
    }
    watch(drawn < items.length ? made[Math.max(0, made.length - 1 - lead)] : null);
    return drawn < items.length;
  }
  more();
  return {
    more,
    stop() {
      stopped = true;
      observer?.disconnect();
    },
  };
}

export function syncLabel(s) {
  if (!s) return "";
  if (s.running) return "syncing…";
  if (s.sign_in) return h("a", { href: "/login" }, "sign in again to sync");
  if (s.error) return s.error;
  if (s.finished_at !== null && s.finished_at !== undefined) return `${Number(s.albums).toLocaleString()} albums`;
  return "";
}

/// The scroll container of the views.
export function mainView() {
  return document.getElementById("view");
}
