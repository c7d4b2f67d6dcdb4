// The browser player in Chromium, behind the real headers of the shipped vantor-web,
// signed in against the stand-in music server.
import assert from "node:assert/strict";
import { mkdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { outDir, Rig, until } from "./harness.js";

const rig = new Rig();
const streams = (log, id) => log.filter((e) => e.path.endsWith("/stream") && e.query.includes(`id=${id}`));
const scrobbles = (log, id, submission) =>
  log.filter((e) => e.path.endsWith("/scrobble") && e.query.includes(`id=${id}`) && e.query.includes(`submission=${submission}`));

// The first album, in artist order, with at least four tracks and a lossy one among them.
async function firstAlbum(page, { last = false } = {}) {
  return page.evaluate(async (last) => {
    const browse = await (await fetch("/api/browse?sort=artist")).json();
    const albums = browse.groups[0].albums;
    for (const a of last ? albums.reverse() : albums) {
      const detail = await (await fetch(`/api/album/${encodeURIComponent(a.id)}`)).json();
      if (detail.tracks.length >= 4 && detail.tracks.slice(1).some((t) => t.suffix === "mp3")) return detail;
    }
    return null;
  }, last);
}

async function openAlbum(page, album) {
  await page.goto(`${rig.url}/#/album/${encodeURIComponent(album.album.id)}`);
  await page.waitForSelector(".album-head");
}

// Opens the first album, plays it and pauses it, so that the player bar is shown and holds still.
async function pauseTheFirstAlbumPlaying(page) {
  await page.goto(`${rig.url}/`);
  const album = await firstAlbum(page);
  await openAlbum(page, album);
  await page.click(".album-info button:text-is('play')");
  await until(page, () => document.querySelector(".np-play")?.textContent === "pause");
  await page.click(".np-play");
  await until(page, () => document.querySelector(".np-play").textContent === "play");
  return album;
}

// A page of a context of its own that starts signed in, for a test that changes what the browser
// keeps or its window: the server allows only so many sign-ins in a while.
async function signedInPage({ width = 1280, height = 800 } = {}) {
  const context = await rig.browser.newContext({ viewport: { width, height }, storageState: await rig.context.storageState() });
  return rig.page({ context });
}

const playText = (page) => page.textContent(".np-play");
const elapsed = (page) => page.evaluate(() => document.querySelector(".np-progress .time").textContent);

// What is wrong with the ring of the control that has the keys: none at all, too faint against what
// lies under it (below 3:1), or cut by a box that clips what overflows it. A slider marks its thumb.
function ringFault() {
  const el = document.activeElement;
  if (!el || el === document.body || el.id === "view" || el.type === "range") return "";
  const css = getComputedStyle(el);
  const rgb = (text) => text.match(/[\d.]+/g).map(Number);
  const luminance = (c) => {
    const [r, g, b] = c.map((v) => (v / 255 <= 0.03928 ? v / 255 / 12.92 : ((v / 255 + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const contrast = (a, b) => {
    const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
  };
  const under = (e) => {
    for (; e; e = e.parentElement) {
      const c = rgb(getComputedStyle(e).backgroundColor);
      if (c.length < 4 || c[3] > 0.5) return c;
    }
    return [255, 255, 255];
  };
  const name = `${el.tagName.toLowerCase()}${[...el.classList].map((c) => `.${c}`).join("")} "${(el.textContent || el.getAttribute("aria-label") || "").trim().slice(0, 24)}"`;
  const width = parseFloat(css.outlineWidth);
  const offset = parseFloat(css.outlineOffset);
  if (css.outlineStyle === "none" || !(width > 0)) return `${name}: no ring`;
  const ratio = contrast(rgb(css.outlineColor), under(offset >= 0 ? el.parentElement : el));
  if (ratio < 3) return `${name}: a ring of ${ratio.toFixed(2)}:1`;
  const box = el.getBoundingClientRect();
  const reach = Math.max(0, offset) + width;
  for (let above = el.parentElement; above; above = above.parentElement) {
    const style = getComputedStyle(above);
    if (style.overflowX === "visible" && style.overflowY === "visible") continue;
    const r = above.getBoundingClientRect();
    const left = r.left + parseFloat(style.borderLeftWidth);
    const top = r.top + parseFloat(style.borderTopWidth);
    const right = left + above.clientWidth;
    const cut = box.left - reach < left - 0.5 || box.top - reach < top - 0.5 ||
      box.right + reach > right + 0.5 || box.bottom + reach > top + above.clientHeight + 0.5;
    if (cut) return `${name}: cut by ${above.tagName.toLowerCase()}${[...above.classList].map((c) => `.${c}`).join("")}`;
  }
  return "";
}

before(async () => {
  await rig.start();
  await rig.prepareLibrary();
}, { timeout: 240_000 });

after(() => rig.stop());

describe("the browser player", { timeout: 240_000 }, () => {
  test("plays an album: time advances, the next track loads early, one now-playing and one counted scrobble", async () => {
    const page = await rig.page({ context: rig.context });
    await page.goto(`${rig.url}/`);
    await page.waitForSelector(".grid .card");
    const album = await firstAlbum(page);
    const [first, second] = album.tracks;
    await openAlbum(page, album);
    await page.click(".album-info button:text-is('play')");
    await until(page, () => document.querySelector(".np-play")?.textContent === "pause");
    await until(page, () => document.querySelector(".np-progress .time").textContent !== "0:00", null, { timeout: 10_000 });
    assert.equal(await page.textContent(".np-title"), first.title);
    assert.ok(streams(await rig.musicLog(), second.id).length > 0, "the next track is requested before the first ends");
    await until(page, (title) => document.querySelector(".np-title").textContent === title, second.title, { timeout: 30_000 });
    const log = await rig.musicLog();
    assert.equal(scrobbles(log, first.id, "false").length, 1);
    assert.equal(scrobbles(log, first.id, "true").length, 1);
    await page.click(".np-play");
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test("Space after a click on a play button pauses the track and resumes it", async () => {
    const page = await rig.page({ context: rig.context });
    await page.goto(`${rig.url}/`);
    await page.waitForSelector(".grid .card");
    const album = await firstAlbum(page);
    await openAlbum(page, album);
    await page.click(".album-info button:text-is('play')");
    await until(page, () => document.querySelector(".np-play")?.textContent === "pause");
    await page.keyboard.press(" ");
    await until(page, () => document.querySelector(".np-play")?.textContent === "play");
    await page.keyboard.press(" ");
    await until(page, () => document.querySelector(".np-play")?.textContent === "pause");
    assert.equal(await page.textContent(".np-title"), album.tracks[0].title);
    await page.click(".np-play");
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test("a reload restores queue, position, volume and scheme, paused", async () => {
    const page = await rig.page({ context: rig.context });
    await page.goto(`${rig.url}/#/settings`);
    await page.click(".theme-card:has-text('Chalk')");
    await page.fill(".np-volnum", "40");
    await page.press(".np-volnum", "Enter");
    await page.click(".np-play");
    await until(page, () => document.querySelector(".np-progress .time").textContent >= "0:02", null, { timeout: 15_000 });
    await page.click(".np-play");
    const title = await page.textContent(".np-title");
    const at = await elapsed(page);
    await page.reload();
    await page.waitForSelector(".np");
    assert.equal(await page.textContent(".np-title"), title);
    assert.equal(await playText(page), "play");
    assert.equal(await elapsed(page), at);
    assert.equal(await page.inputValue(".np-volnum"), "40");
    assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue("--bg").trim()), "#f7f7f7");
    await page.evaluate(() => localStorage.setItem("vantor.scheme", "monolith"));
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test("a server restart mid-track reconnects and resumes without a second scrobble", async () => {
    const page = await rig.page({ context: rig.context });
    await page.goto(`${rig.url}/`);
    const album = await firstAlbum(page);
    const track = album.tracks.slice(1).find((t) => t.suffix === "mp3");
    // A stream slower than the music, so the browser is still downloading when the server goes.
    await rig.musicFaults([{ path: "/rest/stream", query: `id=${track.id}`, action: "throttle", rate: 12_000, times: 1 }]);
    await openAlbum(page, album);
    await page.locator("tr.track", { has: page.getByRole("button", { name: track.title, exact: true }) }).locator("td.num").first().dblclick();
    await until(page, () => document.querySelector(".np-progress .time").textContent >= "0:01", null, { timeout: 15_000 });
    await rig.stopWeb();
    try {
      await until(page, () => document.getElementById("toast")?.textContent === "lost the server; reconnecting…", null, { timeout: 45_000 });
    } finally {
      await rig.startWeb();
    }
    await until(page, () => document.querySelector(".np-play").textContent === "pause" && document.querySelector(".np-progress .time").textContent >= "0:03", null, { timeout: 20_000 });
    await until(page, (title) => document.querySelector(".np-title").textContent !== title, track.title, { timeout: 30_000 });
    const log = await rig.musicLog();
    assert.equal(scrobbles(log, track.id, "true").length, 1, JSON.stringify(log.filter((e) => e.query.includes(track.id)).map((e) => [e.path, e.query.replace(/.*&id=/, ""), e.status])));
    await page.click(".np-play");
    await page.close();
  });

  test("an undecodable file is retried converted, a missing one skipped, and a run of failures halts", async () => {
    const page = await rig.page({ context: rig.context });
    await page.goto(`${rig.url}/`);
    // An album no other test has played, so nothing of it is in the browser's cache.
    const album = await firstAlbum(page, { last: true });
    const [bad, gone, ...rest] = album.tracks;
    await rig.musicFaults([
      { path: "/rest/stream", query: `id=${bad.id}&format=raw`, action: "status", status: 200, body: "not audio at all", type: "audio/mpeg", times: 3 },
      { path: "/rest/stream", query: `id=${gone.id}`, action: "status", status: 404, body: "", times: 50 },
    ]);
    await openAlbum(page, album);
    await page.click(".album-info button:text-is('play')");
    await until(page, (title) => document.querySelector(".np-title")?.textContent === title, rest[0].title, { timeout: 30_000 });
    const log = await rig.musicLog();
    const asked = streams(log, bad.id).map((e) => [e.query.replace(/.*&id=[^&]*/, ""), e.status, e.headers.range]);
    assert.ok(asked.some(([query]) => query.includes("format=mp3")), `the bad file was asked for converted: ${JSON.stringify(asked)}`);
    await page.click(".np-play");
    await until(page, () => document.querySelector(".np-play").textContent === "play");

    const faults = album.tracks.map((t) => ({ path: "/rest/stream", query: `id=${t.id}`, action: "status", status: 404, body: "", times: 50 }));
    await rig.musicFaults(faults);
    // A fresh page holds no preloaded track that could play without a request.
    await page.reload();
    await page.waitForSelector(".album-head");
    await page.click(".album-info button:text-is('play')");
    await until(page, () => / stopped$/.test(document.getElementById("toast")?.textContent ?? "") || /; stopped$/.test(document.getElementById("toast")?.textContent ?? ""), null, { timeout: 30_000 });
    assert.match(await page.textContent("#toast"), /^couldn't play .*; stopped$/);
    assert.equal(await playText(page), "play");
    await fetch(`${rig.music}/__standin/reset`, { method: "POST" });
    await page.close();
  });

  test("back from an album restores the grid's scroll position", async () => {
    const page = await rig.page({ context: rig.context });
    await page.setViewportSize({ width: 1280, height: 420 });
    await page.goto(`${rig.url}/#/browse?sort=title`);
    await page.waitForSelector(".grid .card");
    await page.evaluate(() => (document.getElementById("view").scrollTop = 400));
    const before = await page.evaluate(() => document.getElementById("view").scrollTop);
    assert.ok(before > 0);
    await page.click(".grid .card:nth-child(8) a.title");
    await page.waitForSelector(".album-head");
    await page.goBack();
    await page.waitForSelector(".grid .card");
    assert.equal(await page.evaluate(() => document.getElementById("view").scrollTop), before);
    await page.close();
  });

  test("a cover the server has none of is asked for once, and its square stays empty", async () => {
    // A browser of its own, whose cache holds no cover that an earlier test was shown.
    const context = await rig.browser.newContext();
    const page = await rig.page({ context });
    await rig.signIn(page);
    await page.waitForSelector(".grid .card");
    const album = await firstAlbum(page, { last: true });
    // Not kept from an earlier view, and gone on the server.
    rmSync(join(rig.home, "Library/Caches/vantor/art", `${album.album.id}-600`), { force: true });
    await rig.musicFaults([{ path: "/rest/getCoverArt", query: `id=${album.album.id}`, action: "status", status: 404, body: "", times: 2 }]);
    const asked = [];
    page.on("response", (r) => {
      if (new URL(r.url()).pathname === `/art/${encodeURIComponent(album.album.id)}`) asked.push(r.status());
    });
    await openAlbum(page, album);
    await until(page, () => document.querySelector(".album-head .cover")?.classList.contains("missing"));
    await page.goto(`${rig.url}/#/`);
    await page.waitForSelector(".grid .card");
    await openAlbum(page, album);
    const cover = await page.$eval(".album-head .cover", (img) => ({ missing: img.classList.contains("missing"), src: img.getAttribute("src") }));
    assert.deepEqual(cover, { missing: true, src: null });
    assert.deepEqual(asked.filter((s) => s === 404), [404]);
    assert.deepEqual(page.problems, []);
    await context.close();
  });

  test("a cover replaced on the server shows on the open page after a sync", async () => {
    const page = await rig.page({ context: rig.context });
    await page.goto(`${rig.url}/#/`);
    await page.waitForSelector(".grid .card");
    const album = await firstAlbum(page);
    const putCover = (colour) => fetch(`${rig.music}/__standin/covers`, { method: "POST", body: JSON.stringify({ [album.album.id]: colour }) });
    const status = () => page.evaluate(async () => (await fetch("/api/sync")).json());
    const idle = async () => {
      for (let s = await status(); ; s = await status()) {
        if (!s.running) return s;
        await new Promise((r) => setTimeout(r, 100));
      }
    };
    // A sync of the page's own; one already under way may have asked about the cover before it
    // changed, and a sync that ends before its first look seems not to have begun.
    const sync = async (replaces) => {
      const before = await idle();
      const started = page.waitForResponse((r) => r.url().endsWith("/api/sync") && r.request().method() === "POST");
      await page.evaluate(() => document.dispatchEvent(new CustomEvent("vantor:sync")));
      assert.equal((await started).status(), 202);
      const after = await idle();
      if (replaces) assert.notEqual(after.covers, before.covers);
      return after;
    };
    // The colour in the middle of the cover as drawn.
    const drawn = () =>
      page.evaluate(() => {
        const img = document.querySelector(".album-head .cover");
        if (!img?.complete || !img.naturalWidth) return null;
        const canvas = document.createElement("canvas");
        canvas.width = canvas.height = 1;
        canvas.getContext("2d").drawImage(img, img.naturalWidth / 2, img.naturalHeight / 2, 1, 1, 0, 0, 1, 1);
        const [r, g, b] = canvas.getContext("2d").getImageData(0, 0, 1, 1).data;
        return r > 150 && g < 100 ? "red" : g > 100 && r < 100 ? "green" : `${r},${g},${b}`;
      });
    await putCover("red");
    await sync(false);
    await openAlbum(page, album);
    await until(page, () => document.querySelector(".album-head .cover")?.complete);
    assert.equal(await drawn(), "red");
    // A later second, as a scan tells two images apart.
    await new Promise((r) => setTimeout(r, 1100));
    await putCover("green");
    await sync(true);
    await until(page, () => document.querySelector(".album-head .cover")?.complete);
    for (let i = 0; i < 50 && (await drawn()) !== "green"; ++i) await new Promise((r) => setTimeout(r, 100));
    assert.equal(await drawn(), "green");
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test("library text is plain text everywhere", async () => {
    const evil = `<img src=x onerror="window.pwned=1">`;
    const page = await rig.page({ context: rig.context });
    // The real answers, with one album and its tracks renamed.
    await page.route(/\/api\/(browse|album|search)/, async (route) => {
      const response = await route.fetch();
      const text = (await response.text()).replace(/"name":"([^"]*)","artists"/, `"name":${JSON.stringify(evil)},"artists"`).replace(/"title":"[^"]*"/g, `"title":${JSON.stringify(evil)}`);
      await route.fulfill({ response, body: text });
    });
    await page.goto(`${rig.url}/#/browse?sort=title`);
    await page.waitForSelector(".grid .card");
    assert.equal(await page.textContent(".grid .card .title"), evil);
    await page.click(".grid .card a.title");
    await page.waitForSelector(".album-head");
    await page.click(".album-info button:text-is('play')");
    await page.waitForSelector(".np");
    await page.keyboard.press("/");
    await page.keyboard.type("a");
    await page.waitForSelector(".hit");
    assert.equal(await page.evaluate(() => window.pwned), undefined);
    assert.equal(await page.locator(".tracks .play").first().textContent(), evil);
    assert.equal(await page.textContent(".np-title"), evil);
    await page.keyboard.press("Escape");
    await page.click(".np-play");
    await page.close();
  });

  test("the palette works by keyboard alone", async () => {
    const page = await rig.page({ context: rig.context });
    await page.goto(`${rig.url}/`);
    await page.waitForSelector(".grid .card");
    const album = await firstAlbum(page);
    await page.keyboard.press("/");
    await page.keyboard.type(album.album.name);
    await page.waitForSelector(".hit");
    await page.keyboard.press("ArrowDown");
    let chosen = await page.getAttribute("[role=combobox]", "aria-activedescendant");
    assert.equal(chosen, "palette-hit-0");
    await page.keyboard.press("ArrowUp");
    chosen = await page.getAttribute("[role=combobox]", "aria-activedescendant");
    assert.notEqual(chosen, "palette-hit-0");
    await page.keyboard.press("Control+K");
    await page.keyboard.press("Enter");
    await until(page, () => !document.querySelector("dialog.palette"));
    await page.keyboard.press("/");
    await page.keyboard.type(album.album.name);
    await page.waitForSelector(".hit");
    await page.keyboard.press("Enter");
    await page.waitForSelector(".page-search .results .result");
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test("a link followed by Enter, Back and Forward leave the keys in the view, not on the body", async () => {
    const page = await rig.page({ context: rig.context });
    await page.goto(`${rig.url}/`);
    await page.waitForSelector(".grid .card");
    const inView = async () => {
      await until(page, () => document.activeElement?.id === "view");
      await page.keyboard.press("Tab");
      return page.evaluate(() => document.querySelector("#view .page").contains(document.activeElement));
    };
    await page.focus(".grid .card a.title");
    await page.keyboard.press("Enter");
    await page.waitForSelector(".album-head");
    assert.ok(await inView(), "Tab after following a link");
    await page.goBack();
    await page.waitForSelector(".grid .card");
    assert.ok(await inView(), "Tab after Back");
    await page.goForward();
    await page.waitForSelector(".album-head");
    assert.ok(await inView(), "Tab after Forward");
    // A control outside the view keeps the keys.
    await page.focus("#menu a.nav[href^='#/facet']");
    await page.keyboard.press("Enter");
    await page.waitForSelector(".page-facet");
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute("href")), "#/facet/labels");
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test("a sort, group, view or filter link followed by Enter keeps the keys on that link in the page it draws", async () => {
    const page = await rig.page({ context: rig.context });
    const kept = () => page.evaluate(() => document.activeElement.dataset.keep ?? document.activeElement.tagName);
    // A sort link twice: the second press turns the sort round.
    const links = [
      ["#/browse", "sort:year", "sort:genre"],
      ["#/browse", "group:artist", "group:year"],
      ["#/browse", "view:table", "column:catno"],
      ["#/browse?view=table", "column:year", "column:type"],
      ["#/facet/labels", "mode:shelves", "INPUT"],
      ["#/tracks", "view:favourites", "INPUT"],
      // The last filter's remove link leaves the keys on the filter's before.
      ["#/browse?f=decade%3A1970&f=decade%3A2010", "chip:1", "sort:added", "chip:0"],
    ];
    for (const [start, link, next, lands = link] of links) {
      await page.goto(`${rig.url}/${start}`);
      await page.waitForSelector(`[data-keep='${link}']`);
      await page.focus(`[data-keep='${link}']`);
      for (let press = 0; press < (/^(sort|column):/.test(link) ? 2 : 1); press++) {
        // The link pressed is marked, so that only its namesake in the page drawn anew counts.
        await page.evaluate(() => document.activeElement.setAttribute("data-pressed", ""));
        await page.keyboard.press("Enter");
        await until(page, () => !document.querySelector("[data-pressed]")).catch(() => {});
        await until(page, (lands) => document.activeElement.dataset.keep === lands, lands).catch(() => {});
        assert.equal(await kept(), lands, `the keys after Enter ${press + 1} on ${link}`);
      }
      await page.keyboard.press("Tab");
      assert.equal(await kept(), next, `Tab after ${link}`);
    }
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test("the seek and volume sliders step by the keys as a player's do", async () => {
    const page = await signedInPage();
    await pauseTheFirstAlbumPlaying(page);
    const steps = [
      [".np-seek", "Home", 0],
      [".np-seek", "ArrowRight", 5],
      [".np-seek", "ArrowUp", 10],
      [".np-seek", "ArrowLeft", 5],
      [".np-vol", "Home", 0],
      [".np-vol", "ArrowUp", 5],
      [".np-vol", "PageUp", 25],
      [".np-vol", "ArrowLeft", 20],
      [".np-vol", "End", 100],
      [".np-vol", "PageDown", 80],
    ];
    for (const [slider, key, want] of steps) {
      await page.focus(slider);
      await page.keyboard.press(key);
      await until(page, ([slider, want]) => Math.abs(Number(document.querySelector(slider).value) - want) < 0.01, [slider, want]).catch(() => {});
      assert.equal(Math.round(await page.$eval(slider, (el) => Number(el.value)) * 100) / 100, want, `${key} on ${slider}`);
    }
    assert.equal(await elapsed(page), "0:05");
    assert.equal(await page.$eval(".np-volnum", (el) => el.value), "80");
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test("every control that Tab reaches shows a whole ring that stands out, in the dark and the light schemes", async () => {
    const page = await signedInPage();
    const album = await pauseTheFirstAlbumPlaying(page);
    const albumHash = `#/album/${encodeURIComponent(album.album.id)}`;
    const views = [
      ["albums", "#/browse", ".grid .card"],
      ["album table", "#/browse?view=table", "table.albums td"],
      ["album", albumHash, ".album-head"],
      ["tracks", "#/tracks", ".vrow.track"],
      ["labels", "#/facet/labels", ".facet-list"],
      ["shelves", "#/facet/labels?mode=shelves", ".shelf"],
      ["search", `#/search?q=${encodeURIComponent(album.album.name.split(" ")[0])}`, ".result"],
      ["settings", "#/settings", ".settings-page"],
    ];
    // Every view in a dark and a light scheme; the other light schemes, whose accents differ, on
    // the album with the bar and the queue.
    const rounds = [
      ...["monolith", "chalk"].flatMap((scheme) => views.map((view) => [scheme, ...view])),
      ...["swiss", "newsprint", "concrete"].map((scheme) => [scheme, "album and queue", albumHash, ".album-head", "queue"]),
      ...["monolith", "chalk"].map((scheme) => [scheme, "palette", "#/browse", ".grid .card", "palette"]),
    ];
    const faults = new Set();
    for (const [scheme, name, hash, ready, over] of rounds) {
      if ((await page.evaluate(() => localStorage.getItem("vantor.scheme"))) !== scheme) {
        await page.evaluate((s) => localStorage.setItem("vantor.scheme", s), scheme);
        await page.reload();
      }
      await page.goto(`${rig.url}/${hash}`);
      await page.waitForSelector(ready);
      await page.evaluate(() => document.activeElement?.blur());
      if (over === "queue") await page.locator(".np-opts button", { hasText: /^queue/ }).press("Enter");
      if (over === "palette") {
        await page.keyboard.press("/");
        await page.keyboard.type(album.album.name.split(" ")[0]);
        await page.waitForSelector(".hit");
      }
      for (let i = 0; i < 60; i++) {
        await page.keyboard.press("Tab");
        const fault = await page.evaluate(ringFault);
        if (fault) faults.add(`${scheme} ${name}: ${fault}`);
      }
      if (over) await page.keyboard.press("Escape");
    }
    assert.deepEqual([...faults], []);
    await page.evaluate(() => localStorage.setItem("vantor.scheme", "monolith"));
    await page.close();
  });

  test("a narrow window's menu opens by Enter, folds away by Escape and gives the keys back to its button", async () => {
    const page = await signedInPage({ width: 480, height: 700 });
    await page.goto(`${rig.url}/`);
    await page.waitForSelector(".grid .card");
    await page.focus(".menu-toggle");
    await page.keyboard.press("Enter");
    await page.waitForSelector("#menu a.nav", { state: "visible" });
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.closest("#menu") !== null), true);
    await page.keyboard.press("Escape");
    await page.waitForSelector("#menu a.nav", { state: "hidden" });
    assert.equal(await page.evaluate(() => document.activeElement.className), "menu-toggle");
    assert.equal(await page.getAttribute(".menu-toggle", "aria-expanded"), "false");
    await page.close();
  });

  test("the queue drawer takes the keys when it opens and gives them back to its button by Escape or close", async () => {
    const page = await rig.page({ context: rig.context });
    await page.goto(`${rig.url}/`);
    await openAlbum(page, await firstAlbum(page));
    await page.click(".album-info button:text-is('play')");
    await page.waitForSelector(".np");
    const queueBtn = page.locator(".np-opts button", { hasText: /^queue/ });
    const focused = () => page.evaluate(() => {
      const el = document.activeElement;
      return el.closest("#queue") ? `drawer ${el.textContent}` : el.getAttribute("aria-controls") === "queue" ? "queue button" : el.tagName;
    });
    // Wide, the drawer sits beside the view; narrow, it covers the window and holds Tab inside.
    for (const [width, closeBy] of [[1280, "Escape"], [1280, "close"], [600, "Escape"]]) {
      await page.setViewportSize({ width, height: 800 });
      await queueBtn.focus();
      await page.keyboard.press("Enter");
      await page.waitForSelector("#queue .queue-list li.current");
      assert.equal(await focused(), `drawer ${await page.textContent("#queue li.current button.play")}`);
      if (closeBy === "close") {
        // The next track draws the queue again: the keys stay on the title they were on.
        const before = await focused();
        const row = await page.$$eval("#queue .queue-list li", (rows) => rows.findIndex((li) => li.classList.contains("current")));
        await page.keyboard.press("Shift+ArrowRight");
        await page.waitForSelector(`#queue .queue-list li.current:nth-child(${row + 2})`);
        assert.equal(await focused(), before, "a redraw of the queue took the keys away");
      }
      if (width < 720) {
        for (let i = 0; i < 40; i++) await page.keyboard.press("Tab");
        assert.match(await focused(), /^drawer /, "Tab left the drawer that covers the window");
      }
      if (closeBy === "Escape") await page.keyboard.press("Escape");
      else await page.locator("#queue button", { hasText: "close" }).press("Enter");
      await page.waitForSelector("#queue", { state: "hidden" });
      assert.equal(await focused(), "queue button", `closed by ${closeBy}`);
    }
    await page.click(".np-play");
    await page.close();
  });

  test("a setting chosen by the keys keeps them on its control though the page draws itself again", async () => {
    const page = await signedInPage();
    await page.goto(`${rig.url}/#/settings`);
    await page.waitForSelector(".theme-card");
    const focused = () => page.evaluate(() => `${document.activeElement.className} ${document.activeElement.textContent}`);
    const choices = [
      [".theme-card:not(.active) >> nth=1", "Enter", /^theme-card active .*ACTIVE/],
      [".seg-btn:not(.active)", " ", /^seg-btn active /],
    ];
    for (const [selector, key, expect] of choices) {
      await page.locator(selector).first().focus();
      await page.keyboard.press(key);
      assert.match(await focused(), expect, `${key} on ${selector}`);
    }
    await page.keyboard.press("Tab");
    assert.ok(await page.evaluate(() => document.querySelector(".settings-page").contains(document.activeElement)), "Tab went on in the page");
    await page.close();
  });

  test("the palette names artists as the pages do and stays behind when the address changes", async () => {
    const page = await rig.page({ context: rig.context });
    await page.goto(`${rig.url}/`);
    await page.waitForSelector(".grid .card");
    const track = await page.evaluate(async () => {
      const answer = await (await fetch("/api/tracks?limit=500")).json();
      return answer.items.find((t) => t.artists.length > 1) ?? null;
    });
    assert.ok(track, "a track of several artists");
    await page.keyboard.press("/");
    await page.keyboard.type(track.title);
    await page.waitForSelector("[aria-label=tracks] .hit");
    const seconds = await page.$$eval("[aria-label=tracks] .hit-second", (els) => els.map((el) => el.textContent));
    assert.ok(seconds.includes(`${track.artists.map((a) => a.name).join(", ")} — ${track.album ?? ""}`), seconds.join(" | "));
    assert.ok(seconds.every((text) => !text.includes("•")), seconds.join(" | "));
    await page.evaluate(() => { location.hash = "#/tracks"; });
    await until(page, () => !document.querySelector("dialog.palette"));

    // The last action of a track row lies inside the list, clear of its scrollbar.
    await page.waitForSelector(".vrow .act:text-is('mix')");
    const clear = await page.evaluate(() => {
      const list = document.querySelector(".vlist");
      const mix = [...list.querySelectorAll(".act")].find((a) => a.textContent === "mix");
      const cell = mix.closest(".cell") ?? mix.parentElement;
      return mix.getBoundingClientRect().right <= list.getBoundingClientRect().left + list.clientWidth &&
        mix.getBoundingClientRect().right <= cell.getBoundingClientRect().right;
    });
    assert.ok(clear, "the mix link is cut");
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test("the sign-in page marks the control with the keys by the player's ring, whatever the browser's scheme", async () => {
    const faults = [];
    for (const scheme of ["dark", "light"]) {
      const page = await rig.page({ scheme });
      await page.goto(`${rig.url}/login?e=1`);
      await page.waitForSelector("#err:not(:empty)");
      const seen = [];
      for (let i = 0; i < 4; i++) {
        const ring = await page.evaluate(() => {
          const css = getComputedStyle(document.activeElement);
          return `${document.activeElement.name || document.activeElement.tagName.toLowerCase()} ${css.outlineStyle} ${css.outlineWidth} ${css.outlineOffset}`;
        });
        const fault = await page.evaluate(ringFault);
        if (fault) faults.push(`${scheme}: ${fault}`);
        if (!ring.endsWith(" solid 1px 2px")) faults.push(`${scheme}: ${ring}`);
        seen.push(ring.split(" ")[0]);
        await page.keyboard.press(i % 3 === 2 ? "Shift+Tab" : "Tab");
      }
      assert.deepEqual(seen, ["username", "password", "button", "password"], "the keys start on the user name and go round in reading order");
      await page.context().close();
    }
    assert.deepEqual(faults, []);
  });

  test("an ended session leads to the sign-in page", async () => {
    const context = await rig.browser.newContext();
    const page = await rig.page({ context });
    await rig.signIn(page);
    await page.waitForSelector(".grid .card");
    await context.clearCookies();
    await Promise.all([page.waitForURL(/\/login$/), page.click("#menu a:text-is('labels')")]);
    await context.close();
  });

  test("after sign-out, Back brings no page of the library back", async () => {
    const browser = await rig.launch({ backForwardCache: true });
    const page = await rig.page({ context: await browser.newContext() });
    await rig.signIn(page);
    await page.goto(`${rig.url}/#/playlists`);
    await page.waitForSelector(".page-playlists h2");
    await Promise.all([page.waitForURL(/\/login$/), page.click("#sidebar button:text-is('sign out')")]);
    await page.goBack({ waitUntil: "commit" });
    // The redirect keeps the address's fragment.
    await page.waitForURL(/\/login(#.*)?$/);
    assert.equal(await page.$(".page-playlists"), null);
    await browser.close();
  });

  test("a small window keeps the whole sidebar above the bar, and the album readable beside the queue", async () => {
    const page = await rig.page({ width: 960, height: 600 });
    await rig.signIn(page);
    await openAlbum(page, await firstAlbum(page));
    await page.click(".album-head button.btn-box");
    await page.waitForSelector(".np");
    const sidebar = await page.evaluate(() => {
      const side = document.getElementById("sidebar");
      return { overflow: side.scrollHeight - side.clientHeight, foot: side.querySelector(".foot").getBoundingClientRect().bottom, bar: document.querySelector(".np").getBoundingClientRect().top };
    });
    assert.ok(sidebar.overflow <= 0, `the sidebar scrolls by ${sidebar.overflow} px`);
    assert.ok(sidebar.foot <= sidebar.bar, "sign out sits under the now-playing bar");
    await page.click(".np-opts >> text=/^queue/");
    await page.waitForSelector("#queue .queue-list li");
    const info = await page.evaluate(() => document.querySelector(".album-info").getBoundingClientRect().width);
    assert.ok(info >= 200, `the album's title and buttons are squeezed to ${info} px beside the queue`);
    await page.close();
  });

  test("beside the queue at 1280 px the track list lets go of its least columns, not its titles, artists and albums", async () => {
    // A context of its own, whose queue the later pages don't inherit.
    const context = await rig.browser.newContext({ viewport: { width: 1280, height: 800 }, storageState: await rig.context.storageState() });
    const page = await rig.page({ context });
    await page.goto(`${rig.url}/#/tracks`);
    await page.click(".vrow.track >> nth=0 >> button.play");
    await page.click(".np-opts >> text=/^queue/");
    await page.waitForSelector("#queue .queue-list li");
    const widths = await page.evaluate(() =>
      Object.fromEntries(["c-title", "c-artist", "c-album", "c-label", "c-bpm"].map((c) => [c, document.querySelector(`.vrow.track .${c}`).getBoundingClientRect().width])),
    );
    assert.ok(widths["c-title"] >= 120 && widths["c-artist"] >= 80 && widths["c-album"] >= 80, `columns of ${JSON.stringify(widths)}`);
    assert.ok(widths["c-label"] > 0 && widths["c-bpm"] === 0, `columns of ${JSON.stringify(widths)}`);
    const edges = await page.evaluate(() =>
      [".vhead", ".vrow.track"].map((row) => [...document.querySelector(row).children].map((c) => Math.round(c.getBoundingClientRect().left))),
    );
    assert.deepEqual(edges[0], edges[1], "the heading and the rows keep one grid");
    assert.deepEqual(page.problems, []);
    await context.close();
  });

  test("every view from 400 to 1600 px wide, dark and light", async () => {
    const shots = join(outDir, "shots");
    mkdirSync(shots, { recursive: true });
    const page = await rig.page({ context: rig.context });
    await page.goto(`${rig.url}/`);
    const album = await firstAlbum(page);
    const views = [
      ["browse", "#/browse?sort=added&desc=1", ".grid .card"],
      ["table", "#/browse?sort=catno&view=table", "table.albums td"],
      ["labels", "#/facet/labels", ".facet-list"],
      ["shelves", "#/facet/artists?mode=shelves", ".shelf"],
      ["album", `#/album/${encodeURIComponent(album.album.id)}`, ".album-head"],
      ["tracks", "#/tracks", ".vrow.track"],
      ["search", `#/search?q=${encodeURIComponent(album.album.name.split(" ")[0])}`, ".result"],
      ["playlists", "#/playlists", ".page-playlists h2"],
      ["settings", "#/settings", ".settings-page"],
    ];
    for (const scheme of ["monolith", "chalk"]) {
      await page.evaluate((s) => localStorage.setItem("vantor.scheme", s), scheme);
      await page.reload();
      for (const [width, height] of [[1000, 640], [1280, 800], [1600, 1000], [400, 860]]) {
        await page.setViewportSize({ width, height });
        for (const [name, hash, ready] of views) {
          await page.goto(`${rig.url}/${hash}`);
          await page.waitForSelector(ready);
          await page.waitForTimeout(150);
          const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
          assert.equal(overflow, 0, `${name} at ${width} px scrolls sideways`);
          if (name === "tracks") {
            const edges = await page.evaluate(() =>
              [".vhead", ".vrow.track"].map((row) => [...document.querySelector(row).children].map((c) => Math.round(c.getBoundingClientRect().left))),
            );
            assert.deepEqual(edges[0], edges[1], `the tracks' heading and rows have other columns at ${width} px`);
          }
          await page.screenshot({ path: join(shots, `${name}-${width}-${scheme}.png`) });
        }
      }
    }
    await page.evaluate(() => localStorage.setItem("vantor.scheme", "monolith"));
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});
