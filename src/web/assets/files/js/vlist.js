// A virtual list: only the rows near the visible area exist, placed absolutely in a
// spacer of the full height, with their data fetched a page at a time when needed.

export const PAGE = 200;

export function windowFor(scrollTop, viewportH, rowH, total, overscan = 8) {
  if (total <= 0) return { start: 0, end: 0 };
  const start = Math.min(total, Math.max(0, Math.floor(scrollTop / rowH) - overscan));
  const end = Math.min(total, Math.max(start, Math.ceil((scrollTop + viewportH) / rowH) + overscan));
  return { start, end };
}

export function pagesFor(start, end, pageSize = PAGE) {
  if (end <= start) return [];
  const pages = [];
  for (let p = Math.floor(start / pageSize); p <= Math.floor((end - 1) / pageSize); p++) pages.push(p);
  return pages;
}

export function createVList(container, { rowH, total, fetchPage, renderRow, overscan = 8 }) {
  const spacer = document.createElement("div");
  spacer.className = "vspacer";
  spacer.style.height = `${total * rowH}px`;
  container.replaceChildren(spacer);
  const pages = new Map(); // index → rows, or the pending promise
  const rows = new Map(); // row index → element
  let destroyed = false;
  let frame = 0;

  function place(el, i) {
    el.style.position = "absolute";
    el.style.top = `${i * rowH}px`;
    el.style.height = `${rowH}px`;
    el.style.left = "0";
    el.style.right = "0";
    return el;
  }

  function load(p) {
    const have = pages.get(p);
    if (have) return Array.isArray(have) ? Promise.resolve(have) : have;
    const pending = Promise.resolve(fetchPage(p * PAGE, PAGE)).then(
      (items) => {
        pages.set(p, items);
        if (!destroyed) paint(true);
        return items;
      },
      (err) => {
        pages.delete(p);
        throw err;
      },
    );
    pages.set(p, pending);
    return pending;
  }

  function paint(force = false) {
    if (destroyed) return;
    const { start, end } = windowFor(container.scrollTop, container.clientHeight, rowH, total, overscan);
    for (const [i, el] of rows) {
      if (force || i < start || i >= end) {
        el.remove();
        rows.delete(i);
      }
    }
    for (const p of pagesFor(start, end)) load(p).catch(() => {});
    for (let i = start; i < end; i++) {
      if (rows.has(i)) continue;
      const page = pages.get(Math.floor(i / PAGE));
      const item = Array.isArray(page) ? page[i % PAGE] : undefined;
      let el;
      if (item !== undefined) el = renderRow(item, i);
      else {
        el = document.createElement("div");
        el.className = "vrow loading";
      }
      rows.set(i, place(el, i));
      spacer.append(el);
    }
  }

  const schedule = () => {
    if (frame || destroyed) return;
    frame = requestAnimationFrame(() => {
      frame = 0;
      paint();
    });
  };
  container.addEventListener("scroll", schedule, { passive: true });
  const observer = typeof ResizeObserver === "function" ? new ResizeObserver(schedule) : null;
  observer?.observe(container);
  paint();

  return {
    async slice(start, end) {
      const stop = Math.min(end, total);
      const loaded = await Promise.all(pagesFor(start, stop).map((p) => load(p).then((items) => [p, items])));
      const byPage = new Map(loaded);
      const out = [];
      for (let i = start; i < stop; i++) out.push(byPage.get(Math.floor(i / PAGE))?.[i % PAGE]);
      return out;
    },
    destroy() {
      destroyed = true;
      if (frame) cancelAnimationFrame(frame);
      container.removeEventListener("scroll", schedule);
      observer?.disconnect();
    },
    paint,
  };
}
