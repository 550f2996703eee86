// SPDX-License-Identifier: MIT
// What the browser tests share: a static server for build/web on 127.0.0.1,
// Debian's Chromium started headless through puppeteer-core, and runs of a
// program in the page with the machine's options in the page's URL.
import { spawn, spawnSync } from "node:child_process";
import { createReadStream, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import puppeteer from "puppeteer-core";

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".png": "image/png", ".json": "application/json",
  ".webmanifest": "application/manifest+json", ".ico": "image/x-icon" };

// `port` serves on that port again (a page's service worker belongs to
// its origin); close() also ends the connections kept open, so that the
// network is truly gone for the page.
export function serve(dir, port = 0) {
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, "http://x").pathname));
    let file = join(dir, path);
    if (existsSync(file) && statSync(file).isDirectory()) file = join(file, "index.html");
    if (!file.startsWith(dir) || !existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { "Content-Type": TYPES[extname(file)] || "application/octet-stream" });
    createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(port, "127.0.0.1", () => {
    resolve({ url: `http://127.0.0.1:${server.address().port}/`, port: server.address().port,
      close: () => { server.close(); server.closeAllConnections(); } });
  }));
}

export function findChromium() {
  for (const name of ["chromium", "chromium-browser"]) {
    const r = spawnSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" });
    if (r.status === 0 && r.stdout.trim()) return r.stdout.trim();
  }
  return null;
}

// The phone the touch tests emulate: 390 x 844 CSS pixels with touch.
export const PHONE = { width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 1 };

// A fresh browser with a profile of its own; `extra` adds switches (the
// fake microphone).
export async function launch(extra = []) {
  const profile = mkdtempSync(join(tmpdir(), "mode13-chromium-"));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--no-first-run",
    "--autoplay-policy=no-user-gesture-required", `--user-data-dir=${profile}`, ...extra];
  // Chromium's sandbox needs user namespaces a root process may not have.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args, dumpio: !!process.env.MODE13_DUMPIO,
    userDataDir: profile });
  const close = async () => {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

export function runUrl(base, name, args = [], opts = []) {
  const q = new URLSearchParams({ run: name });
  for (const a of args) q.append("arg", a);
  for (const o of opts) q.append("opt", o);
  return `${base}?${q}`;
}

// Waits until the page's program has ended, or until `until(state)` holds.
export async function waitFor(page, predicate, arg, timeoutMs = 60000) {
  await page.waitForFunction(predicate, { timeout: timeoutMs, polling: 100 }, arg);
}

// The snapshots the page took, as Buffers by name.
export async function pageSnapshots(page) {
  const all = await page.evaluate(() => {
    const out = {};
    for (const [name, bytes] of Object.entries(window.mode13.snapshots)) {
      let s = "";
      for (let i = 0; i < bytes.length; i += 8192)
        s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      out[name] = btoa(s);
    }
    return out;
  });
  const result = {};
  for (const [name, b64] of Object.entries(all)) result[name] = Buffer.from(b64, "base64");
  return result;
}

// The native build's snapshots of the same run (headless), by name. The run
// is asynchronous: the browser's connection needs the event loop meanwhile.
export async function nativeSnapshots(bin, name, args, opts, snapNames) {
  const out = mkdtempSync(join(tmpdir(), "mode13-native-"));
  try {
    const child = spawn(join(bin, name), ["--headless", `--out=${out}`, ...opts, ...args],
      { cwd: bin, stdio: ["ignore", "ignore", "pipe"] });
    let stderr = "";
    child.stderr.on("data", (d) => { stderr += d; });
    const timer = setTimeout(() => child.kill("SIGKILL"), 60000);
    const status = await new Promise((resolve) => child.on("close", resolve));
    clearTimeout(timer);
    const result = { status, stderr, snaps: {} };
    for (const s of snapNames) {
      const f = join(out, `snap-${s}.vga`);
      if (existsSync(f)) result.snaps[s] = readFileSync(f);
    }
    return result;
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}

// How many of the 64,000 pixels two snapshots disagree on (-1: the DAC does).
export function difference(a, b) {
  if (!a || !b || a.length !== b.length) return Infinity;
  let n = 0;
  for (let i = 0; i < 64000; ++i) n += a[i] !== b[i];
  if (n === 0 && !a.subarray(64000).equals(b.subarray(64000))) return -1;
  return n;
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Each check prints "ok" or "FAIL" with what went wrong; finish() prints
// the counts and gives the exit status.
export function reporter() {
  let passed = 0, failed = 0;
  return {
    check(name, problems) {
      if (problems.length) { ++failed; console.log(`FAIL ${name}: ${problems.join("; ")}`); }
      else { ++passed; console.log(`ok   ${name}`); }
    },
    finish() {
      console.log(`${passed} passed, ${failed} failed`);
      return failed ? 1 : 0;
    },
  };
}

// Screenshots into `dir` when one is given (MODE13_WEB_SHOTS).
export function shooter(dir) {
  if (dir) mkdirSync(dir, { recursive: true });
  return async (page, file) => { if (dir) await page.screenshot({ path: join(dir, file) }); };
}
