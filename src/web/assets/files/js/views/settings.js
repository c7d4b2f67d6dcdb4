// The settings page: schemes and accent, density, catalog numbers, ReplayGain,
// scrobbling, the queue, the library sync and signing out.
import { get } from "../api.js";
import { RG_MODES } from "../player.js";
import { DENSITIES, getDensity, getShowCatno, setDensity, setShowCatno } from "../prefs.js";
import { accentFor, apply, current, customAccent, SCHEMES, setCustomAccent } from "../themes.js";
import { fill, h, label, syncLabel, toast } from "../ui.js";

function row(title, desc, ...control) {
  return h(
    "div",
    { class: "setting-row" },
    h("div", { class: "setting-text" }, h("div", { class: "setting-title" }, title), h("div", { class: "setting-desc muted" }, desc)),
    h("div", { class: "setting-ctrl" }, control),
  );
}

function seg(options, currentValue, pick) {
  return h(
    "div",
    { class: "seg-group" },
    options.map(([value, text]) =>
      h("button", { type: "button", class: value === currentValue ? "seg-btn active" : "seg-btn", "aria-pressed": String(value === currentValue), onclick: () => pick(value) }, text),
    ),
  );
}

function syncLine(s) {
  if (!s) return "Ready";
  if (s.running) return "Sync in progress…";
  if (s.sign_in) return syncLabel(s);
  if (s.error) return `Error: ${s.error}`;
  if (s.finished_at !== null && s.finished_at !== undefined) return `${Number(s.albums).toLocaleString()} albums indexed`;
  return "Ready";
}

export function createRenderer({ player, startSync }) {
  return async function render(el) {
    let sync = null;
    try {
      sync = await get("/api/sync");
    } catch {
      sync = null;
    }
    if (!el.isConnected) return;
    // Each choice draws the page again; the keys stay on the control in the same place, or on the
    // next one where it went away or can no longer be pressed, rather than dropping to the body.
    const controls = () => [...el.querySelectorAll("button:not(:disabled), input, a[href]")];
    const draw = () => {
      const focused = controls().indexOf(document.activeElement);
      drawPage();
      if (focused >= 0) controls()[Math.min(focused, controls().length - 1)]?.focus({ preventScroll: true });
    };
    const drawPage = () => {
      const active = current();
      const custom = customAccent();
      const card = (s) => {
        const accent = accentFor(s.key, custom).accent;
        const swatch = (colour) => {
          const el_ = h("span", { class: "swatch" });
          el_.style.background = colour;
          return el_;
        };
        return h(
          "button",
          { type: "button", class: s.key === active ? "theme-card active" : "theme-card", onclick: () => { apply(s.key); draw(); } },
          h("span", { class: "swatches" }, swatch(s.colours.bg), swatch(s.colours.surface), swatch(s.colours.fg), swatch(accent)),
          h("span", { class: "theme-name" }, s.name, s.key === active ? h("span", { class: "badge" }, "ACTIVE") : null),
          h("span", { class: "theme-desc muted" }, s.description),
        );
      };
      const picker = h("input", { type: "color", "aria-label": "Custom accent colour" });
      picker.value = custom ?? accentFor(active, null).accent;
      picker.addEventListener("input", () => setCustomAccent(picker.value));
      picker.addEventListener("change", () => {
        setCustomAccent(picker.value);
        draw();
      });
      const schemeName = SCHEMES.find((s) => s.key === active).name;
      const queued = player.queue.items.length;
      fill(
        el,
        h(
          "div",
          { class: "settings-page" },
          h("div", { class: "settings-head" }, label(`CONFIGURATION · ${schemeName.toUpperCase()}`), h("h1", {}, "Settings")),
          h("div", { class: "settings-sec-head" }, h("span", { class: "sec-num" }, "01"), h("span", {}, "APPEARANCE")),
          label("DARK"),
          h("div", { class: "theme-grid" }, SCHEMES.filter((s) => s.dark).map(card)),
          label("LIGHT"),
          h("div", { class: "theme-grid" }, SCHEMES.filter((s) => !s.dark).map(card)),
          row(
            "Custom Accent",
            custom ? `${custom.toUpperCase()} on every scheme · lightness adjusted where needed to stay readable` : "Using each scheme's own accent · pick a colour to override it",
            picker,
            custom ? h("button", { type: "button", class: "btn-box", onclick: () => { setCustomAccent(null); draw(); } }, "RESET") : null,
          ),
          row("Interface Density", "Row spacing and album grid density", seg(DENSITIES.map((d) => [d, d.toUpperCase()]), getDensity(), (d) => { setDensity(d); draw(); })),
          row("Catalog Numbers", "Show record label catalog numbers in tables and headers", seg([[false, "OFF"], [true, "ON"]], getShowCatno(), (on) => { setShowCatno(on); draw(); })),
          h("div", { class: "settings-sec-head" }, h("span", { class: "sec-num" }, "02"), h("span", {}, "AUDIO & PLAYBACK")),
          row("ReplayGain Normalization", "Loudness leveling via Web Audio GainNode with peak protection", seg(RG_MODES.map((m) => [m, m.toUpperCase()]), player.rgMode, (m) => { player.setRgMode(m); draw(); })),
          row("Scrobble Plays", "Report now playing and completed listens to Navidrome", seg([[false, "OFF"], [true, "ON"]], player.scrobbleEnabled, (on) => { player.setScrobble(on); draw(); })),
          row(
            "Playback Queue",
            `${queued} tracks in current queue`,
            h("button", { type: "button", class: "btn-box", disabled: queued === 0, onclick: () => { player.clear(); toast("Queue cleared"); draw(); } }, "CLEAR QUEUE"),
          ),
          h("div", { class: "settings-sec-head" }, h("span", { class: "sec-num" }, "03"), h("span", {}, "LIBRARY & SESSION")),
          row("Library Index", syncLine(sync), h("button", { type: "button", class: "btn-box", onclick: () => { startSync(); toast("Syncing library…"); } }, "RESYNC LIBRARY")),
          row("Session", "End this browser session and return to sign-in", h("form", { method: "post", action: "/logout" }, h("button", { type: "submit", class: "btn-box" }, "SIGN OUT"))),
        ),
      );
    };
    draw();
  };
}
