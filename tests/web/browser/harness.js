// Starts the stand-in music server, the shipped vantor-web signed in against it, and
// Debian's Chromium; collects what the page writes to its console.
import { spawn } from "node:child_process";
import { accessSync, constants, mkdtempSync, mkdirSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../../..");
export const outDir = process.env.VANTOR_BROWSER_DIR ?? join(root, "build/dev/browser");
const webBin = process.env.VANTOR_WEB_BIN ?? join(root, "build/dev/bin/vantor-web");

// Debian's Chromium: the setting VANTOR_CHROMIUM, else the first on PATH.
function chromiumPath() {
  if (process.env.VANTOR_CHROMIUM) return process.env.VANTOR_CHROMIUM;
  for (const dir of (process.env.PATH ?? "").split(":")) {
    for (const name of ["chromium", "chromium-browser"]) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {
        // not in this folder
      }
    }
  }
  return "/usr/bin/chromium";
}

async function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
    server.on("error", fail);
  });
}

// Spawns a program and waits for the line that says it listens.
function startProgram(command, args, env, pattern) {
  const child = spawn(command, args, { env: { ...process.env, ...env }, stdio: ["ignore", "pipe", "pipe"] });
  let errors = "";
  child.stderr.on("data", (d) => (errors += d));
  return new Promise((done, fail) => {
    let out = "";
    child.stdout.on("data", (d) => {
      out += d;
      const m = out.match(pattern);
      if (m) done({ child, match: m, errors: () => errors });
    });
    child.on("exit", (code, signal) => {
      // Ended other than by the rig: say how, so that the tests failing after it say why.
      if (signal !== "SIGTERM") console.error(`${command} ended by itself (${signal ?? code}): ${errors.slice(-4000)}`);
      fail(new Error(`${command} ended with ${code}: ${errors}`));
    });
  });
}

// Polls a page function; the page's policy forbids the string evaluation that the
// test tool's own waiting would use.
export async function until(page, fn, arg = null, { timeout = 10_000 } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await page.evaluate(fn, arg)) return;
    if (Date.now() > end) {
      const toast = await page.evaluate(() => document.getElementById("toast")?.textContent ?? "");
      const np = await page.evaluate(() => document.querySelector(".np")?.textContent ?? "");
      throw new Error(`timed out waiting for ${fn}; toast "${toast}", bar "${np}"`);
    }
    await new Promise((r) => setTimeout(r, 100));
  }
}

export class Rig {
  // `library`: the stand-in's arguments that choose its library; the small demo library when unset.
  async start({ library = null } = {}) {
    mkdirSync(outDir, { recursive: true });
    // A first run makes the demo library with ffmpeg, which takes about a minute.
    const music = library ?? ["--demo", join(outDir, "demo"), "--demo-albums", "24"];
    const standin = await startProgram("python3", [join(root, "tools/standin/standin.py"), ...music], {}, /listening on (http:\/\/[\d.:]+)/);
    this.standin = standin.child;
    this.music = standin.match[1];
    this.home = mkdtempSync(join(tmpdir(), "vantor-browser-"));
    const config = join(this.home, "Library/Application Support/vantor");
    mkdirSync(config, { recursive: true });
    writeFileSync(join(config, "config.json"), JSON.stringify({ server_url: this.music, username: "demo" }));
    this.port = await freePort();
    this.url = `http://127.0.0.1:${this.port}`;
    await this.startWeb();
    this.browser = await this.launch();
  }

  // `backForwardCache`: keep pages for Back as a browser does by default, which the test tool turns off.
  async launch({ backForwardCache = false } = {}) {
    return chromium.launch({
      executablePath: chromiumPath(),
      args: [
        "--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--autoplay-policy=no-user-gesture-required",
        ...(process.getuid?.() === 0 ? ["--no-sandbox"] : []),
      ],
      ignoreDefaultArgs: backForwardCache ? ["--disable-back-forward-cache"] : [],
    });
  }

  async startWeb() {
    const web = await startProgram(webBin, [], { HOME: this.home, VANTOR_WEB_ADDR: `127.0.0.1:${this.port}` }, /listening on/);
    this.web = web.child;
  }

  async stopWeb() {
    const exited = new Promise((done) => this.web.once("exit", done));
    this.web.kill("SIGTERM");
    await exited;
  }

  async stop() {
    await this.browser?.close();
    this.web?.kill("SIGTERM");
    this.standin?.kill("SIGTERM");
  }

  /// The requests the music server has seen.
  async musicLog() {
    return (await fetch(`${this.music}/__standin/log`)).json();
  }

  async musicFaults(faults) {
    await fetch(`${this.music}/__standin/faults`, { method: "POST", body: JSON.stringify(faults) });
  }

  /// A fresh browser context and page, with every console error and page error kept.
  async page({ width = 1280, height = 800, scheme = "dark", context = null } = {}) {
    const ctx = context ?? (await this.browser.newContext({ viewport: { width, height }, colorScheme: scheme }));
    const page = await ctx.newPage();
    page.problems = [];
    page.on("console", (m) => {
      // A cover the server has none of answers 404 and shows an empty square.
      const missingCover = m.text().startsWith("Failed to load resource") && new URL(m.location().url, this.url).pathname.startsWith("/art/");
      if (m.type() === "error" && !missingCover) page.problems.push(`${m.text()} ${m.location().url}`);
    });
    page.on("pageerror", (e) => page.problems.push(String(e)));
    return page;
  }

  async signIn(page) {
    await page.goto(`${this.url}/login`);
    await page.fill("input[name=username]", "demo");
    await page.fill("input[name=password]", "demo");
    await Promise.all([page.waitForURL(`${this.url}/`), page.click("button[type=submit]")]);
  }

  /// Signs in once and syncs the library, so vantor-web has caches to answer from.
  async prepareLibrary() {
    const page = await this.page();
    await this.signIn(page);
    await page.evaluate(async () => {
      await fetch("/api/sync", { method: "POST", headers: { "content-type": "application/json" }, body: "{}" });
      for (;;) {
        const s = await (await fetch("/api/sync")).json();
        if (!s.running) return s;
        await new Promise((r) => setTimeout(r, 200));
      }
    });
    this.context = page.context();
    await page.close();
  }
}
