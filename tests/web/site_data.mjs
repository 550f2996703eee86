// SPDX-License-Identifier: MIT
// What the build makes from the programs' data files for the page
// (platform/hosts/web/make_site.mjs): the key strip's keys from each cell
// of a keys.txt table, the fields from arguments.txt lines, and the PNG
// pictures. No browser needed.
//   node site_data.mjs
import { inflateSync } from "node:zlib";
import { encodePng, iconPixels, parseArguments, parseKeyCell, parseKeys } from "../../platform/hosts/web/make_site.mjs";
import { reporter } from "./harness.mjs";

const { check, finish } = reporter();
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// A cell of the key column: the keys sent (KeyboardEvent names), whether
// it is the arrow pad and whether it names the mouse.
const CELLS = [
  ["Space", [" "], false, false],
  ["L", ["L"], false, false],
  ["`+` / `-`", ["+", "-"], false, false],
  ["`,` / `.`", [",", "."], false, false],
  ["`[` / `]`", ["[", "]"], false, false],
  ["Up / Down", ["ArrowUp", "ArrowDown"], false, false],
  ["Right / Left", ["ArrowRight", "ArrowLeft"], false, false],
  ["arrows", ["ArrowUp", "ArrowLeft", "ArrowDown", "ArrowRight"], true, false],
  ["Q/A, W/S, E/D", ["Q", "A", "W", "S", "E", "D"], false, false],
  ["`0`..`6`", ["0", "1", "2", "3", "4", "5", "6"], false, false],
  ["`$`", ["$"], false, false],
  ["`*`", ["*"], false, false],
  ["J / R", ["J", "R"], false, false],
  ["Enter", ["Enter"], false, false],
  ["Esc", ["Escape"], false, false],
  ["Esc, mouse movement, mouse button", ["Escape"], false, true],
];
for (const [cell, keys, pad, mouse] of CELLS) {
  const got = parseKeyCell(cell);
  const problems = [];
  if (!same(got.keys.map((k) => k.key), keys)) problems.push(`keys ${JSON.stringify(got.keys.map((k) => k.key))}`);
  if (got.pad !== pad) problems.push(`pad ${got.pad}`);
  if (got.mouse !== mouse) problems.push(`mouse ${got.mouse}`);
  check(`keys.txt cell "${cell}"`, problems);
}

// What the page cannot send is a build error, not a dead button.
for (const cell of ["Ctrl", "`a`..", "`x"]) {
  let error = "";
  try { parseKeyCell(cell); } catch (e) { error = e.message; }
  check(`keys.txt cell "${cell}" is refused`, error ? [] : ["taken"]);
}

// A whole table: the heading and the rule are no keys, each row a group
// with its effect, code quotes gone.
{
  const table = "| key | effect |\n|---|---|\n| `+` / `-` | frame delay 0..100 ms |\n| Esc, mouse movement | end |\n";
  const got = parseKeys(table);
  check("keys.txt table: a group a row with its effect", same(got, {
    keys: [{ keys: [{ key: "+", label: "+" }, { key: "-", label: "-" }], pad: false, effect: "frame delay 0..100 ms" },
      { keys: [{ key: "Escape", label: "Esc" }], pad: false, effect: "end" }],
    mouse: true,
  }) ? [] : [JSON.stringify(got)]);
}

// arguments.txt: numbers with their range and default, the named values of
// one, switches; comments skipped; a line of no known form refused.
{
  const text = "# comment\nflakes 60 1 2500 Snowflakes\npattern 1 0 4 Platforms\npattern.0 No platforms\n" +
    "pattern.2 Four short shelves\nhelp switch /? Print the help page and end\n";
  const got = parseArguments(text);
  check("arguments.txt: numbers, choices and switches", same(got, {
    arguments: [{ name: "flakes", default: 60, low: 1, high: 2500, label: "Snowflakes", choices: [] },
      { name: "pattern", default: 1, low: 0, high: 4, label: "Platforms",
        choices: [{ value: 0, label: "No platforms" }, { value: 2, label: "Four short shelves" }] }],
    switches: [{ name: "help", text: "/?", label: "Print the help page and end" }],
  }) ? [] : [JSON.stringify(got)]);
  for (const bad of ["flakes 60 1 Snowflakes", "pattern.1 A shelf", "help toggle /? Help"]) {
    let error = "";
    try { parseArguments(bad); } catch (e) { error = e.message; }
    check(`arguments.txt line "${bad}" is refused`, error ? [] : ["taken"]);
  }
}

// The icon: a square of the screen, its pixels as the DAC colours them, a
// lone bright pixel kept however small the icon; the PNG holds those bytes.
{
  const vga = new Uint8Array(64768);
  vga[64000 + 3 * 7] = 63;   // colour 7: red
  vga[64000 + 3 * 9 + 2] = 40;  // colour 9: some blue
  vga[100 * 320 + 160] = 7;  // one red pixel in the middle
  vga[0] = 9;                // the corner, outside the square
  const pixels = iconPixels(vga, 8, 160, 100, 120);
  const reds = [];
  for (let i = 0; i < 64; ++i) if (pixels[3 * i] === 255) reds.push(i);
  const problems = [];
  if (!same(reds, [36])) problems.push(`red at ${reds}`);
  if (pixels.some((v, i) => v !== 0 && i !== 108)) problems.push("other pixels are not black");
  const png = encodePng(8, 8, pixels);
  const idat = png.indexOf("IDAT");
  const raw = inflateSync(png.subarray(idat + 4, idat + 4 + png.readUInt32BE(idat - 4)));
  if (raw.length !== 8 * 25 || raw[4 * 25 + 1 + 4 * 3] !== 255 || png.readUInt32BE(16) !== 8)
    problems.push("the PNG does not hold the pixels");
  check("icon: the screen's square scaled with its bright pixel, as a PNG", problems);
}
process.exit(finish());
