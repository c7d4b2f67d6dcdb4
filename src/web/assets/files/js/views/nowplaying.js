// What stays on screen whatever view is open: the now-playing bar, the queue drawer
// and the playback keys. It holds no playback state; it redraws on the player's events.
import { isOpen as paletteOpen } from "../palette.js";
import { href } from "../router.js";
import { sliderTarget } from "../slider.js";
import { cover, fill, fmtDuration, h, label, link, refLinks } from "../ui.js";

const REPEAT_TEXT = { off: "repeat off", all: "repeat all", one: "repeat one" };
const SEEK_STEP_SECS = 5;
const SEEK_PAGE_SECS = 30;

// Whether the element with the focus got it by a key. Chromium calls a clicked button
// `:focus-visible` once any key is pressed, so the page notes how the focus came itself.
let keyInput = false;
let focusByKey = false;
document.addEventListener("pointerdown", () => (keyInput = false), { capture: true });
document.addEventListener("keydown", () => (keyInput = true), { capture: true });
document.addEventListener("focusin", () => (focusByKey = keyInput), { capture: true });

/// Whether Space belongs to the focused element: a button or link reached by keyboard.
export function ownsSpace(target) {
  if (!target?.matches) return false;
  return target.matches("button, a[href], summary") && focusByKey;
}

function isTextField(el) {
  if (!el) return false;
  if (el.isContentEditable) return true;
  if (el.tagName === "TEXTAREA" || el.tagName === "SELECT") return true;
  return el.tagName === "INPUT" && el.type !== "range";
}

export function install(player, { footer, drawer, app }) {
  let drawnTrack = null;
  let dragging = false;
  let dragFrom = null;
  let focusTo = null;
  let rowButtons = [];

  const btn = (text, onclick, attrs = {}) => h("button", { type: "button", ...attrs, onclick }, text);
  const art = h("div", { class: "np-art" });
  const meta = h("div", { class: "np-meta" });
  const playBtn = btn("play", () => player.toggle(), { class: "np-play" });
  const elapsed = h("span", { class: "time" });
  const total = h("span", { class: "time muted" });
  const seekBar = h("input", { type: "range", class: "np-seek", min: "0", max: "1", step: "any", "aria-label": "seek" });
  const volNum = h("input", { type: "number", class: "np-volnum num", min: "0", max: "100", step: "1", "aria-label": "volume" });
  const volBar = h("input", { type: "range", class: "np-vol", min: "0", max: "100", step: "1", "aria-label": "volume" });
  const shuffleBtn = btn("shuffle", () => player.toggleShuffle(), { class: "opt" });
  const repeatBtn = btn("", () => player.cycleRepeat(), { class: "opt" });
  const starBtn = btn("", () => player.toggleStar(), { class: "opt" });
  const rgBtn = btn("", () => player.cycleRg(), { class: "opt", title: "ReplayGain" });
  const queueBtn = btn("", () => toggleDrawer(), { class: "opt", "aria-controls": "queue" });
  const bar = h(
    "div",
    { class: "np" },
    art,
    meta,
    h("div", { class: "np-transport" }, btn("prev", () => player.prev()), playBtn, btn("next", () => player.next())),
    h("div", { class: "np-progress" }, elapsed, seekBar, total),
    h("div", { class: "np-volume" }, volNum, volBar),
    h("div", { class: "np-opts" }, shuffleBtn, repeatBtn, starBtn, rgBtn, queueBtn),
  );

  seekBar.addEventListener("input", () => {
    dragging = true;
    elapsed.textContent = fmtDuration(Number(seekBar.value));
  });
  seekBar.addEventListener("change", () => {
    dragging = false;
    player.seek(Number(seekBar.value));
  });
  const sliderKeys = (slider, steps, apply) =>
    slider.addEventListener("keydown", (e) => {
      if (e.ctrlKey || e.metaKey || e.altKey) return;
      const to = sliderTarget(e.key, Number(slider.value), Number(slider.max), steps);
      if (to === undefined) return;
      e.preventDefault();
      apply(to);
    });
  sliderKeys(seekBar, { step: SEEK_STEP_SECS, page: SEEK_PAGE_SECS }, (secs) => {
    if (!player.duration) return;
    player.seek(secs);
    showTime();
  });
  sliderKeys(volBar, { step: 5, page: 20 }, (v) => setVolume(String(v)));
  const setVolume = (text) => {
    const v = text.trim() === "" ? 0 : Number(text);
    if (!Number.isFinite(v)) return;
    player.setVolume(Math.min(100, Math.max(0, v)) / 100);
    showVolume();
  };
  const showVolume = () => {
    const v = String(Math.round(player.volume * 100));
    volNum.value = v;
    volBar.value = v;
  };
  volBar.addEventListener("input", () => setVolume(volBar.value));
  volNum.addEventListener("change", () => setVolume(volNum.value));

  function showTime() {
    const d = player.duration;
    seekBar.max = String(d || 1);
    if (!dragging) {
      seekBar.value = String(Math.min(player.position, d || player.position));
      elapsed.textContent = fmtDuration(player.position);
    }
    total.textContent = fmtDuration(d);
  }

  function credits(t) {
    const dot = () => h("span", { class: "muted" }, " · ");
    const parts = [];
    parts.push(t.artists?.length ? refLinks(t.artists, "artists") : t.artist);
    if (t.label) parts.push(refLinks([t.label], "labels"));
    if (t.catno) parts.push(h("span", { class: "catno" }, t.catno));
    return parts.flatMap((p, i) => (i ? [dot(), p] : [p]));
  }

  function drawTrack(t) {
    const img = cover(t.album_id || t.id, 300, t.album ?? "");
    img.loading = "eager";
    fill(art, t.album_id ? h("a", { href: href("album", { id: t.album_id }) }, img) : img);
    fill(
      meta,
      h("div", { class: "np-title" }, t.album_id ? link("album", { id: t.album_id }, t.title) : t.title),
      h("div", { class: "np-sub muted" }, credits(t)),
    );
  }

  function update() {
    const t = player.current;
    if (!t) {
      footer.replaceChildren();
      drawnTrack = null;
    } else {
      if (bar.parentNode !== footer) footer.replaceChildren(bar);
      if (t !== drawnTrack) {
        drawnTrack = t;
        drawTrack(t);
      }
      playBtn.textContent = player.playing ? "pause" : "play";
      const q = player.queue;
      shuffleBtn.classList.toggle("active", q.shuffle);
      shuffleBtn.setAttribute("aria-pressed", String(q.shuffle));
      repeatBtn.textContent = REPEAT_TEXT[q.repeat];
      repeatBtn.classList.toggle("active", q.repeat !== "off");
      starBtn.textContent = t.starred ? "★ starred" : "☆ star";
      starBtn.setAttribute("aria-pressed", String(Boolean(t.starred)));
      rgBtn.textContent = `rg ${player.rgMode}`;
      showVolume();
      showTime();
    }
    queueBtn.textContent = `queue ${player.queue.items.length}`;
    queueBtn.setAttribute("aria-expanded", String(app.classList.contains("queue-open")));
    if (app.classList.contains("queue-open")) drawQueue();
  }

  // ---- the queue drawer ----

  const summary = h("span", { class: "muted" });
  const list = h("ol", { class: "queue-list" });
  const closeBtn = btn("close", () => toggleDrawer(false));
  fill(
    drawer,
    h(
      "div",
      { class: "queue-head" },
      label("queue"),
      summary,
      h(
        "div",
        { class: "row" },
        btn("mix from this", () => player.current && player.mix({ track: player.current.id })),
        btn("clear", () => player.clear()),
        closeBtn,
      ),
    ),
    list,
  );

  function queueRow(t, i, n, current) {
    const act = (text, aria, disabled, fn) =>
      h("button", { type: "button", class: "act", "aria-label": aria, disabled, onclick: fn }, text);
    const up = act("↑", `move ${t.title} up`, i === 0, () => {
      focusTo = i - 1;
      player.move(i, i - 1);
    });
    const down = act("↓", `move ${t.title} down`, i === n - 1, () => {
      focusTo = i + 1;
      player.move(i, i + 1);
    });
    const remove = act("remove", `remove ${t.title}`, false, () => {
      focusTo = i;
      player.remove(i);
    });
    const play = h("button", { type: "button", class: "play", onclick: () => player.jumpTo(i) }, t.title);
    // A redraw gives the keys back to the same place in the row, the title among them.
    rowButtons.push([play, up, down, remove]);
    const row = h(
      "li",
      { class: i === current ? "current" : "", draggable: "true" },
      h("span", { class: "muted" }, i + 1),
      h("span", { class: "q-title" }, play, h("span", { class: "muted q-dash" }, "—"), h("span", { class: "q-artist" }, t.artist)),
      h("span", { class: "muted time" }, fmtDuration(t.duration)),
      h("span", { class: "q-acts" }, up, down, remove),
    );
    row.addEventListener("dragstart", (e) => {
      dragFrom = i;
      e.dataTransfer.effectAllowed = "move";
      e.dataTransfer.setData("text/plain", String(i));
    });
    row.addEventListener("dragover", (e) => {
      if (dragFrom === null) return;
      e.preventDefault();
      row.classList.add("drop");
    });
    row.addEventListener("dragleave", () => row.classList.remove("drop"));
    row.addEventListener("drop", (e) => {
      row.classList.remove("drop");
      if (dragFrom === null) return;
      e.preventDefault();
      const from = dragFrom;
      dragFrom = null;
      player.move(from, i);
    });
    row.addEventListener("dragend", () => (dragFrom = null));
    return row;
  }

  function drawQueue() {
    const q = player.queue;
    const secs = q.items.reduce((sum, t) => sum + (t.duration ?? 0), 0);
    summary.textContent = q.items.length ? `${q.items.length} tracks · ${fmtDuration(secs)}` : "empty";
    const scroll = list.scrollTop;
    let focused = null;
    rowButtons.forEach((buttons, r) => {
      const c = buttons.indexOf(document.activeElement);
      if (c >= 0) focused = { row: r, col: c };
    });
    rowButtons = [];
    list.replaceChildren(...q.items.map((t, i) => queueRow(t, i, q.items.length, q.index)));
    list.scrollTop = scroll;
    const target = focusTo;
    focusTo = null;
    if (!focused) return;
    const row = Math.min(target ?? focused.row, rowButtons.length - 1);
    if (row < 0) return;
    const buttons = rowButtons[row];
    const button = buttons[focused.col].disabled ? buttons.find((b) => !b.disabled) : buttons[focused.col];
    button?.focus({ preventScroll: row === focused.row });
  }

  // The drawer takes the keys when it opens, on the current track or else its close button, and
  // gives them back to the queue button when it closes with them inside.
  function toggleDrawer(force) {
    const wasOpen = app.classList.contains("queue-open");
    const hadKeys = drawer.contains(document.activeElement);
    const open = app.classList.toggle("queue-open", force);
    holdTab();
    update();
    if (open) {
      drawQueue();
      const cur = list.children[player.queue.index];
      cur?.scrollIntoView({ block: "center" });
      if (!wasOpen) (cur?.querySelector("button.play") ?? closeBtn).focus({ preventScroll: true });
    } else if (hadKeys) {
      queueBtn.focus();
    }
  }
  // A narrow window shows the drawer over everything else, which Tab must not wander into.
  const covering = matchMedia("(max-width: 720px)");
  function holdTab() {
    const modal = covering.matches && app.classList.contains("queue-open");
    for (const el of app.children) if (el !== drawer) el.inert = modal;
  }
  covering.addEventListener("change", holdTab);
  drawer.addEventListener("keydown", (e) => {
    if (e.key !== "Escape" || !app.classList.contains("queue-open")) return;
    e.preventDefault();
    toggleDrawer(false);
  });

  // ---- keys ----

  document.addEventListener("keydown", (e) => {
    if (e.ctrlKey || e.metaKey || e.altKey || paletteOpen()) return;
    const target = document.activeElement;
    if (isTextField(target)) return;
    if (e.key === " ") {
      if (ownsSpace(target)) return;
      e.preventDefault();
      player.toggle();
    } else if ((e.key === "ArrowLeft" || e.key === "ArrowRight") && !(target?.tagName === "INPUT" && target.type === "range")) {
      e.preventDefault();
      const forward = e.key === "ArrowRight";
      if (e.shiftKey) forward ? player.next() : player.prev();
      else player.seek(player.position + (forward ? 10 : -10));
    }
  });

  player.addEventListener("change", update);
  player.addEventListener("time", () => player.current && showTime());
  update();
}
