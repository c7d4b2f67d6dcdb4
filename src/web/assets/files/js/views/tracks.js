// Every track of the library, or the favourites, as one virtual list with sortable
// columns and a filter. Sort and filter change in place, so the box keeps the focus.
import { get } from "../api.js";
import { href } from "../router.js";
import { shouldRowPlay, trackActions } from "../tracklist.js";
import { fill, fmtDuration, h, link, play, refLinks, toast } from "../ui.js";
import { createVList, PAGE } from "../vlist.js";

const ROW_H = 30;
const QUEUE_MAX = 500;
const COLUMNS = [
  { key: "title", text: "title", cls: "c-title" },
  { key: "artist", text: "artist", cls: "c-artist" },
  { key: "album", text: "album", cls: "c-album" },
  { key: "label", text: "label", cls: "c-label" },
  { key: "year", text: "year", cls: "c-num c-year" },
  { key: "bpm", text: "bpm", cls: "c-num c-bpm" },
  { key: "plays", text: "plays", cls: "c-num c-plays" },
  { key: "duration", text: "time", cls: "c-num c-time" },
];

const number = (v) => (v ? String(Math.round(v)) : "");

export async function render(el, params) {
  const state = {
    view: params.view === "favourites" ? "favourites" : "all",
    q: params.q ?? "",
    sort: params.sort || null,
    desc: params.desc === "1",
  };
  let shown = { sort: state.sort, desc: state.desc };
  let generation = 0;
  let list = null;
  const routeParams = () => ({
    view: state.view === "all" ? "" : state.view,
    q: state.q,
    sort: state.sort ?? "",
    desc: state.sort && state.desc ? "1" : "",
  });
  const viewHref = (view) => href("tracks", { ...routeParams(), view: view === "all" ? "" : view });
  const viewLinks = ["all", "favourites"].map((view) => h("a", { class: state.view === view ? "opt active" : "opt", href: viewHref(view), "data-keep": `view:${view}` }, view));
  const countEl = h("span", { class: "count muted" });
  const box = h("input", { class: "filter", type: "search", placeholder: "filter tracks", "aria-label": "filter tracks" });
  box.value = state.q;
  const heads = COLUMNS.map((c) => h("button", { class: `cell ${c.cls} sort`, type: "button", onclick: () => sortBy(c.key) }));
  const head = h("div", { class: "vhead" }, heads, h("span", { class: "cell c-acts" }));
  const container = h("div", { class: "vlist" });
  const controls = h("div", { class: "controls" }, h("span", { class: "muted" }, "show"), viewLinks, countEl, box);
  fill(el, controls, head, container);

  const markHeader = () => {
    COLUMNS.forEach((c, i) => {
      const active = state.sort === c.key;
      heads[i].textContent = active ? `${c.text} ${state.desc ? "↓" : "↑"}` : c.text;
      heads[i].classList.toggle("active", active);
    });
  };
  const align = () => {
    head.style.setProperty("--scrollbar", `${container.offsetWidth - container.clientWidth}px`);
  };
  if (typeof ResizeObserver === "function") new ResizeObserver(align).observe(container);

  const request = (offset, limit) => get("/api/tracks", { view: state.view, q: state.q, sort: state.sort ?? "", desc: state.sort && state.desc ? "1" : "", offset: offset || "", limit });

  const playFrom = async (i) => {
    try {
      const rows = await list.slice(i, i + QUEUE_MAX);
      play(rows.filter((r) => r !== undefined), 0, "now");
    } catch (err) {
      toast(err.message);
    }
  };

  const renderRow = (t, i) =>
    h(
      "div",
      { class: "vrow track", ondblclick: (e) => shouldRowPlay(e.target) && playFrom(i) },
      h("span", { class: "cell c-title" }, h("button", { class: "play", type: "button", onclick: () => playFrom(i) }, t.title)),
      h("span", { class: "cell c-artist" }, refLinks(t.artists, "artists")),
      h("span", { class: "cell c-album" }, t.album_id ? link("album", { id: t.album_id }, t.album ?? "") : (t.album ?? "")),
      h("span", { class: "cell c-label" }, t.label ? refLinks([t.label], "labels") : ""),
      h("span", { class: "cell c-num c-year" }, number(t.year)),
      h("span", { class: "cell c-num c-bpm" }, number(t.bpm)),
      h("span", { class: "cell c-num c-plays" }, number(t.plays)),
      h("span", { class: "cell c-num c-time" }, fmtDuration(t.duration)),
      h("span", { class: "cell c-acts" }, trackActions(t)),
    );

  async function reload({ keepScroll = false } = {}) {
    const mine = ++generation;
    markHeader();
    let first;
    try {
      first = await request(0, PAGE);
    } catch (err) {
      if (mine !== generation || !el.isConnected) return;
      state.sort = shown.sort;
      state.desc = shown.desc;
      markHeader();
      throw err;
    }
    if (mine !== generation || !el.isConnected) return;
    shown = { sort: state.sort, desc: state.desc };
    history.replaceState(null, "", href("tracks", routeParams()));
    // The links between all tracks and favourites keep the filter and the sort.
    viewLinks.forEach((a, i) => a.setAttribute("href", viewHref(["all", "favourites"][i])));
    const top = keepScroll ? container.scrollTop : 0;
    list?.destroy();
    countEl.textContent = `${Number(first.total).toLocaleString()} tracks`;
    if (first.total === 0) {
      list = null;
      const why = state.q ? "no track matches this filter." : state.view === "favourites" ? "no favourites yet — star a track and it shows here." : "the library has no tracks yet.";
      fill(container, h("p", { class: "muted empty-list" }, why));
      return;
    }
    list = createVList(container, {
      rowH: ROW_H,
      total: first.total,
      fetchPage: (offset, limit) => (offset === 0 ? first.items : request(offset, limit).then((page) => page.items)),
      renderRow,
    });
    container.scrollTop = top;
    list.paint();
  }

  function sortBy(key) {
    if (state.sort === key) state.desc = !state.desc;
    else {
      state.sort = key;
      state.desc = false;
    }
    reload().catch((err) => toast(err.message));
  }

  let timer = 0;
  box.addEventListener("input", () => {
    clearTimeout(timer);
    timer = setTimeout(() => {
      state.q = box.value.trim();
      reload().catch((err) => toast(err.message));
    }, 200);
  });

  await reload();
  return { refresh: () => reload({ keepScroll: true }) };
}
