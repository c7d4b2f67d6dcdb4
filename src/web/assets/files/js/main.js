// The shell: sidebar, main view, queue drawer and now-playing footer; views switch
// when the hash changes; a running library sync is followed in the sidebar.
import { get, post } from "./api.js";
import { installPalette, open as openPalette } from "./palette.js";
import { Player } from "./player.js";
import { applyPrefs } from "./prefs.js";
import { href, start } from "./router.js";
import { apply as applyScheme, current as currentScheme } from "./themes.js";
import { fill, h, revealCutLinks, setCoverRound, syncLabel, toast } from "./ui.js";
import * as album from "./views/album.js";
import * as browse from "./views/browse.js";
import * as facets from "./views/facets.js";
import { install as installNowPlaying } from "./views/nowplaying.js";
import * as playlists from "./views/playlists.js";
import * as search from "./views/search.js";
import { createRenderer as settingsRenderer } from "./views/settings.js";
import * as tracks from "./views/tracks.js";

const views = new Map();

export function registerView(name, render) {
  views.set(name, render);
}

const NAV = [
  ["library", [
    ["recently added", "browse", { sort: "added", desc: "1" }],
    ["labels", "facet", { kind: "labels" }],
    ["artists", "facet", { kind: "artists" }],
    ["genres", "facet", { kind: "genres" }],
    ["decades", "facet", { kind: "decades" }],
    ["types", "facet", { kind: "types" }],
    ["albums", "browse", { sort: "artist" }],
    ["tracks", "tracks", {}],
  ]],
  ["personal", [
    ["favourites", "tracks", { view: "favourites" }],
    ["playlists", "playlists", {}],
    ["settings", "settings", {}],
  ]],
];
const DEFAULT_HASH = "#/browse?sort=added&desc=1";

registerView("browse", browse.render);
registerView("facet", facets.render);
registerView("album", album.render);
registerView("search", search.render);
registerView("playlists", playlists.renderList);
registerView("playlist", playlists.render);
registerView("tracks", tracks.render);

const syncLine = h("span", { class: "muted sync-line" });
const menuBtn = h("button", { type: "button", class: "menu-toggle", "aria-controls": "menu", "aria-expanded": "false" }, "menu");
const menu = h(
  "div",
  { id: "menu" },
  NAV.map(([title, entries]) =>
    h("section", {}, h("h2", { class: "label" }, title), entries.map(([text, name, params]) => h("a", { class: "nav", href: href(name, params) }, text))),
  ),
);
const sidebar = h(
  "nav",
  { id: "sidebar" },
  h("a", { class: "brand", href: DEFAULT_HASH }, "vantor"),
  h("button", { type: "button", class: "search-open", onclick: () => openPalette() }, "search  /"),
  menuBtn,
  menu,
  h(
    "div",
    { class: "foot" },
    h("div", { class: "row" }, h("button", { type: "button", onclick: () => startSync() }, "sync"), syncLine),
    h("form", { method: "post", action: "/logout" }, h("button", { type: "submit" }, "sign out")),
  ),
);
function showMenu(open) {
  sidebar.classList.toggle("menu-open", open);
  menuBtn.setAttribute("aria-expanded", String(open));
}
menuBtn.addEventListener("click", () => showMenu(!sidebar.classList.contains("menu-open")));
menu.addEventListener("click", (e) => {
  if (e.target.closest("a")) showMenu(false);
});
// Escape folds the narrow window's menu away and gives the keys back to its button.
sidebar.addEventListener("keydown", (e) => {
  if (e.key !== "Escape" || !sidebar.classList.contains("menu-open")) return;
  e.preventDefault();
  showMenu(false);
  menuBtn.focus();
});
// The view takes the keys when a route change removes the control that had them.
const main = h("main", { id: "view", tabindex: "-1" });
const drawer = h("aside", { id: "queue", "aria-label": "queue" });
const footer = h("footer", { id: "nowplaying" });
const app = document.getElementById("app");
app.append(sidebar, main, drawer, footer);

applyScheme(currentScheme());
applyPrefs();
installPalette();
revealCutLinks(app);

const player = new Player();
registerView("settings", settingsRenderer({ player, startSync }));
installNowPlaying(player, { footer, drawer, app });

let onScreen = null;
let shownHash = null;
const scrolls = new Map();

function markActive() {
  const hash = location.hash || DEFAULT_HASH;
  for (const a of menu.querySelectorAll("a.nav")) a.classList.toggle("active", a.getAttribute("href") === hash);
}

// A link followed by Enter, Back or Forward, or a dialog closed by the change, leaves the focus on
// the body once the page that held it is gone: the next Tab would start again at the sidebar.
function keepFocus() {
  const el = document.activeElement;
  if (!el || el === document.body) main.focus({ preventScroll: true });
}

// A control that the next page draws again, such as a sort or view link, names its place with
// `data-keep`; the keys go back to it there, so that the next Tab goes on from it. A place numbered
// in a row, as a filter's remove link is, falls back to the one before where its own has gone.
function keptPlace() {
  const el = document.activeElement;
  return main.contains(el) ? el.dataset.keep : undefined;
}

function restoreFocus(page, place) {
  const el = document.activeElement;
  if (!place || !page.isConnected || (el !== main && el !== document.body)) return;
  const find = (name) => page.querySelector(`[data-keep="${CSS.escape(name)}"]`);
  const [, row, at] = place.match(/^(.*):(\d+)$/) ?? [];
  let target = find(place);
  for (let i = Number(at) - 1; !target && row !== undefined && i >= 0; i--) target = find(`${row}:${i}`);
  target?.focus({ preventScroll: true });
}

async function route(r) {
  onScreen = null;
  const place = keptPlace();
  if (shownHash !== null) {
    scrolls.set(shownHash, main.scrollTop);
    setTimeout(keepFocus);
  }
  shownHash = location.hash;
  markActive();
  const page = h("div", { class: `page page-${r.name}` });
  main.classList.toggle("fixed", r.name === "tracks");
  fill(main, page);
  main.scrollTop = 0;
  const render = views.get(r.name);
  if (!render) {
    fill(page, h("p", { class: "muted" }, "not here yet"));
    return page;
  }
  try {
    const result = await render(page, r.params, { scrollTop: scrolls.get(location.hash) ?? 0 });
    if (page.isConnected) onScreen = result ?? null;
    restoreFocus(page, place);
  } catch (err) {
    if (page.isConnected) fill(page, h("p", { class: "error" }, err.message));
  }
  return page;
}

let lastRoute = null;
start((r) => {
  lastRoute = r;
  route(r);
});

async function refresh() {
  if (onScreen?.refresh) {
    try {
      await onScreen.refresh();
    } catch (err) {
      toast(err.message);
    }
    return;
  }
  const top = main.scrollTop;
  const page = await route(lastRoute);
  if (page.isConnected) main.scrollTop = top;
}

const showSync = (s) => {
  setCoverRound(s.covers);
  fill(syncLine, syncLabel(s));
};
let polling = false;

async function checkSync() {
  try {
    const s = await get("/api/sync");
    showSync(s);
    if (s.running) pollSync();
  } catch {
    // the first check is silent
  }
}

async function pollSync() {
  if (polling) return;
  polling = true;
  try {
    for (;;) {
      const s = await get("/api/sync");
      showSync(s);
      if (!s.running) {
        if (!s.error && s.finished_at !== null) {
          browse.invalidate();
          await refresh();
        }
        return;
      }
      await new Promise((resolve) => setTimeout(resolve, 2000));
    }
  } catch (err) {
    syncLine.textContent = err.message;
  } finally {
    polling = false;
  }
}

async function startSync() {
  try {
    showSync(await post("/api/sync", {}));
    pollSync();
  } catch (err) {
    toast(err.message);
    checkSync();
  }
}

document.addEventListener("vantor:sync", () => startSync());
document.addEventListener("vantor:starred", (e) => {
  if (e.detail?.kind === "album") browse.invalidate();
  else if (lastRoute?.name === "tracks" && lastRoute.params.view === "favourites") refresh();
});

checkSync();

// A page brought back by Back or Forward is the library as it was: it is asked for again, which
// leads to the sign-in page once the session has ended.
window.addEventListener("pageshow", (e) => {
  if (e.persisted) location.reload();
});
