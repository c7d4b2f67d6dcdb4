// The search palette: a modal dialog that searches while the user types and opens a
// result with the keyboard.
import { get } from "./api.js";
import { go } from "./router.js";
import { filterParams, h, play } from "./ui.js";

const SHOW = { labels: 5, artists: 5, albums: 6, tracks: 8 };
let open_ = null;

// Several artists as the pages name them, not in the server's own joined form.
const names = (refs) => (refs ?? []).map((r) => r.name).join(", ");

export function isOpen() {
  return open_ !== null;
}

function isTextField(el) {
  if (!el) return false;
  if (el.isContentEditable) return true;
  const tag = el.tagName;
  return tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT";
}

export function open() {
  if (open_) {
    open_.input.focus();
    return;
  }
  const input = h("input", {
    type: "text",
    role: "combobox",
    "aria-autocomplete": "list",
    "aria-controls": "palette-list",
    "aria-expanded": "false",
    placeholder: "search labels, artists, albums, tracks",
    "aria-label": "search",
    autocomplete: "off",
    spellcheck: "false",
  });
  const chips = h("div", { class: "chips" });
  const list = h("div", { id: "palette-list", role: "listbox", "aria-label": "results" });
  const more = h("div", { class: "more-line" });
  const status = h("div", { class: "muted", role: "status" });
  const box = h("div", { class: "palette-box" }, input, chips, h("div", { class: "palette-results" }, list, more, status));
  const dialog = h("dialog", { class: "palette", "aria-label": "search" }, box);
  const state = { dialog, input, entries: [], selected: -1, seq: 0, timer: 0 };
  open_ = state;

  const close = () => {
    if (open_ !== state) return;
    open_ = null;
    clearTimeout(state.timer);
    window.removeEventListener("hashchange", close);
    if (dialog.open) dialog.close();
    dialog.remove();
  };
  const clear = (text = "", cls = "muted") => {
    state.entries = [];
    state.selected = -1;
    input.removeAttribute("aria-activedescendant");
    input.setAttribute("aria-expanded", "false");
    chips.replaceChildren();
    list.replaceChildren();
    more.replaceChildren();
    status.className = cls;
    status.textContent = text;
  };
  const select = (i) => {
    if (!state.entries.length) return;
    state.entries[state.selected]?.el.classList.remove("selected");
    state.entries[state.selected]?.el.setAttribute("aria-selected", "false");
    state.selected = i;
    const { el } = state.entries[i];
    el.classList.add("selected");
    el.setAttribute("aria-selected", "true");
    input.setAttribute("aria-activedescendant", el.id);
    el.scrollIntoView({ block: "nearest" });
  };
  const choose = (entry) => {
    close();
    entry.action();
  };
  const entry = (text, second, action) => {
    const index = state.entries.length;
    const el = h(
      "button",
      { class: "hit", type: "button", role: "option", "aria-selected": "false", id: `palette-hit-${index}`, tabindex: "-1" },
      h("span", { class: "hit-text" }, text),
      second ? h("span", { class: "muted hit-second" }, second) : null,
    );
    const item = { el, action };
    el.addEventListener("click", () => choose(item));
    state.entries.push(item);
    return el;
  };
  const group = (name, els) => (els.length ? h("div", { role: "group", "aria-label": name }, h("div", { class: "label", "aria-hidden": "true" }, name), els) : null);

  async function search() {
    const q = input.value.trim();
    const mine = ++state.seq;
    if (!q) {
      clear();
      return;
    }
    let answer;
    try {
      answer = await get("/api/search", { q });
    } catch (err) {
      if (mine === state.seq && open_ === state) clear(err.message, "error");
      return;
    }
    if (mine !== state.seq || open_ !== state) return;
    const found = answer.labels.length || answer.artists.length || answer.albums.length || answer.tracks.length;
    clear(found ? "" : "nothing found.");
    input.setAttribute("aria-expanded", String(Boolean(found)));
    chips.append(...answer.chips.map((c) => h("span", { class: "chip" }, c)));
    list.append(
      ...[
        group("labels", answer.labels.slice(0, SHOW.labels).map((l) => entry(l.name, `${l.release_count} releases`, () => go("browse", filterParams("labels", l.key))))),
        group("artists", answer.artists.slice(0, SHOW.artists).map((a) => entry(a.name, String(a.count), () => go("browse", filterParams("artists", a.key))))),
        group("albums", answer.albums.slice(0, SHOW.albums).map((a) => entry(a.name, names(a.artists), () => go("album", { id: a.id })))),
        group("tracks", answer.tracks.slice(0, SHOW.tracks).map((t) => entry(t.title, `${names(t.artists) || t.artist} — ${t.album ?? ""}`, () => play([t], 0, "now")))),
      ].filter(Boolean),
    );
    if (answer.albums.length || answer.tracks.length) {
      const all = h("a", { class: "more", href: `#/search?q=${encodeURIComponent(q)}` }, "all results");
      all.addEventListener("click", close);
      more.append(all);
    }
  }

  input.addEventListener("input", () => {
    clearTimeout(state.timer);
    state.timer = setTimeout(search, 150);
  });
  input.addEventListener("keydown", (e) => {
    const n = state.entries.length;
    if (e.key === "ArrowDown") {
      e.preventDefault();
      if (n) select(state.selected < 0 ? 0 : (state.selected + 1) % n);
    } else if (e.key === "ArrowUp") {
      e.preventDefault();
      if (n) select(state.selected <= 0 ? n - 1 : state.selected - 1);
    } else if (e.key === "Enter") {
      e.preventDefault();
      if (state.selected >= 0) choose(state.entries[state.selected]);
      else if (input.value.trim()) {
        const q = input.value.trim();
        close();
        go("search", { q });
      }
    }
  });
  dialog.addEventListener("close", close);
  // An address typed or a history step goes to another page: the search stays behind.
  window.addEventListener("hashchange", close);
  dialog.addEventListener("click", (e) => {
    if (e.target === dialog) close();
  });
  document.body.append(dialog);
  dialog.showModal();
  input.focus();
}

export function installPalette() {
  document.addEventListener("keydown", (e) => {
    if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === "k") {
      e.preventDefault();
      open();
      return;
    }
    if (e.key === "/" && !e.ctrlKey && !e.metaKey && !e.altKey && !isTextField(document.activeElement)) {
      e.preventDefault();
      open();
    }
  });
}
