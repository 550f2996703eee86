// SPDX-License-Identifier: MIT
// ./play --web: the port is checked before anything is built (one line and
// status 2 for a bad one), port 0 reports the port the system gave, a busy
// port gives way to the next free one, and the server lists no folder.
//   node serve.mjs SOURCE_ROOT
import { spawn, spawnSync } from "node:child_process";
import { createServer } from "node:net";
import { join } from "node:path";
import { reporter } from "./harness.mjs";

const [root] = process.argv.slice(2);
const play = join(root, "play");
const { check, finish } = reporter();

// Refused at once: one line on standard error, nothing on standard output.
const BAD = ["abc", "70000", "65536", "-1", "8013x", "", "1 2"];
for (const port of BAD) {
  const r = spawnSync(play, ["--web", ...port.split(" ")], { encoding: "utf8", timeout: 10000 });
  const lines = r.stderr.split("\n").filter((l) => l.trim());
  const problems = [];
  if (r.status !== 2) problems.push(`exit status ${r.status}`);
  if (lines.length !== 1 || !lines[0].startsWith("./play: --web")) problems.push(`said: ${JSON.stringify(r.stderr)}`);
  if (r.stdout) problems.push(`printed: ${JSON.stringify(r.stdout)}`);
  check(`serve: --web "${port}" is refused in one line`, problems);
}

// Starts ./play --web ARGS and waits for the line that says where it is.
function start(args) {
  const child = spawn(play, ["--web", ...args], { stdio: ["ignore", "pipe", "pipe"] });
  let out = "", err = "";
  child.stderr.on("data", (d) => { err += d; });
  const where = new Promise((resolve) => {
    const timer = setTimeout(() => resolve(null), 120000);
    child.stdout.on("data", (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) { clearTimeout(timer); resolve(Number(m[1])); }
    });
  });
  const stop = () => new Promise((resolve) => {
    child.on("close", (code, signal) => resolve({ code, signal, err }));
    child.kill("SIGINT");
  });
  return { where, stop, said: () => out };
}

async function get(port, path) {
  const r = await fetch(`http://127.0.0.1:${port}${path}`);
  return { status: r.status, type: r.headers.get("content-type") || "", body: await r.text() };
}

// Port 0: the port the system gave is the one said, and it answers there.
{
  const s = start(["0"]);
  const port = await s.where;
  const problems = [];
  if (!port) problems.push(`no address said: ${JSON.stringify(s.said())}`);
  else {
    const page = await get(port, "/").catch((e) => ({ status: String(e) }));
    if (page.status !== 200 || !page.body.includes("mode13")) problems.push(`http://127.0.0.1:${port}/ answered ${page.status}`);
    // Folders are not listed; the page's files come with their types.
    const FILES = [
      { path: "/stills/", status: 404 },
      { path: "/nothing-here/", status: 404 },
      { path: "/worms.wasm", status: 200, type: "application/wasm" },
      { path: "/manifest.webmanifest", status: 200, type: "application/manifest+json" },
      { path: "/sw.js", status: 200, type: "javascript" },
    ];
    for (const f of FILES) {
      const r = await get(port, f.path).catch((e) => ({ status: String(e), type: "", body: "" }));
      if (r.status !== f.status || (f.type && !r.type.includes(f.type)) || /Directory listing/i.test(r.body))
        problems.push(`${f.path}: ${r.status} ${r.type}${/Directory listing/i.test(r.body) ? ", a listing" : ""}`);
    }
  }
  const end = await s.stop();
  if (/Traceback/.test(end.err)) problems.push(`Ctrl-C left a traceback: ${end.err}`);
  check("serve: --web 0 says the port it took, answers there, lists no folder", problems);
}

// A busy port: the next free one, said as it is.
{
  const busy = createServer();
  const taken = await new Promise((resolve) => busy.listen(0, "127.0.0.1", () => resolve(busy.address().port)));
  const s = start([String(taken)]);
  const port = await s.where;
  const problems = [];
  if (!port || port === taken || port > taken + 50) problems.push(`took ${port} with ${taken} busy`);
  else if ((await get(port, "/").catch(() => ({ status: 0 }))).status !== 200) problems.push(`${port} does not answer`);
  await s.stop();
  busy.close();
  check("serve: a busy port gives way to the next free one, which is said", problems);
}
process.exit(finish());
