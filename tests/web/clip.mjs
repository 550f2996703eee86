// SPDX-License-Identifier: MIT
// The record button: the browser's own recorder keeps a WebM clip of the
// picture with the page's sound, offered as a download when the button
// stops it or the program ends. The clip is downloaded as a user would and
// decoded with FFmpeg: its frames and length against what the page drew
// while it recorded, and its sound where the program beeped.
//   node clip.mjs SITE_DIR
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launch, reporter, runUrl, serve, sleep, waitFor } from "./harness.mjs";

const [site] = process.argv.slice(2);
const { check, finish } = reporter();

function ffprobe(file, args) {
  const r = spawnSync("ffprobe", ["-v", "error", ...args, file], { encoding: "utf8" });
  return r.status === 0 ? r.stdout.trim() : null;
}

// The clip's video frames and length (its last frame's time plus one
// frame), and its sound as 8 kHz mono samples.
function decode(file) {
  const frames = Number(ffprobe(file, ["-count_frames", "-select_streams", "v:0",
    "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0"]));
  const times = (ffprobe(file, ["-select_streams", "v:0", "-show_entries", "packet=pts_time",
    "-of", "csv=p=0"]) || "").split("\n").map(Number).filter((t) => !Number.isNaN(t));
  const length = times.length ? Math.max(...times) : NaN;
  const pcm = spawnSync("ffmpeg", ["-v", "error", "-i", file, "-vn", "-ac", "1", "-ar", "8000", "-f", "s16le", "-"],
    { maxBuffer: 1 << 26 });
  const samples = pcm.status === 0 ? new Int16Array(pcm.stdout.buffer, pcm.stdout.byteOffset, pcm.stdout.length >> 1) : null;
  return { frames, length, samples };
}

// The times (s) of the clip's 50 ms stretches whose sound is louder than
// `level`.
function loud(samples, level) {
  const out = [];
  for (let i = 0; i + 400 <= samples.length; i += 400) {
    let peak = 0;
    for (let k = i; k < i + 400; ++k) peak = Math.max(peak, Math.abs(samples[k]));
    if (peak > level) out.push(i / 8000);
  }
  return out;
}

if (spawnSync("ffprobe", ["-version"]).status !== 0) {
  console.log("SKIP: ffprobe (FFmpeg) is not installed");
  process.exit(77);
}

const server = await serve(site);
const downloads = mkdtempSync(join(tmpdir(), "mode13-clips-"));
const { browser, close } = await launch();
let status = 1;
try {
  const page = (await browser.pages())[0] || await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  page.on("pageerror", (e) => console.log("page error: " + e.message));
  const cdp = await page.createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });

  // worms clicks (1000 Hz) at each new scene, which Space starts; fireworks
  // is silent. One clip ends with the program, the other by the button.
  const CLIPS = [
    { name: "worms", presses: 4, stop: "Esc", beeps: true },
    { name: "fireworks", presses: 0, stop: "button", beeps: false },
  ];
  for (const c of CLIPS) {
    await page.goto(runUrl(server.url, c.name, [], ["--clock=1700000000"]));
    await waitFor(page, () => window.mode13.state === "running" && window.mode13.frames > 5, null, 20000);
    await page.click("#record");
    const t0 = Date.now();
    const frames0 = await page.evaluate(() => window.mode13.frames);
    await sleep(800);
    const pressed = [];
    for (let i = 0; i < c.presses; ++i) {
      pressed.push((Date.now() - t0) / 1000);
      await page.keyboard.press("Space");
      await sleep(500);
    }
    await sleep(c.presses ? 300 : 1500);
    const frames1 = await page.evaluate(() => window.mode13.frames);
    if (c.stop === "Esc") await page.keyboard.press("Escape");
    else await page.click("#record");
    await waitFor(page, () => window.mode13.clip && !window.mode13.recording, null, 20000);
    const clip = await page.evaluate(() => window.mode13.clip);
    const problems = [];
    if (c.stop === "Esc" && await page.evaluate(() => window.mode13.state) !== "ended") problems.push("the program did not end");
    const offered = await page.evaluate(() => !document.getElementById("clip").hidden &&
      document.getElementById("clip-link").download);
    if (!offered || !offered.endsWith(".webm") || !offered.startsWith(c.name + "-")) problems.push(`the clip offered is "${offered}"`);
    await page.click("#clip-link");
    const file = join(downloads, offered || "none");
    for (let i = 0; i < 100 && !(existsSync(file) && statSync(file).size === clip.bytes); ++i) await sleep(100);
    if (!existsSync(file)) {
      problems.push(`no ${offered} was downloaded (${readdirSync(downloads).join(", ")})`);
    } else {
      const got = decode(file);
      const drawn = frames1 - frames0;
      const seconds = clip.ms / 1000;
      if (!(got.frames >= drawn * 0.6 && got.frames <= drawn * 1.5 + 10))
        problems.push(`${got.frames} frames in the clip, ${drawn} drawn while it recorded`);
      if (!(Math.abs(got.length - seconds) < 0.6)) problems.push(`the clip is ${got.length} s long, recorded for ${seconds} s`);
      if (!got.samples) {
        problems.push("the clip has no sound track");
      } else {
        const times = loud(got.samples, 300);
        if (c.beeps) {
          const heard = pressed.filter((p) => times.some((t) => t >= p - 0.2 && t <= p + 0.6)).length;
          const stray = times.filter((t) => !pressed.some((p) => t >= p - 0.2 && t <= p + 0.6));
          if (heard < c.presses - 1) problems.push(`${heard} of ${c.presses} clicks heard (loud at ${times.join(", ")} s; pressed at ${pressed.map((p) => p.toFixed(2)).join(", ")} s)`);
          if (stray.length) problems.push(`sound where nothing beeped, at ${stray.join(", ")} s`);
        } else if (times.length) {
          problems.push(`sound in a silent program's clip at ${times.join(", ")} s`);
        }
      }
    }
    check(`clip: ${c.name}, stopped by ${c.stop === "Esc" ? "the program's end" : "the button"}, decodes with its frames, length and sound`, problems);
  }
  status = finish();
} finally {
  await close();
  server.close();
  rmSync(downloads, { recursive: true, force: true });
}
process.exit(status);
