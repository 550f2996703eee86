// SPDX-License-Identifier: MIT
// Each program runs in the page with a scripted input and snapshots given
// in the URL; the page's snapshots must be byte for byte the native headless
// build's snapshots of the same run: the machine is deterministic, so the
// browser host must draw the same frames.
//   node same_frames.mjs SITE_DIR NATIVE_BIN_DIR [PROGRAM...]
import { difference, launch, nativeSnapshots, pageSnapshots, runUrl, serve, waitFor } from "./harness.mjs";

const [site, bin, ...only] = process.argv.slice(2);
const CLOCK = "--clock=1700000000";
const SNAPS = ["t400", "t1500", "p12"];
// One run each: the program's arguments and what the user does.
const RUNS = [
  { name: "worms", args: [], input: "t700 key Space; t1000 key ]" },
  { name: "fireworks", args: ["3", "40"], input: "t600 key Space; t900 key Space" },
  { name: "sandfall", args: [], input: "" },
  { name: "crosswarp", args: [], input: "t500 key Up" },
  { name: "bounce3d", args: ["200", "3"], input: "" },
  { name: "glowbugs", args: [], input: "", extra: ["--audio-in=sine:330:90"] },
  { name: "cinders", args: ["5"], input: "", extra: ["--audio-in=sine:220:60"] },
  { name: "snow", args: ["300"], input: "t500 key x; t800 key X" },
  { name: "puddle", args: [], input: "t300 button left down; t350 mouse 30 10; t500 key 2; t800 key r; t900 button left up" },
  { name: "voidglide", args: [], input: "t300 key Left; t600 key Up; t900 key Right" },
  // Unthrottled: the page yields every few dozen milliseconds of work
  // instead of at the machine's sleeps.
  { name: "sandfall", args: [], input: "t200 key Space", extra: ["--speed=max"] },
];

const server = await serve(site);
const { browser, close } = await launch();
// One tab for every run: each run is a fresh load of the page.
const page = (await browser.pages())[0] || await browser.newPage();
const errors = [];
page.on("pageerror", (e) => errors.push(e.message));
let failed = 0, passed = 0;
try {
  for (const run of RUNS.filter((r) => !only.length || only.includes(r.name))) {
    const opts = [CLOCK, ...SNAPS.map((s) => `--snap=${s}`), ...(run.extra || [])];
    if (run.input) opts.push(`--input=${run.input}`);
    // The native run stops after its last snapshot; the page's run goes on
    // until the test has read the snapshots.
    const native = await nativeSnapshots(bin, run.name, run.args, [...opts, "--max-time=4000"], SNAPS);
    errors.length = 0;
    await page.goto(runUrl(server.url, run.name, run.args, opts));
    let got = {};
    try {
      await waitFor(page, (n) => Object.keys(window.mode13.snapshots).length >= n ||
        window.mode13.state === "ended", SNAPS.length, 30000);
      got = await pageSnapshots(page);
    } catch (e) {
      errors.push("the page took " + Object.keys(await pageSnapshots(page)).join(", ") + ": " + e.message);
    }
    const info = await page.evaluate(() => ({ ff: window.mode13.firstFrameMs, out: window.mode13.output }));
    const bad = [];
    for (const s of SNAPS) {
      if (!native.snaps[s]) { bad.push(`${s}: the native run took no snapshot (${native.stderr.trim()})`); continue; }
      const d = difference(got[s], native.snaps[s]);
      if (d !== 0) bad.push(`${s}: ${d === Infinity ? "missing in the page" : d === -1 ? "palette differs" : d + " pixels differ"}`);
    }
    // A picture that stands still would pass the comparison too easily.
    if (got.t400 && got.t1500 && got.t400.equals(got.t1500)) bad.push("the picture did not move");
    if (errors.length) bad.push(...errors);
    if (bad.length) {
      ++failed;
      console.log(`FAIL ${[run.name, ...(run.extra || [])].join(" ")}: ${bad.join("; ")}; page said: ${info.out.join(" | ")}`);
    } else {
      ++passed;
      console.log(`ok   ${[run.name, ...(run.extra || [])].join(" ")}: ${SNAPS.join(", ")} identical; first frame after ${Math.round(info.ff)} ms`);
    }
  }
} finally {
  await close();
  server.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
