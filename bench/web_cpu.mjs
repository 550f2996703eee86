// SPDX-License-Identifier: MIT
// The page's CPU, measured from the outside: each program runs in one
// headless Chromium per site given (several sites side by side, at the same
// time, over the same seconds), and the share of one core taken by the
// browser's renderer processes and its GPU process (user + system time over
// wall time, from /proc) is printed per site. Not a test: figures, to be read.
//   node bench/web_cpu.mjs SECONDS LABEL=SITE_DIR [LABEL=SITE_DIR...]
//   MODE13_BENCH_PROGRAMS="snow|fireworks 5 90" chooses the command lines,
//   MODE13_BENCH_VIEWPORT=WxH the page's size (1280x800). The programs that
//   listen hear what the page gives them: no microphone in headless
//   Chromium, so silence.
import { readFileSync, readdirSync } from "node:fs";
import { launch, runUrl, serve } from "../tests/web/harness.mjs";

const [secondsArg, ...siteArgs] = process.argv.slice(2);
const seconds = Number(secondsArg) || 10;
const sites = siteArgs.map((s) => ({ label: s.split("=")[0], dir: s.slice(s.indexOf("=") + 1) }));
const lines = (process.env.MODE13_BENCH_PROGRAMS ||
  "worms|fireworks|sandfall|crosswarp|bounce3d|glowbugs|cinders|snow|puddle|voidglide").split("|");
const ticksPerSecond = 100;  // USER_HZ on Linux
const [vw, vh] = (process.env.MODE13_BENCH_VIEWPORT || "1280x800").split("x").map(Number);
const viewport = { width: vw, height: vh };

// Every process under `root`, with the kind Chromium gives it (--type=...).
function processTree(root) {
  const parent = new Map();
  for (const d of readdirSync("/proc")) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, "utf8");
      parent.set(Number(d), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch (e) { /* gone meanwhile */ }
  }
  const out = [];
  const under = (pid) => { for (let p = pid; p > 1; p = parent.get(p)) if (p === root) return true; return false; };
  for (const pid of parent.keys()) {
    if (!under(pid)) continue;
    let kind = "browser";
    try {
      const cmd = readFileSync(`/proc/${pid}/cmdline`, "utf8");
      const m = cmd.match(/--type=([a-z-]+)/);
      if (m) kind = m[1];
    } catch (e) { continue; }
    out.push({ pid, kind });
  }
  return out;
}

function cpuTicks(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    return Number(f[11]) + Number(f[12]);
  } catch (e) {
    return 0;
  }
}

// The ticks of the renderer and GPU processes now, by pid.
function sample(browser) {
  const out = new Map();
  for (const p of processTree(browser.process().pid))
    if (p.kind === "renderer" || p.kind === "gpu-process") out.set(p.pid, { kind: p.kind, ticks: cpuTicks(p.pid) });
  return out;
}

const running = sites.map(() => null);
try {
  for (let i = 0; i < sites.length; ++i) {
    const server = await serve(sites[i].dir);
    const { browser, close } = await launch();
    const page = (await browser.pages())[0] || await browser.newPage();
    await page.setViewport(viewport);
    running[i] = { server, browser, close, page };
  }
  console.log(`share of one core over ${seconds} s, ${vw} x ${vh}: renderer + GPU process (renderer, GPU)`);
  for (const line of lines) {
    const [name, ...args] = line.trim().split(/\s+/);
    await Promise.all(running.map((r) => r.page.goto(runUrl(r.server.url, name, args))));
    await Promise.all(running.map((r) => r.page.waitForFunction(
      () => window.mode13.state === "running" && window.mode13.frames > 0, { timeout: 30000 })));
    await new Promise((res) => setTimeout(res, 1500));
    const before = running.map((r) => sample(r.browser));
    const t0 = performance.now();
    await new Promise((res) => setTimeout(res, seconds * 1000));
    const after = running.map((r) => sample(r.browser));
    const wall = (performance.now() - t0) / 1000;
    const cells = running.map((r, i) => {
      const share = { renderer: 0, "gpu-process": 0 };
      for (const [pid, a] of after[i]) {
        const b = before[i].get(pid);
        share[a.kind] += (a.ticks - (b ? b.ticks : 0)) / ticksPerSecond / wall * 100;
      }
      const sum = share.renderer + share["gpu-process"];
      return `${sites[i].label} ${sum.toFixed(1).padStart(5)} % (${share.renderer.toFixed(1)}, ${share["gpu-process"].toFixed(1)})`;
    });
    console.log(`${line.padEnd(16)} ${cells.join("   ")}`);
  }
} finally {
  for (const r of running) {
    if (!r) continue;
    await r.close();
    r.server.close();
  }
}
