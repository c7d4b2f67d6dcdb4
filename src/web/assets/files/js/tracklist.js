// The plain track table of the album, search and playlist pages.
import { fmtDuration, h, link, mix, play, refLinks } from "./ui.js";

/// A double-click on a row plays it, unless it landed on a button or link of its own.
export function shouldRowPlay(target) {
  return !target?.closest?.("button, a");
}

export function discHeading(disc, titles) {
  const title = titles?.[disc] ?? titles?.[String(disc)];
  return title ? `disc ${disc} · ${title}` : `disc ${disc}`;
}

export function trackActions(t) {
  const act = (text, fn) =>
    h("button", {
      class: "act",
      type: "button",
      onclick: (e) => {
        e.stopPropagation();
        fn();
      },
    }, text);
  return [act("next", () => play([t], 0, "next")), act("add", () => play([t], 0, "add")), act("mix", () => mix({ track: t.id }))];
}

const artistKeys = (t) => (t.artists ?? []).map((a) => a.key).join("|");

export function trackTable(tracks, { albumArtists, discTitles } = {}) {
  const albumMode = albumArtists !== undefined;
  const columns = albumMode ? 5 : 6;
  const body = h("tbody");
  const discOf = (t) => t.disc ?? 1;
  const manyDiscs = albumMode && new Set(tracks.map(discOf)).size > 1;
  let lastDisc = null;
  tracks.forEach((t, i) => {
    if (manyDiscs && discOf(t) !== lastDisc) {
      lastDisc = discOf(t);
      body.append(h("tr", { class: "group" }, h("td", { colspan: columns }, discHeading(lastDisc, discTitles))));
    }
    const playHere = () => play(tracks, i, "now");
    const showArtists = (!albumMode || artistKeys(t) !== albumArtists) && (t.artists ?? []).length > 0;
    const row = h(
      "tr",
      { class: "track", ondblclick: (e) => shouldRowPlay(e.target) && playHere() },
      h("td", { class: "num no" }, albumMode ? (t.track ?? "") : i + 1),
      h(
        "td",
        {},
        h("button", { class: "play", type: "button", onclick: playHere }, t.title),
        showArtists ? [h("span", { class: "muted" }, " — "), refLinks(t.artists, "artists")] : null,
      ),
      albumMode ? null : h("td", { class: "muted" }, t.album_id ? link("album", { id: t.album_id }, t.album ?? "") : (t.album ?? "")),
      h("td", { class: "acts" }, trackActions(t)),
      h("td", { class: "num muted" }, t.suffix ?? ""),
      h("td", { class: "num time" }, fmtDuration(t.duration)),
    );
    body.append(row);
  });
  return h("table", { class: "tracks" }, body);
}
