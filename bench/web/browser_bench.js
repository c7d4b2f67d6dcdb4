// The browser player over the reference library, in Chromium against the shipped vantor-web: how
// soon the first albums are on screen, and how much of the track list the page holds and fetches.
// Prints each median beside its target, as the other benchmarks do.
import { Rig, until } from "../../tests/web/browser/harness.js";

const RUNS = 5;
const OVERSCAN = 8;
const PAGE = 200;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function report(name, figure, unit, limit) {
  const line = `${name.padEnd(52)}${figure.toFixed(2).padStart(10)} ${unit.padEnd(12)}at most ${limit}`;
  console.log(figure <= limit ? line : `${line}   MISSED`);
}

// Milliseconds from the start of the navigation until the first album card is in the document.
async function firstAlbums(rig) {
  const page = await rig.page({ context: rig.context });
  await page.addInitScript(() => {
    new MutationObserver((_, observer) => {
      if (document.querySelector(".grid .card")) {
        window.firstAlbumsAt = performance.now();
        observer.disconnect();
      }
    }).observe(document, { childList: true, subtree: true });
  });
  await page.goto(`${rig.url}/#/browse`);
  await until(page, () => window.firstAlbumsAt !== undefined);
  const at = await page.evaluate(() => window.firstAlbumsAt);
  await page.close();
  return at;
}

// The track list at the top and after a jump to its middle: the rows in the document beside the
// rows in view plus the overscan on both sides, and the pages fetched beside the pages those rows need.
async function trackList(rig) {
  const page = await rig.page({ context: rig.context });
  const fetched = [];
  page.on("request", (r) => {
    const url = new URL(r.url());
    if (url.pathname === "/api/tracks") fetched.push(Number(url.searchParams.get("offset") || 0));
  });
  await page.goto(`${rig.url}/#/tracks`);
  await page.waitForSelector(".vlist .vrow.track");
  const held = () =>
    page.evaluate(() => {
      const list = document.querySelector(".vlist");
      return { rows: list.querySelectorAll(".vrow").length, height: list.clientHeight, top: list.scrollTop };
    });
  const top = await held();
  const total = await page.evaluate(() => document.querySelector(".vlist .vspacer").offsetHeight / 30);
  const needed = (shown) => {
    const first = Math.max(0, Math.floor(shown.top / 30) - OVERSCAN);
    const last = Math.min(total, Math.ceil((shown.top + shown.height) / 30) + OVERSCAN);
    const pages = [];
    for (let p = Math.floor(first / PAGE); p <= Math.floor((last - 1) / PAGE); p++) pages.push(p * PAGE);
    return { rows: last - first, pages };
  };
  const counted = (shown) => {
    const need = needed(shown);
    return { ...shown, fetched: fetched.length, elsewhere: fetched.filter((o) => !need.pages.includes(o)).length, needed: need };
  };
  const atTop = counted(top);

  fetched.length = 0;
  await page.evaluate((rows) => {
    const list = document.querySelector(".vlist");
    list.scrollTop = Math.floor(rows / 2) * 30;
  }, total);
  // Painted at the next frame, then filled when its page arrives.
  await until(page, () => {
    const list = document.querySelector(".vlist");
    const rows = [...list.querySelectorAll(".vrow")].map((r) => parseFloat(r.style.top));
    const near = rows.filter((top) => top >= list.scrollTop - list.clientHeight && top <= list.scrollTop + 2 * list.clientHeight);
    return near.length > 0 && near.length === rows.length && !list.querySelector(".vrow.loading");
  });
  const middle = await held();
  const atMiddle = counted(middle);
  await page.close();
  return { total, atTop, atMiddle };
}

const rig = new Rig();
try {
  await rig.start({ library: ["--reference", "10000:100000:1"] });
  await rig.prepareLibrary();
  // The first load also fills the browser's and the server's caches.
  report("FirstAlbumsOnScreen/first load", await firstAlbums(rig), "ms", 500);
  const times = [];
  for (let i = 0; i < RUNS; i++) times.push(await firstAlbums(rig));
  report("FirstAlbumsOnScreen/later loads", median(times), "ms", 500);

  const list = await trackList(rig);
  for (const [name, shown] of [["AtTop", list.atTop], ["AfterJumpToMiddle", list.atMiddle]]) {
    report(`TrackList${name}/rows held`, shown.rows, "rows", shown.needed.rows);
    report(`TrackList${name}/pages fetched`, shown.fetched, "pages", shown.needed.pages.length);
    report(`TrackList${name}/pages fetched out of view`, shown.elsewhere, "pages", 0);
  }
  console.log(`(${list.total.toLocaleString("en")} tracks)`);
} finally {
  await rig.stop();
}
