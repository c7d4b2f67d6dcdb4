// One album: its head, its tracks by disc, and the rails of related albums.
import { get, post } from "../api.js";
import { trackTable } from "../tracklist.js";
import { cover, fill, filterParams, fmtDuration, h, label, link, mix, play, refLinks, toast } from "../ui.js";
import { albumCard } from "./browse.js";

const dot = () => h("span", { class: "muted dot" }, " · ");
const count = (n, word) => `${n} ${word}${n === 1 ? "" : "s"}`;

function joined(parts) {
  const out = [];
  for (const part of parts) {
    if (part === null || part === "" || (Array.isArray(part) && part.length === 0)) continue;
    if (out.length) out.push(dot());
    out.push(part);
  }
  return out;
}

function starButton(album) {
  const button = h("button", { class: "star", type: "button" });
  const show = () => {
    button.textContent = album.starred ? "★ starred" : "☆ star";
    button.setAttribute("aria-pressed", String(album.starred));
  };
  button.addEventListener("click", async () => {
    const starred = !album.starred;
    try {
      await post("/api/star", { kind: "album", id: album.id, starred });
    } catch (err) {
      toast(err.message);
      return;
    }
    album.starred = starred;
    show();
    document.dispatchEvent(new CustomEvent("vantor:starred", { detail: { kind: "album", id: album.id, starred } }));
  });
  show();
  return button;
}

export async function render(el, params) {
  fill(el, h("p", { class: "muted" }, "loading…"));
  const answer = await get(`/api/album/${encodeURIComponent(params.id)}`);
  if (!el.isConnected) return;
  const { album, tracks, disc_titles: discTitles, rails } = answer;
  const img = cover(album.id, 600, album.name);
  img.loading = "eager";
  const none = tracks.length === 0;
  // The date as written where it gives the album's year; the year alone where it gives none.
  const dateText = album.date?.trim().startsWith(String(album.year)) ? album.date.trim() : String(album.year);
  const date = album.year !== null ? link("browse", filterParams("decades", String(Math.floor(album.year / 10) * 10)), dateText) : null;
  const head = h(
    "div",
    { class: "album-head" },
    h("div", { class: "art" }, img),
    h(
      "div",
      { class: "album-info" },
      label(album.type?.name ?? "album"),
      h("h1", {}, album.name),
      h("div", { class: "artists" }, refLinks(album.artists, "artists")),
      h("div", { class: "meta" }, joined([refLinks(album.labels, "labels"), album.catno ? h("span", { class: "catno" }, album.catno) : null, date])),
      h("div", { class: "meta muted" }, joined([album.type ? refLinks([album.type], "types") : null, refLinks(album.genres, "genres")])),
      h("div", { class: "meta muted" }, joined([count(none ? album.song_count : tracks.length, "track"), fmtDuration(album.duration), album.plays ? count(album.plays, "play") : null])),
      h(
        "div",
        { class: "row buttons" },
        h("button", { class: "btn-box", type: "button", disabled: none, onclick: () => play(tracks, 0, "now") }, "play"),
        h("button", { class: "btn-box", type: "button", disabled: none, onclick: () => play(tracks, 0, "next") }, "next"),
        h("button", { class: "btn-box", type: "button", disabled: none, onclick: () => play(tracks, 0, "add") }, "add"),
        h("button", { class: "btn-box", type: "button", onclick: () => mix({ album: album.id }) }, "mix"),
        starButton(album),
      ),
    ),
  );
  const body = none
    ? h("p", { class: "muted" }, "no tracks loaded.")
    : trackTable(tracks, { albumArtists: album.artists.map((a) => a.key).join("|"), discTitles });
  const railEls = rails
    .filter((r) => r.albums.length)
    .map((r) => h("section", { class: "rail" }, label(r.title), h("div", { class: "rail-row" }, r.albums.map((a) => albumCard(a, 300)))));
  fill(el, head, body, railEls);
}
