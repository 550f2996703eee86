// SPDX-License-Identifier: MIT
// The page on a phone: 390 x 844 CSS pixels with touch emulated through the
// DevTools protocol. The key strip's buttons are the program's keys, a
// finger on the picture is the mouse of the programs that take one, the run
// view starts at the top with the picture as wide as the screen, nothing
// overflows sideways, and the words are a touch screen's.
//   node phone.mjs SITE_DIR NATIVE_BIN_DIR [SCREENSHOT_DIR]
import { difference, launch, nativeSnapshots, pageSnapshots, PHONE, reporter, runUrl, serve, shooter, sleep,
  waitFor } from "./harness.mjs";

const [site, bin, shots] = process.argv.slice(2);
const shoot = shooter(shots);
const CLOCK = "--clock=1700000000";
const server = await serve(site);
const { check, finish } = reporter();
const running = () => window.mode13.state === "running" && window.mode13.frames > 5;

// What overflows the screen sideways, and where the run view is.
const layout = (page) => page.evaluate(() => {
  const d = document.documentElement, screen = document.getElementById("screen").getBoundingClientRect();
  return { overflow: d.scrollWidth - d.clientWidth, scrollY: window.scrollY,
    runTop: document.getElementById("run").getBoundingClientRect().top,
    screen: { top: screen.top, bottom: screen.bottom, width: screen.width, height: screen.height },
    viewport: { width: d.clientWidth, height: window.innerHeight } };
});

const { browser, close } = await launch();
let status = 1;
try {
  const page = (await browser.pages())[0] || await browser.newPage();
  await page.setViewport(PHONE);
  page.on("pageerror", (e) => console.log("page error: " + e.message));

  // The list: worded for touch, nothing wider than the screen.
  await page.goto(server.url);
  await page.waitForSelector("#program-voidglide button");
  const list = await page.evaluate(() => ({
    touch: window.mode13.touch,
    words: document.getElementById("top").innerText,
    overflow: document.documentElement.scrollWidth - document.documentElement.clientWidth,
  }));
  await shoot(page, "phone-list.png");
  const listProblems = [];
  if (!list.touch) listProblems.push("the page does not take the phone for a touch screen");
  if (!/Tap a picture/.test(list.words) || /Click/.test(list.words))
    listProblems.push(`the list's words are not a touch screen's: "${list.words}"`);
  if (list.overflow > 0) listProblems.push(`the list overflows the screen by ${list.overflow} px`);
  check("phone: the list fits the screen and speaks of taps", listProblems);

  // Started from the last card, scrolled far down: the run view starts at
  // the top, the picture as wide as the screen at 4:3, wholly in view, the
  // key strip shown and the hints a touch screen's.
  await page.evaluate(() => document.getElementById("program-voidglide").scrollIntoView());
  const before = await page.evaluate(() => window.scrollY);
  await page.tap("#program-voidglide button[type=submit]");
  await waitFor(page, running, null, 20000);
  const run = await layout(page);
  const view = await page.evaluate(() => ({
    strip: !document.getElementById("strip").hidden,
    buttons: document.querySelectorAll("#strip button").length,
    hint: document.getElementById("hint").textContent,
  }));
  await shoot(page, "phone-voidglide.png");
  const runProblems = [];
  if (before < 1000) runProblems.push(`the list was scrolled only ${before} px before the start`);
  if (run.scrollY !== 0 || Math.abs(run.runTop) > 1) runProblems.push(`the run view starts at ${run.runTop} px, scrolled ${run.scrollY} px`);
  if (run.screen.width < run.viewport.width - 24) runProblems.push(`the picture is ${run.screen.width} px wide on a ${run.viewport.width} px screen`);
  if (Math.abs(run.screen.width * 3 / 4 - run.screen.height) > 1) runProblems.push(`the picture is ${run.screen.width} x ${run.screen.height}, not 4:3`);
  if (run.screen.top < 0 || run.screen.bottom > run.viewport.height) runProblems.push("the picture is not wholly in view");
  if (run.overflow > 0) runProblems.push(`the run view overflows the screen by ${run.overflow} px`);
  if (!view.strip || view.buttons < 10) runProblems.push(`key strip shown: ${view.strip}, ${view.buttons} buttons`);
  if (/Drop a WAV|Keys go to|Click/.test(view.hint) || !/buttons/.test(view.hint)) runProblems.push(`the hint is not a touch screen's: "${view.hint}"`);
  check("phone: the run view starts at the top, the picture fills the width at 4:3, the key strip is shown", runProblems);

  // The strip's keys change the picture: each run's snapshot differs from
  // the native run without the key, which the untouched page draws exactly.
  const KEYS = [
    { name: "fireworks", args: ["3", "30"], key: " ", what: "Space" },
    { name: "voidglide", args: [], key: "ArrowLeft", what: "the pad's left arrow" },
    { name: "voidglide", args: [], key: "ArrowUp", what: "the pad's up arrow" },
  ];
  for (const k of KEYS) {
    const opts = [CLOCK, "--snap=t2500"];
    const native = await nativeSnapshots(bin, k.name, k.args, [...opts, "--max-time=2600"], ["t2500"]);
    const problems = [];
    for (const tapped of [false, true]) {
      await page.goto(runUrl(server.url, k.name, k.args, opts));
      await waitFor(page, running, null, 20000);
      await sleep(1000);
      if (tapped) await page.tap(`#strip button[data-key="${k.key}"]`);
      await waitFor(page, () => window.mode13.snapshots.t2500, null, 20000);
      const d = difference((await pageSnapshots(page)).t2500, native.snaps.t2500);
      if (tapped && d === 0) problems.push(`tapping ${k.what} left the picture as it was without it`);
      if (!tapped && d !== 0) problems.push(`untouched, the page drew ${d} pixels unlike the native run`);
    }
    check(`phone: ${k.what} in the key strip changes ${k.name}'s picture`, problems);
  }

  // The strip's Esc ends the program: the list comes back with the closing
  // text fitted to the screen's width.
  await page.goto(runUrl(server.url, "voidglide", [], []));
  await waitFor(page, running, null, 20000);
  // The strip's last group lies below the picture: brought into view first,
  // as a thumb scrolls to it.
  await page.$eval('#strip button[data-key="Escape"]', (b) => b.scrollIntoView({ block: "center" }));
  await sleep(300);
  await page.tap('#strip button[data-key="Escape"]');
  await waitFor(page, () => window.mode13.state === "ended", null, 20000);
  const end = await page.evaluate(() => {
    const pre = document.getElementById("closing-text").getBoundingClientRect();
    return { list: !document.getElementById("list").hidden, text: window.mode13.closingText,
      status: window.mode13.exitStatus, right: pre.right, left: pre.left,
      width: document.documentElement.clientWidth, url: location.search,
      overflow: document.documentElement.scrollWidth - document.documentElement.clientWidth };
  });
  await shoot(page, "phone-closing.png");
  const endProblems = [];
  if (!end.list || end.status !== 0) endProblems.push(`list shown: ${end.list}, exit status ${end.status}`);
  if (!end.text.trim()) endProblems.push("no closing text");
  if (end.left < 0 || end.right > end.width || end.overflow > 0) endProblems.push(`the closing text spans ${end.left}..${end.right} px of ${end.width}`);
  if (end.right - end.left < end.width * 0.75) endProblems.push(`the closing text is only ${end.right - end.left} px wide`);
  if (end.url) endProblems.push(`the address still starts a program: ${end.url}`);
  check("phone: the strip's Esc returns to the list, the closing text fitted to the width", endProblems);

  // A finger on the picture: a drag or a tap is the mouse of worms, which
  // ends on either; fireworks takes no mouse and goes on.
  const FINGERS = [
    { name: "worms", gesture: "drag", ends: true },
    { name: "worms", gesture: "tap", ends: true },
    { name: "fireworks", gesture: "drag", ends: false },
  ];
  for (const f of FINGERS) {
    await page.goto(runUrl(server.url, f.name, [], []));
    await waitFor(page, running, null, 20000);
    await sleep(300);
    const box = await (await page.$("#canvas")).boundingBox();
    const x = box.x + box.width / 2, y = box.y + box.height / 2;
    if (f.gesture === "tap") {
      await page.touchscreen.tap(x, y);
    } else {
      await page.touchscreen.touchStart(x, y);
      for (let i = 1; i <= 5; ++i) await page.touchscreen.touchMove(x + 12 * i, y + 6 * i);
      await page.touchscreen.touchEnd();
    }
    let ended = true;
    try {
      await waitFor(page, () => window.mode13.state === "ended", null, f.ends ? 10000 : 2000);
    } catch (e) {
      ended = false;
    }
    const after = await page.evaluate(() => ({ status: window.mode13.exitStatus, y: window.scrollY }));
    const problems = [];
    if (ended !== f.ends) problems.push(ended ? `${f.name} ended` : `${f.name} did not end`);
    if (ended && after.status !== 0) problems.push(`exit status ${after.status}`);
    if (!ended && after.y !== 0) problems.push(`the ${f.gesture} scrolled the page by ${after.y} px`);
    check(`phone: a ${f.gesture} on the picture ${f.ends ? "ends" : "leaves running"} ${f.name}`, problems);
  }
  status = finish();
} finally {
  await close();
  server.close();
}
process.exit(status);
