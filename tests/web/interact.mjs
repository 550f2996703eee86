// SPDX-License-Identifier: MIT
// What a user does in the page, through the DevTools protocol: keys typed
// change the picture, Esc brings back the list with the program's closing
// text, and a microphone (Chromium's fake one) steers glowbugs' swarm.
//   node interact.mjs SITE_DIR NATIVE_BIN_DIR [SCREENSHOT_DIR]
import { mkdirSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArguments } from "../../platform/hosts/web/make_site.mjs";
import { difference, launch, nativeSnapshots, pageSnapshots, runUrl, serve, waitFor } from "./harness.mjs";

const [site, bin, shots] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));
if (shots) mkdirSync(shots, { recursive: true });
const CLOCK = "--clock=1700000000";
const server = await serve(site);
let passed = 0, failed = 0;

function check(name, problems) {
  if (problems.length) { ++failed; console.log(`FAIL ${name}: ${problems.join("; ")}`); }
  else { ++passed; console.log(`ok   ${name}`); }
}

async function shoot(page, file) {
  if (shots) await page.screenshot({ path: join(shots, file) });
}

const running = () => window.mode13.state === "running" && window.mode13.frames > 5;

// Runs the program with the key typed about a second in; its snapshot must
// differ from the native run without the key, which a run of the page
// without it draws exactly.
async function keyChangesPicture(page, name, args, key) {
  const opts = [CLOCK, "--snap=t2500"];
  const native = await nativeSnapshots(bin, name, args, [...opts, "--max-time=2600"], ["t2500"]);
  const problems = [];
  for (const typed of [false, true]) {
    await page.goto(runUrl(server.url, name, args, opts));
    await waitFor(page, running, null, 20000);
    await new Promise((r) => setTimeout(r, 1000));
    if (typed) await page.keyboard.press(key);
    await waitFor(page, () => window.mode13.snapshots.t2500, null, 20000);
    const got = (await pageSnapshots(page)).t2500;
    const d = difference(got, native.snaps.t2500);
    if (typed && d === 0) problems.push(`${key} left the picture as it was without it`);
    if (!typed && d !== 0) problems.push(`without ${key} the page drew ${d} pixels unlike the native run`);
    if (typed) await shoot(page, `${name}-${key}.png`);
  }
  check(`${name}: ${key} typed in the page changes the picture`, problems);
}

const { browser, close } = await launch(["--use-fake-device-for-media-stream",
  "--use-fake-ui-for-media-stream"]);
try {
  const page = (await browser.pages())[0] || await browser.newPage();
  await page.setViewport({ width: 1100, height: 900 });
  page.on("pageerror", (e) => console.log("page error: " + e.message));

  await page.goto(server.url);
  const cards = await page.$$eval("#programs .program h2", (hs) => hs.map((h) => h.textContent));
  const stills = await page.$$eval("#programs img", (imgs) => imgs.filter((i) => i.naturalWidth > 0).length);
  await shoot(page, "list.png");
  check("the list shows the ten programs with a still of each",
    cards.length === 10 && stills === 10 ? [] : [`${cards.length} programs, ${stills} stills`]);

  // Every field in plain words with its range and default, the named
  // values as a list, the switches by name: as each arguments.txt says.
  const fieldProblems = [];
  for (const name of ["fireworks", "bounce3d", "glowbugs", "cinders", "snow", "puddle"]) {
    const data = parseArguments(readFileSync(join(here, "../..", name, "arguments.txt"), "utf8"));
    const card = await page.$eval(`#program-${name}`, (f) => ({
      text: f.innerText, options: [...f.querySelectorAll("option")].map((o) => o.textContent),
      boxes: f.querySelectorAll("input[type=checkbox]").length }));
    for (const a of data.arguments) {
      if (!card.text.includes(`${a.label} ${a.low}..${a.high}, default ${a.default}`))
        fieldProblems.push(`${name}: no "${a.label} ${a.low}..${a.high}, default ${a.default}"`);
      for (const c of a.choices)
        if (!card.options.includes(`${c.value}: ${c.label}`)) fieldProblems.push(`${name}: no choice "${c.label}"`);
    }
    for (const sw of data.switches)
      if (!card.text.includes(`${sw.label} (${sw.text})`)) fieldProblems.push(`${name}: no switch "${sw.label} (${sw.text})"`);
    if (card.boxes !== data.switches.length) fieldProblems.push(`${name}: ${card.boxes} checkboxes`);
    if (/# points/.test(card.text) || card.text.split("\n").some((l) => ["help page", "/S", "/?"].includes(l.trim())))
      fieldProblems.push(`${name}: speaks DOS: "${card.text}"`);
  }
  check("the fields say in plain words what they set, with their ranges and defaults", fieldProblems);

  // With keys and a mouse: the strip waits to be asked for, the hints are
  // worded for keys, and only a program that takes the mouse offers it.
  const deskProblems = [];
  for (const name of ["worms", "snow"]) {
    await page.goto(runUrl(server.url, name, [], []));
    await waitFor(page, running, null, 20000);
    const before = await page.evaluate(() => ({ strip: !document.getElementById("strip").hidden,
      hint: document.getElementById("hint").textContent, touch: window.mode13.touch }));
    await page.click("#keys-toggle");
    const after = await page.evaluate(() => ({ strip: !document.getElementById("strip").hidden,
      keys: [...document.querySelectorAll("#strip button")].map((b) => b.dataset.key) }));
    if (before.touch || before.strip) deskProblems.push(`${name}: touch ${before.touch}, strip shown at the start ${before.strip}`);
    if (!/Keys go to the program/.test(before.hint) || /Tap|Drag|buttons are/.test(before.hint))
      deskProblems.push(`${name}: the hint is not worded for keys: "${before.hint}"`);
    if (/mouse/.test(before.hint) !== (name === "worms")) deskProblems.push(`${name}: the hint "${before.hint}"`);
    if (!after.strip || !after.keys.includes("Escape") || !after.keys.includes(" ")) deskProblems.push(`${name}: Keys showed ${after.keys}`);
    if (name === "snow") {
      await page.click("#fullscreen");
      await waitFor(page, () => document.fullscreenElement, null, 5000).catch(() => {});
      const full = await page.evaluate(() => document.fullscreenElement && document.fullscreenElement.id);
      if (full !== "run") deskProblems.push(`full screen: ${full}`);
      await page.keyboard.press("Escape");
      await waitFor(page, () => window.mode13.state === "ended" && !document.fullscreenElement, null, 10000)
        .catch(() => deskProblems.push("Esc in full screen did not end snow and leave full screen"));
    }
    await shoot(page, `${name}-keys.png`);
  }
  check("with keys: the strip on request, hints for keys, the mouse where the program takes it, full screen", deskProblems);

  await keyChangesPicture(page, "fireworks", ["3", "30"], "Space");
  await keyChangesPicture(page, "snow", [], "x");

  // Started from its form with its arguments, ended with Esc.
  await page.goto(server.url);
  await page.type("#program-fireworks input[name=a0]", "2");
  await page.type("#program-fireworks input[name=a1]", "50");
  await page.click("#program-fireworks button");
  await waitFor(page, running, null, 20000);
  await shoot(page, "fireworks-running.png");
  await page.keyboard.press("Escape");
  await waitFor(page, () => window.mode13.state === "ended", null, 20000);
  const end = await page.evaluate(() => ({
    status: window.mode13.exitStatus, text: window.mode13.closingText,
    list: !document.getElementById("list").hidden,
    shown: document.getElementById("closing-text").textContent,
    said: window.mode13.output.join("\n"),
  }));
  await shoot(page, "fireworks-closing.png");
  const problems = [];
  if (end.status !== 0) problems.push(`exit status ${end.status}`);
  if (!end.list) problems.push("the list is not shown");
  if (!end.shown.includes("Thanks for using the program!")) problems.push(`closing text shown: "${end.shown}"`);
  if (!end.said.includes("Fireworks: 2 / Particles: 50")) problems.push(`the form's arguments did not arrive: "${end.said}"`);
  check("fireworks: started from its form, Esc returns to the list with its closing text", problems);

  // The mouse: a click on the picture gives the pointer to the program, and
  // moving it ends worms as it ends a screen saver. Worms' opening beep went
  // to the speaker.
  await page.goto(runUrl(server.url, "worms", [], []));
  await waitFor(page, running, null, 20000);
  const mouse = [];
  await page.click("#canvas");
  try {
    await waitFor(page, () => window.mode13.pointerLocked, null, 5000);
  } catch (e) {
    mouse.push("a click on the picture did not lock the pointer");
  }
  await new Promise((r) => setTimeout(r, 300));
  if (await page.evaluate(() => window.mode13.state) !== "running")
    mouse.push("worms ended before the mouse moved");
  for (let i = 1; i <= 5 && !mouse.length; ++i) {
    await page.mouse.move(500 + 20 * i, 400 + 10 * i);
    await new Promise((r) => setTimeout(r, 50));
  }
  try {
    await waitFor(page, () => window.mode13.state === "ended", null, 10000);
  } catch (e) {
    mouse.push("moving the mouse did not end worms");
  }
  const tones = await page.evaluate(() => window.mode13.tones);
  if (tones < 1) mouse.push("no tone reached the speaker");
  check("worms: the locked pointer's motion ends it; its beep reaches the speaker", mouse);

  // The fake microphone: glowbugs' swarm goes elsewhere than in silence.
  const opts = [CLOCK, "--snap=t3000"];
  const quiet = await nativeSnapshots(bin, "glowbugs", [], [...opts, "--audio-in=silence", "--max-time=3100"], ["t3000"]);
  await page.goto(runUrl(server.url, "glowbugs", [], opts));
  await waitFor(page, () => window.mode13.snapshots.t3000, null, 30000);
  const heard = await page.evaluate(() => window.mode13.audioIn);
  const d = difference((await pageSnapshots(page)).t3000, quiet.snaps.t3000);
  await shoot(page, "glowbugs-microphone.png");
  check("glowbugs: the page's microphone moves the swarm",
    heard === "microphone" && d > 0 ? [] : [`sound input "${heard}", ${d} pixels unlike silence`]);
} finally {
  await close();
}

// Without a microphone the page says the card hears silence; a WAV file
// dropped on the page is what it hears then, and the swarm follows it.
{
  const { browser: plain, close: closePlain } = await launch();
  try {
    const page = (await plain.pages())[0] || await plain.newPage();
    const opts = [CLOCK, "--snap=t3500"];
    const quiet = await nativeSnapshots(bin, "glowbugs", [], [...opts, "--audio-in=silence", "--max-time=3600"], ["t3500"]);
    await page.goto(runUrl(server.url, "glowbugs", [], opts));
    await waitFor(page, () => window.mode13.audioIn.startsWith("silence"), null, 20000);
    const said = await page.$eval("#status", (e) => e.textContent);
    await page.evaluate(() => {
      // Five seconds of a loud 220 Hz tone, 16-bit mono at 22050 Hz.
      const rate = 22050, n = 5 * rate, bytes = new DataView(new ArrayBuffer(44 + 2 * n));
      const text = (at, s) => { for (let i = 0; i < s.length; ++i) bytes.setUint8(at + i, s.charCodeAt(i)); };
      text(0, "RIFF"); bytes.setUint32(4, 36 + 2 * n, true); text(8, "WAVEfmt ");
      bytes.setUint32(16, 16, true); bytes.setUint16(20, 1, true); bytes.setUint16(22, 1, true);
      bytes.setUint32(24, rate, true); bytes.setUint32(28, 2 * rate, true);
      bytes.setUint16(32, 2, true); bytes.setUint16(34, 16, true);
      text(36, "data"); bytes.setUint32(40, 2 * n, true);
      for (let i = 0; i < n; ++i) bytes.setInt16(44 + 2 * i, Math.round(30000 * Math.sin(2 * Math.PI * 220 * i / rate)), true);
      const drop = new DataTransfer();
      drop.items.add(new File([bytes.buffer], "tone.wav", { type: "audio/wav" }));
      document.dispatchEvent(new DragEvent("drop", { dataTransfer: drop, bubbles: true, cancelable: true }));
    });
    await waitFor(page, () => window.mode13.snapshots.t3500, null, 20000);
    const heard = await page.evaluate(() => window.mode13.audioIn);
    const d = difference((await pageSnapshots(page)).t3500, quiet.snaps.t3500);
    const problems = [];
    if (!said.includes("silence")) problems.push(`the page said "${said}" without a microphone`);
    if (!heard.startsWith("file tone.wav")) problems.push(`sound input "${heard}" after the drop`);
    if (!(d > 0)) problems.push("the swarm went where it goes in silence");
    check("glowbugs: no microphone is said on the page; a dropped WAV file moves the swarm", problems);
  } finally {
    await closePlain();
    server.close();
  }
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
