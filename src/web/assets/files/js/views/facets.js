// The facet indexes: labels, artists, genres, decades and release types, as a counted
// list or as shelves of covers, with a type-ahead filter.
import { get } from "../api.js";
import { href } from "../router.js";
import { cover, fill, filterParams, h, label, link, renderPaged } from "../ui.js";
import { yearSpan } from "./browse.js";

const KINDS = ["labels", "artists", "genres", "decades", "types"];
const HAS_SHELVES = ["labels", "artists", "genres", "decades"];

function listRow(kind, entry) {
  const meta = entry.release_count !== undefined ? [yearSpan(entry.first_year, entry.last_year), (entry.top_genres ?? []).join(", ")].filter(Boolean).join(" · ") : "";
  return h(
    "li",
    { class: "facet-list" },
    link("browse", filterParams(kind, entry.key), entry.name, { class: "facet-name" }),
    meta ? h("span", { class: "muted meta" }, meta) : null,
    h("span", { class: "count" }, Number(entry.release_count ?? entry.count).toLocaleString()),
  );
}

function shelf(kind, entry) {
  const meta = [Number(entry.count).toLocaleString(), yearSpan(entry.first_year, entry.last_year), (entry.top_genres ?? []).join(", ")].filter(Boolean).join(" · ");
  return h(
    "section",
    { class: "shelf" },
    h("div", { class: "shelf-head" }, link("browse", filterParams(kind, entry.key), entry.name, { class: "shelf-title" }), h("span", { class: "muted" }, meta)),
    h("div", { class: "shelf-covers" }, entry.covers.slice(0, 5).map((id) => h("a", { class: "art", href: href("album", { id }) }, cover(id, 300)))),
  );
}

export async function render(el, params) {
  const kind = KINDS.includes(params.kind) ? params.kind : "labels";
  const shelves = params.mode === "shelves" && HAS_SHELVES.includes(kind);
  fill(el, h("p", { class: "muted" }, "loading…"));
  const answer = await get(shelves ? `/api/shelves/${kind}` : `/api/facets/${kind}`);
  if (!el.isConnected) return;
  const entries = answer.filter((e) => e.key !== "");
  const list = shelves ? h("div", { class: "shelves" }) : h("ul", { class: "facets" });
  const make = (entry) => (shelves ? shelf(kind, entry) : listRow(kind, entry));
  let pager = null;
  const draw = (text) => {
    pager?.stop();
    list.replaceChildren();
    const needle = text.trim().toLowerCase();
    pager = renderPaged(list, needle ? entries.filter((e) => e.name.toLowerCase().includes(needle)) : entries, make);
  };
  const box = h("input", { class: "filter", type: "search", placeholder: "filter", "aria-label": `filter ${kind}`, oninput: () => draw(box.value) });
  const modes = HAS_SHELVES.includes(kind)
    ? h(
        "span",
        { class: "ctl" },
        link("facet", { kind }, "list", { class: shelves ? "opt" : "opt active", "data-keep": "mode:list" }),
        link("facet", { kind, mode: "shelves" }, "shelves", { class: shelves ? "opt active" : "opt", "data-keep": "mode:shelves" }),
      )
    : null;
  fill(el, label(kind), h("div", { class: "controls" }, h("span", { class: "count" }, `${entries.length.toLocaleString()} ${kind}`), modes, box), list);
  draw("");
}
