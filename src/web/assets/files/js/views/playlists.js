// The playlists of the server: the index and one playlist.
import { get } from "../api.js";
import { href } from "../router.js";
import { trackTable } from "../tracklist.js";
import { cover, fill, fmtDuration, h, label, link, play } from "../ui.js";

export async function renderList(el) {
  fill(el, h("p", { class: "muted" }, "loading…"));
  const lists = await get("/api/playlists");
  if (!el.isConnected) return;
  if (!lists.length) {
    fill(el, label("playlists"), h("p", { class: "muted" }, "no playlists."));
    return;
  }
  const card = (p) =>
    h(
      "div",
      { class: "card" },
      h("a", { class: "art", href: href("playlist", { id: p.id }) }, p.cover_art ? cover(p.cover_art, 300, p.name) : null),
      link("playlist", { id: p.id }, p.name, { class: "title" }),
      h("div", { class: "sub" }, `${p.song_count} tracks · ${fmtDuration(p.duration)}`),
    );
  fill(el, label("playlists"), h("div", { class: "grid" }, lists.map(card)));
}

export async function render(el, params) {
  fill(el, h("p", { class: "muted" }, "loading…"));
  const { playlist, tracks } = await get(`/api/playlist/${encodeURIComponent(params.id)}`);
  if (!el.isConnected) return;
  const none = tracks.length === 0;
  const button = (text, mode) => h("button", { class: "btn-box", type: "button", disabled: none, onclick: () => play(tracks, 0, mode) }, text);
  fill(
    el,
    h(
      "div",
      { class: "label-header" },
      label("playlist"),
      h("h1", {}, playlist.name),
      playlist.comment ? h("p", { class: "muted" }, playlist.comment) : null,
      h("p", { class: "muted" }, `${tracks.length} tracks · ${fmtDuration(playlist.duration)}`),
      h("div", { class: "row buttons" }, button("play all", "now"), button("next", "next"), button("add", "add")),
    ),
    none ? h("p", { class: "muted" }, "empty playlist.") : trackTable(tracks),
  );
}
