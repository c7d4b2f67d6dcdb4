// Display preferences kept per browser: row density and the catalog-number switch.

export const DENSITIES = ["compact", "normal", "spacious"];

/// Local storage that may be blocked or full: a failed read counts as missing.
export function read(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

/// Stores a text, or removes the key for null; answers whether storage took it.
export function write(key, value) {
  try {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export function getDensity() {
  const stored = read("vantor.density");
  return DENSITIES.includes(stored) ? stored : "normal";
}

export function setDensity(mode) {
  const value = DENSITIES.includes(mode) ? mode : "normal";
  write("vantor.density", value);
  document.documentElement.dataset.density = value;
  return value;
}

export function getShowCatno() {
  return read("vantor.catno") !== "0";
}

export function setShowCatno(on) {
  write("vantor.catno", on ? "1" : "0");
  document.documentElement.dataset.catno = on ? "on" : "off";
  return Boolean(on);
}

export function applyPrefs() {
  document.documentElement.dataset.density = getDensity();
  document.documentElement.dataset.catno = getShowCatno() ? "on" : "off";
}
