// SPDX-License-Identifier: MIT
// The page as a site: its icons and manifest, the service worker that keeps
// it for use offline (and gives way to the next build), and the link in the
// address bar that starts the same program with the same arguments.
//   node site.mjs SITE_DIR NATIVE_BIN_DIR
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { difference, launch, nativeSnapshots, pageSnapshots, reporter, runUrl, serve, waitFor } from "./harness.mjs";

const [site, bin] = process.argv.slice(2);
const CLOCK = "--clock=1700000000";
const SNAPS = ["t400", "t1500"];
const { check, finish } = reporter();

// The page's snapshots of a run against the native build's of the same
// program and arguments.
async function sameAsNative(page, url, name, args) {
  const opts = [CLOCK, ...SNAPS.map((s) => `--snap=${s}`)];
  const native = await nativeSnapshots(bin, name, args, [...opts, "--max-time=1600"], SNAPS);
  try {
    await page.goto(url + opts.map((o) => "&opt=" + encodeURIComponent(o)).join(""));
    await waitFor(page, (n) => Object.keys(window.mode13.snapshots).length >= n ||
      window.mode13.state === "ended", SNAPS.length, 30000);
  } catch (e) {
    return [`the run did not come: ${e.message.split("\n")[0]}`];
  }
  const got = await pageSnapshots(page);
  const bad = [];
  for (const s of SNAPS) {
    const d = difference(got[s], native.snaps[s]);
    if (d !== 0) bad.push(`${s}: ${d === Infinity ? "missing" : d === -1 ? "palette differs" : d + " pixels differ"}`);
  }
  return bad;
}

// A scratch copy of the site, so that the test can make a "new build" of it.
const scratch = mkdtempSync(join(tmpdir(), "mode13-site-"));
cpSync(site, scratch, { recursive: true });
let server = await serve(scratch);
const port = server.port;
const { browser, close } = await launch();
let status = 1;
try {
  const page = (await browser.pages())[0] || await browser.newPage();
  page.on("pageerror", (e) => console.log("page error: " + e.message));

  // Icons and manifest: what the page links to is there, at the sizes said.
  await page.goto(server.url);
  await waitFor(page, () => window.mode13.offline, null, 30000);
  const links = await page.evaluate(() => ({
    icon: document.querySelector("link[rel=icon]").href,
    manifest: document.querySelector("link[rel=manifest]").href,
  }));
  const iconProblems = [];
  const pngSize = (bytes) => bytes.length > 24 && bytes.toString("latin1", 1, 4) === "PNG"
    ? `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}` : "no PNG";
  const fetchBytes = async (url) => {
    const r = await fetch(url);
    return { ok: r.ok, type: r.headers.get("content-type"), bytes: Buffer.from(await r.arrayBuffer()) };
  };
  const favicon = await fetchBytes(server.url + "favicon.ico");
  if (!favicon.ok || favicon.bytes.readUInt16LE(2) !== 1) iconProblems.push("favicon.ico is missing or no icon");
  if (pngSize((await fetchBytes(links.icon)).bytes) !== "32x32") iconProblems.push(`${links.icon} is not a 32 x 32 PNG`);
  const manifest = JSON.parse((await fetchBytes(links.manifest)).bytes.toString());
  if (manifest.display !== "standalone" || !manifest.name || !manifest.start_url) iconProblems.push("the manifest does not make an app");
  for (const want of ["192x192", "512x512"]) {
    const icon = manifest.icons.find((i) => i.sizes === want);
    if (!icon) { iconProblems.push(`the manifest has no ${want} icon`); continue; }
    const got = pngSize((await fetchBytes(new URL(icon.src, links.manifest).href)).bytes);
    if (got !== want) iconProblems.push(`${icon.src} is ${got}, not ${want}`);
  }
  // What the browser itself says stands in the way of installing the page.
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  for (const e of installabilityErrors) iconProblems.push(`not installable: ${e.errorId}`);
  check("site: a favicon, icons at their sizes and a manifest that installs the page", iconProblems);

  // One visit, then no network at all: the page, its list and a program
  // load from what the worker kept, and the program draws what the native
  // build draws.
  server.close();
  const offlineProblems = [];
  const direct = await fetch(server.url).then(() => "answered", () => "refused");
  if (direct !== "refused") offlineProblems.push("the server still answers");
  const link = `${server.url}?run=fireworks&arg=2&arg=40`;
  offlineProblems.push(...await sameAsNative(page, link, "fireworks", ["2", "40"]));
  try {
    await page.goto(server.url);
    await page.waitForSelector("#program-voidglide img", { timeout: 10000 });
    await page.waitForFunction(() => [...document.images].every((i) => i.complete), { timeout: 10000 });
    const stills = await page.$$eval("#programs img", (imgs) => imgs.filter((i) => i.naturalWidth > 0).length);
    if (stills !== 10) offlineProblems.push(`${stills} of the ten programs' stills shown offline`);
  } catch (e) {
    offlineProblems.push(`the list did not come: ${e.message.split("\n")[0]}`);
  }
  check("site: after one visit the page and a program load and run with the network cut", offlineProblems);

  // A new build: another version of the worker with a changed file. The
  // next visits take it, the old build's files are gone.
  const css = readFileSync(join(scratch, "page.css"), "utf8") + "\n/* the next build */\n";
  writeFileSync(join(scratch, "page.css"), css);
  const sw = readFileSync(join(scratch, "sw.js"), "utf8");
  const oldVersion = sw.match(/const VERSION = "([^"]+)"/)[1];
  writeFileSync(join(scratch, "sw.js"), sw.replace(oldVersion, "next" + oldVersion.slice(4)));
  server = await serve(scratch, port);
  const updateProblems = [];
  await page.goto(server.url);
  await waitFor(page, () => navigator.serviceWorker.controller &&
    caches.keys().then((k) => k.length === 1 && k[0].includes("next")), null, 30000).catch(() => {});
  await page.goto(server.url);
  const after = await page.evaluate(async () => ({
    caches: await caches.keys(),
    css: await fetch("page.css").then((r) => r.text()),
  }));
  if (after.caches.length !== 1 || !after.caches[0].includes("next")) updateProblems.push(`caches: ${after.caches.join(", ")}`);
  if (!after.css.includes("the next build")) updateProblems.push("the page still gets the old build's page.css");
  check("site: a new build's worker replaces the old one and its files", updateProblems);

  // The address bar while a program runs: the link that starts it with the
  // arguments given in its form, which draws what the native build draws
  // with them.
  const FORMS = [
    { name: "snow", fill: { a0: "300", a1: "2" }, args: ["300", "2"] },
    { name: "bounce3d", fill: { a1: "20" }, args: ["40", "20"] },
    { name: "puddle", fill: { a0: "2000", s0: true }, args: ["2000", "/S"] },
    { name: "fireworks", fill: { a0: "1", a1: "20" }, args: [] },
  ];
  for (const f of FORMS) {
    await page.goto(server.url);
    await page.waitForSelector(`#program-${f.name} button`);
    await page.evaluate((f) => {
      const form = document.getElementById("program-" + f.name);
      for (const [field, value] of Object.entries(f.fill)) {
        if (value === true) form.elements[field].checked = true;
        else form.elements[field].value = value;
      }
      form.requestSubmit();
    }, f);
    await waitFor(page, () => window.mode13.state === "running", null, 20000);
    const href = await page.evaluate(() => location.href);
    const problems = [];
    const q = new URL(href).searchParams;
    if (q.get("run") !== f.name || q.getAll("arg").join(" ") !== f.args.join(" "))
      problems.push(`the address is ${href}`);
    problems.push(...await sameAsNative(page, href, f.name, f.args));
    check(`site: ${f.name}'s link from its form (${f.args.join(" ") || "no arguments"}) draws the native run's frames`, problems);
  }
  status = finish();
} finally {
  await close();
  server.close();
  rmSync(scratch, { recursive: true, force: true });
}
process.exit(status);
