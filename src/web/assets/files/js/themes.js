// The colour schemes, applied as custom properties on the root element, and the
// fitting of a user's accent colour so that it stays readable on every scheme.
import { read, write } from "./prefs.js";

const PROPS = ["bg", "surface", "elevated", "border", "fg", "muted", "wash", "accent", "on-accent"];

function scheme(key, name, description, dark, colours) {
  return { key, name, description, dark, colours: Object.fromEntries(PROPS.map((p, i) => [p, colours[i]])) };
}

export const SCHEMES = [
  scheme("monolith", "Monolith", "Void black · Pure monochrome", true, ["#090909", "#111111", "#181818", "#2a2a2a", "#eeeeee", "#989898", "#1e1e1e", "#ffffff", "#090909"]),
  scheme("carbon", "Carbon", "Anodized black · Safety orange", true, ["#0d0d0d", "#141414", "#1c1c1c", "#2c2c2c", "#e8e8e8", "#989898", "#212121", "#ff8234", "#0a0a0a"]),
  scheme("vesper", "Vesper", "Matte charcoal · Tungsten amber", true, ["#101010", "#171717", "#1f1f1f", "#2f2f2f", "#e6e6e6", "#9a9a9a", "#242424", "#f2b36b", "#0d0d0d"]),
  scheme("steel", "Steel", "Machined graphite · Blueprint blue", true, ["#141414", "#1b1b1b", "#232323", "#343434", "#e8e8e8", "#9e9e9e", "#282828", "#62a8ff", "#0b0b0b"]),
  scheme("chalk", "Chalk", "Stark white · Pure monochrome", false, ["#f7f7f7", "#eeeeee", "#ffffff", "#d4d4d4", "#0d0d0d", "#5c5c5c", "#e5e5e5", "#111111", "#ffffff"]),
  scheme("swiss", "Swiss", "Poster stock · Signal red", false, ["#f4f4f1", "#eaeae6", "#fcfcfa", "#cfcfc9", "#0e0e0d", "#575753", "#e0e0da", "#d41a1a", "#ffffff"]),
  scheme("newsprint", "Newsprint", "Raw broadsheet · Industrial orange", false, ["#f0eee8", "#e6e3db", "#f8f7f3", "#cbc7bc", "#121210", "#5a5852", "#dcd8ce", "#c84000", "#ffffff"]),
  scheme("concrete", "Concrete", "Poured concrete · Klein blue", false, ["#e2e2de", "#d7d7d2", "#ededeb", "#b8b8b0", "#0e0e0d", "#4a4a45", "#ccccc5", "#0033c4", "#ffffff"]),
];

export const DEFAULT = "monolith";
const ACCENT_MIN_LC = 50;
const LIGHTNESS_STEP = 0.02;

const ALIASES = {
  monolith: ["chrome", "ink", "null", "lacquer"],
  carbon: ["signal", "darkroom", "diode", "tokyo"],
  vesper: ["raster", "vinyl", "shell", "phosphor"],
  steel: ["ice", "cobalt", "ghost", "acid", "vector", "ultraviolet"],
  chalk: ["paper", "vellum"],
  swiss: ["matcha"],
  newsprint: ["studio", "bone", "terracotta", "zine"],
};
const ALIAS_OF = new Map(Object.entries(ALIASES).flatMap(([key, names]) => names.map((n) => [n, key])));


export function resolve(name) {
  if (!name) return DEFAULT;
  if (SCHEMES.some((s) => s.key === name)) return name;
  return ALIAS_OF.get(name) ?? DEFAULT;
}

export function current() {
  return resolve(read("vantor.scheme"));
}

function schemeOf(key) {
  return SCHEMES.find((s) => s.key === resolve(key));
}

const HEX = /^#[0-9a-f]{6}$/i;

export function customAccent() {
  const text = read("vantor.accent");
  return text && HEX.test(text) ? text.toLowerCase() : null;
}

// ---- colour ----

function channels(hex) {
  return [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
}

const toLinear = (c) => (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
const toGamma = (c) => (c <= 0.0031308 ? 12.92 * c : 1.055 * c ** (1 / 2.4) - 0.055);

function hexToOklch(hex) {
  const [r, g, b] = channels(hex).map((c) => toLinear(c / 255));
  const l = Math.cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const m = Math.cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const s = Math.cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  const L = 0.2104542553 * l + 0.793617785 * m - 0.0040720468 * s;
  const A = 1.9779984951 * l - 2.428592205 * m + 0.4505937099 * s;
  const B = 0.0259040371 * l + 0.7827717662 * m - 0.808675766 * s;
  return { l: Math.min(1, Math.max(0, L)), c: Math.hypot(A, B), h: Math.atan2(B, A) };
}

function oklchToHex({ l, c, h }) {
  const A = c * Math.cos(h);
  const B = c * Math.sin(h);
  const l_ = (l + 0.3963377774 * A + 0.2158037573 * B) ** 3;
  const m_ = (l - 0.1055613458 * A - 0.0638541728 * B) ** 3;
  const s_ = (l - 0.0894841775 * A - 1.291485548 * B) ** 3;
  const rgb = [
    4.0767416621 * l_ - 3.3077115913 * m_ + 0.2309699292 * s_,
    -1.2684380046 * l_ + 2.6097574011 * m_ - 0.3413193965 * s_,
    -0.0041960863 * l_ - 0.7034186147 * m_ + 1.707614701 * s_,
  ];
  return `#${rgb
    .map((v) => Math.round(toGamma(Math.min(1, Math.max(0, v))) * 255))
    .map((v) => v.toString(16).padStart(2, "0"))
    .join("")}`;
}

function screenLuminance(hex) {
  const [r, g, b] = channels(hex).map((c) => (c / 255) ** 2.4);
  const y = 0.2126729 * r + 0.7151522 * g + 0.072175 * b;
  return y < 0.022 ? y + (0.022 - y) ** 1.414 : y;
}

/// The APCA lightness contrast (Lc) of text on a background; negative for light text.
export function apca(text, bg) {
  const yt = screenLuminance(text);
  const yb = screenLuminance(bg);
  if (Math.abs(yb - yt) < 0.0005) return 0;
  if (yb > yt) {
    const s = (yb ** 0.56 - yt ** 0.57) * 1.14;
    return s < 0.1 ? 0 : (s - 0.027) * 100;
  }
  const s = (yb ** 0.65 - yt ** 0.62) * 1.14;
  return s > -0.1 ? 0 : (s + 0.027) * 100;
}

/// The accent and its text colour on one scheme: the custom accent, lightened on a
/// dark scheme or darkened on a light one until it reads on the background.
export function accentFor(key, custom) {
  const s = schemeOf(key);
  if (!custom) return { accent: s.colours.accent, onAccent: s.colours["on-accent"] };
  const bg = s.colours.bg;
  const lch = hexToOklch(custom);
  let candidate = custom.toLowerCase();
  while (Math.abs(apca(candidate, bg)) < ACCENT_MIN_LC && (s.dark ? lch.l < 1 : lch.l > 0)) {
    lch.l = s.dark ? Math.min(1, lch.l + LIGHTNESS_STEP) : Math.max(0, lch.l - LIGHTNESS_STEP);
    candidate = oklchToHex(lch);
  }
  const white = Math.abs(apca("#ffffff", candidate));
  const black = Math.abs(apca("#0c0c0c", candidate));
  return { accent: candidate, onAccent: white >= black ? "#ffffff" : "#0c0c0c" };
}

export function apply(name, custom = customAccent()) {
  const key = resolve(name);
  const s = schemeOf(key);
  const root = document.documentElement;
  for (const [prop, value] of Object.entries(s.colours)) root.style.setProperty(`--${prop}`, value);
  const { accent, onAccent } = accentFor(key, custom);
  for (const prop of ["accent", "link", "danger"]) root.style.setProperty(`--${prop}`, accent);
  root.style.setProperty("--on-accent", onAccent);
  root.style.colorScheme = s.dark ? "dark" : "light";
  write("vantor.scheme", key);
  return key;
}

export function setCustomAccent(hex) {
  const value = hex && HEX.test(hex) ? hex.toLowerCase() : null;
  write("vantor.accent", value);
  return apply(current(), value);
}
