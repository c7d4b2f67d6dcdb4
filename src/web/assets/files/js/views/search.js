// The full search results page.
import { get } from "../api.js";
import { go } from "../router.js";
import { fill, filterParams, h, label, link } from "../ui.js";
import { trackTable } from "../tracklist.js";
import { albumCard, yearSpan } from "./browse.js";

function section(name, items, body) {
  if (!items.length) return null;
  return h("section", { class: "result" }, label(`${name} (${items.length})`), body);
}

function results(answer) {
  const { chips, labels, artists, albums, tracks } = answer;
  const empty = !labels.length && !artists.length && !albums.length && !tracks.length;
  return [
    chips.length ? h("div", { class: "chips" }, chips.map((c) => h("span", { class: "chip" }, c))) : null,
    empty ? h("p", { class: "muted" }, "nothing found.") : null,
    section(
      "labels",
      labels,
      h(
        "ul",
        { class: "facets" },
        labels.map((l) =>
          h(
            "li",
            { class: "facet-list" },
            link("browse", filterParams("labels", l.key), l.name),
            h("span", { class: "muted meta" }, [yearSpan(l.first_year, l.last_year), (l.top_genres ?? []).join(", ")].filter(Boolean).join(" · ")),
            h("span", { class: "count" }, Number(l.release_count).toLocaleString()),
          ),
        ),
      ),
    ),
    section(
      "artists",
      artists,
      h("ul", { class: "facets" }, artists.map((a) => h("li", { class: "facet-list" }, link("browse", filterParams("artists", a.key), a.name), h("span", { class: "count" }, Number(a.count).toLocaleString())))),
    ),
    section("albums", albums, h("div", { class: "grid" }, albums.map((a) => albumCard(a, 300)))),
    section("tracks", tracks, trackTable(tracks)),
  ];
}

export async function render(el, params) {
  const q = params.q ?? "";
  const box = h("input", {
    class: "filter wide",
    type: "search",
    placeholder: "search labels, artists, albums, tracks",
    "aria-label": "search",
    onkeydown: (e) => {
      if (e.key === "Enter") go("search", { q: box.value.trim() });
    },
  });
  box.value = q;
  const area = h("div", { class: "results" }, h("p", { class: "muted" }, q ? "searching…" : "type a search and press enter."));
  fill(el, box, area);
  const load = async () => {
    if (!q) return;
    const answer = await get("/api/search", { q });
    if (el.isConnected) fill(area, results(answer));
  };
  await load();
  return { refresh: load };
}
