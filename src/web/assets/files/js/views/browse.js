// The album browser: a cover grid or a sortable table of the albums that match the
// filter chips, optionally grouped.
import { get } from "../api.js";
import { href } from "../router.js";
import { cover, fill, filterParams, h, label, link, refLinks, renderPaged } from "../ui.js";

export const SORTS = ["added", "catno", "artist", "title", "label", "year", "genre", "type", "plays"];
const DESC_FIRST = ["added", "plays"];
const COLUMNS = ["catno", "artist", "title", "label", "year", "type", "genre"];

// The last answer and the hash it was drawn for: back from an album redraws the grid
// without fetching it again.
let kept = null;

// A library never synced here is fetched once by itself; an empty one after that offers the sync.
let firstSyncAsked = false;

function emptyLibrary() {
  if (!firstSyncAsked) {
    firstSyncAsked = true;
    document.dispatchEvent(new CustomEvent("vantor:sync"));
    return h("div", { class: "empty" }, h("p", { class: "muted" }, "fetching the library from Navidrome…"));
  }
  return h("div", { class: "empty" }, h("p", { class: "muted" }, "the library is empty."), h("button", { class: "btn-box", type: "button", onclick: () => document.dispatchEvent(new CustomEvent("vantor:sync")) }, "sync now"));
}

export function invalidate() {
  kept = null;
}

export function yearSpan(first, last) {
  if (first === null || first === undefined) return "";
  if (last === null || last === undefined || last === first) return String(first);
  return `${first}–${last}`;
}

export const plural = (n, word) => `${Number(n).toLocaleString()} ${word}${n === 1 ? "" : "s"}`;

function sortState(params) {
  return params.sort ? { sort: params.sort, desc: params.desc === "1" } : { sort: "added", desc: true };
}

function sortLink(params, key, keep = `sort:${key}`) {
  const { sort, desc } = sortState(params);
  const active = sort === key;
  const nextDesc = active ? !desc : DESC_FIRST.includes(key);
  const arrow = active ? (desc ? " ↓" : " ↑") : "";
  return link("browse", { ...params, sort: key, desc: nextDesc ? "1" : "" }, key + arrow, { class: active ? "opt active" : "opt", "data-keep": keep });
}

function filterName(filter, answer) {
  if (filter === "starred") return "favourites";
  if (filter === "unplayed") return "unplayed";
  if (filter === "nolabel") return "no label";
  const colon = filter.indexOf(":");
  const kind = filter.slice(0, colon);
  const key = filter.slice(colon + 1);
  if (kind === "decade") return `${key}s`;
  if (kind === "label" && answer.header?.key === key) return answer.header.name;
  for (const group of answer.groups ?? []) {
    for (const album of group.albums) {
      const refs = { label: album.labels, artist: album.artists, genre: album.genres, type: album.type ? [album.type] : [] }[kind] ?? [];
      const hit = refs.find((r) => r.key === key);
      if (hit) return hit.name;
    }
  }
  return key;
}

export function albumCard(album, size = 300) {
  return h(
    "div",
    { class: "card" },
    h("a", { class: "art", href: href("album", { id: album.id }) }, cover(album.id, size, album.name)),
    link("album", { id: album.id }, album.name, { class: "title" }),
    h("div", { class: "sub" }, refLinks(album.artists, "artists")),
    h("div", { class: "sub" }, refLinks(album.labels, "labels"), album.catno ? [" ", h("span", { class: "catno" }, album.catno)] : null),
  );
}

function albumRow(album) {
  return h(
    "tr",
    {},
    h("td", { class: "catno" }, album.catno ?? ""),
    h("td", {}, refLinks(album.artists, "artists")),
    h("td", {}, link("album", { id: album.id }, album.name)),
    h("td", {}, refLinks(album.labels, "labels")),
    h("td", { class: "num" }, album.year ?? ""),
    h("td", {}, album.type ? refLinks([album.type], "types") : ""),
    h("td", {}, refLinks(album.genres, "genres")),
  );
}

function labelHeader(header) {
  const parts = [
    plural(header.release_count, "release"),
    yearSpan(header.first_year, header.last_year),
    (header.top_genres ?? []).join(", "),
  ].filter(Boolean);
  return h("div", { class: "label-header" }, label("label"), h("h1", {}, header.name), h("p", { class: "muted" }, parts.join(" · ")));
}

function chips(params, answer) {
  if (!params.f.length) return null;
  return h(
    "div",
    { class: "chips" },
    params.f.map((filter, i) =>
      h(
        "span",
        { class: "chip" },
        filterName(filter, answer),
        " ",
        link("browse", { ...params, f: params.f.filter((_, j) => j !== i) }, "×", { title: "remove filter", "aria-label": "remove filter", "data-keep": `chip:${i}` }),
      ),
    ),
  );
}

function controls(params, total) {
  const opt = (text, p, active, keep) => link("browse", p, text, { class: active ? "opt active" : "opt", "data-keep": keep });
  const group = params.group && params.group !== "none" ? params.group : "none";
  return h(
    "div",
    { class: "controls" },
    h("span", { class: "count" }, plural(total, "album")),
    h("span", { class: "ctl" }, h("span", { class: "ctl-label" }, "sort"), SORTS.map((k) => sortLink(params, k))),
    h("span", { class: "ctl" }, h("span", { class: "ctl-label" }, "group"), ["none", "artist", "year"].map((g) => opt(g, { ...params, group: g === "none" ? "" : g }, group === g, `group:${g}`))),
    h("span", { class: "ctl" }, h("span", { class: "ctl-label" }, "view"), ["grid", "table"].map((v) => opt(v, { ...params, view: v === "grid" ? "" : v }, (params.view === "table" ? "table" : "grid") === v, `view:${v}`))),
  );
}

export async function render(el, params, { scrollTop = 0 } = {}) {
  const hash = location.hash;
  let answer = kept?.hash === hash ? kept.answer : null;
  if (!answer) {
    fill(el, h("p", { class: "muted" }, "loading…"));
    answer = await get("/api/browse", { f: params.f, sort: params.sort, desc: params.desc, group: params.group });
    if (!el.isConnected) return;
    kept = { hash, answer };
  }
  const titles = Boolean(params.group) && params.group !== "none";
  const flat = [];
  for (const group of answer.groups) {
    if (titles && group.title) flat.push({ marker: group.title });
    flat.push(...group.albums);
  }
  let list;
  let pager = null;
  if (answer.total === 0) {
    list = params.f.length
      ? h("p", { class: "muted" }, "nothing matches these filters.")
      : emptyLibrary();
  } else if (params.view === "table") {
    const body = h("tbody");
    list = h("table", { class: "albums" }, h("thead", {}, h("tr", {}, COLUMNS.map((c) => h("th", {}, sortLink(params, c, `column:${c}`))))), body);
    pager = renderPaged(body, flat, (item) => (item.marker ? h("tr", { class: "group" }, h("td", { colspan: 7 }, item.marker)) : albumRow(item)));
  } else {
    list = h("div", { class: "grid" });
    pager = renderPaged(list, flat, (item) => (item.marker ? h("h3", { class: "group" }, item.marker) : albumCard(item)));
  }
  fill(el, answer.header ? labelHeader(answer.header) : label("albums"), chips(params, answer), controls(params, answer.total), list);
  if (scrollTop > 0 && pager) {
    const view = el.parentElement;
    while (view.scrollHeight - view.clientHeight < scrollTop && pager.more());
    view.scrollTop = scrollTop;
  }
}
