// Hash routes: "#/name[/path-param][?k=v&k=v]". Everything is percent-encoded as
// encodeURIComponent does, so ids and filter keys may hold any text.

export const ROUTES = ["browse", "facet", "album", "tracks", "playlist", "playlists", "search", "settings"];
export const PATH_PARAM = { facet: "kind", album: "id", playlist: "id" };
export const DEFAULT = { name: "browse", params: { f: [], sort: "added", desc: "1" } };

function decode(text) {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

export function parse(hash) {
  let text = String(hash ?? "");
  if (text.startsWith("#")) text = text.slice(1);
  if (text.startsWith("/")) text = text.slice(1);
  const q = text.indexOf("?");
  const path = q < 0 ? text : text.slice(0, q);
  const search = q < 0 ? "" : text.slice(q + 1);
  const [name, ...rest] = path.split("/");
  if (!ROUTES.includes(name)) return { name: DEFAULT.name, params: { ...DEFAULT.params, f: [] } };
  const params = name === "browse" ? { f: [] } : {};
  if (PATH_PARAM[name]) params[PATH_PARAM[name]] = decode(rest.join("/"));
  for (const piece of search.split("&")) {
    if (!piece) continue;
    const eq = piece.indexOf("=");
    const key = decode(eq < 0 ? piece : piece.slice(0, eq));
    const value = decode(eq < 0 ? "" : piece.slice(eq + 1));
    if (key === "f") (params.f ??= []).push(value);
    else params[key] = value;
  }
  return { name, params };
}

/// "?k=v&k=v" of a parameter map; lists repeat their key; empty values are left out.
export function query(params = {}) {
  const pairs = [];
  for (const [key, value] of Object.entries(params)) {
    for (const v of Array.isArray(value) ? value : [value]) {
      if (v === undefined || v === null || v === "") continue;
      pairs.push(`${encodeURIComponent(key)}=${encodeURIComponent(v)}`);
    }
  }
  return pairs.length ? `?${pairs.join("&")}` : "";
}

export function href(name, params = {}) {
  const key = PATH_PARAM[name];
  if (!key) return `#/${name}${query(params)}`;
  const { [key]: value, ...rest } = params;
  return `#/${name}/${encodeURIComponent(value ?? "")}${query(rest)}`;
}

export function go(name, params) {
  location.hash = href(name, params);
}

export function start(onRoute) {
  window.addEventListener("hashchange", () => onRoute(parse(location.hash)));
  onRoute(parse(location.hash));
}
