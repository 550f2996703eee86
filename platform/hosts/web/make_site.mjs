// SPDX-License-Identifier: MIT
// Makes the parts of build/web that come from data rather than code, after
// scripts/build-web.sh has put the page, the programs and the stills there:
//   programs.json         each program's arguments (PROGRAM/arguments.txt:
//                         names, defaults, ranges, plain-words labels,
//                         choices, switches) and keys (PROGRAM/keys.txt: the
//                         key strip's buttons with their effects)
//   stills/PROGRAM.png    each program's still (STILLS/PROGRAM.vga, a
//                         snapshot) at 320 x 240, the 4:3 the screen showed
//   icon-N.png, favicon.ico  the icons, a square of crosswarp's still
//   manifest.webmanifest  what installs the page as an app
//   sw.js                 the service worker (page/sw.js.in) with this
//                         build's version and the list of its files
//
//   node make_site.mjs SOURCE_ROOT SITE_DIR STILLS_DIR PROGRAM...
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join, relative } from "node:path";
import { deflateSync } from "node:zlib";

// ------------------------------------------------------------ arguments.txt

// NAME DEFAULT LOW HIGH LABEL, NAME.VALUE LABEL, NAME switch /X LABEL: the
// lines that start with a letter; the rest are comments.
export function parseArguments(text, file = "arguments.txt") {
  const args = [], switches = [];
  for (const line of text.split("\n")) {
    if (!/^[a-z]/.test(line)) continue;
    let m;
    if ((m = line.match(/^([a-z0-9]+) +switch +(\S+) +(.+)$/))) {
      switches.push({ name: m[1], text: m[2], label: m[3] });
    } else if ((m = line.match(/^([a-z0-9]+)\.(-?\d+) +(.+)$/))) {
      const a = args.find((x) => x.name === m[1]);
      if (!a) throw new Error(`${file}: "${line}" names no argument above it`);
      a.choices.push({ value: Number(m[2]), label: m[3] });
    } else if ((m = line.match(/^([a-z0-9]+) +(-?\d+) +(-?\d+) +(-?\d+) +(.+)$/))) {
      args.push({ name: m[1], default: Number(m[2]), low: Number(m[3]), high: Number(m[4]),
        label: m[5], choices: [] });
    } else {
      throw new Error(`${file}: "${line}" is not NAME DEFAULT LOW HIGH LABEL, NAME.VALUE LABEL or NAME switch /X LABEL`);
    }
  }
  return { arguments: args, switches };
}

// ------------------------------------------------------------ keys.txt

// The keys' names in the tables, as the page's keyboard events name them
// (KeyboardEvent.key) and as the strip labels them.
const NAMED = {
  Esc: ["Escape", "Esc"], Space: [" ", "Space"], Enter: ["Enter", "Enter"], Tab: ["Tab", "Tab"],
  Backspace: ["Backspace", "\u232b"], Up: ["ArrowUp", "\u2191"], Down: ["ArrowDown", "\u2193"],
  Left: ["ArrowLeft", "\u2190"], Right: ["ArrowRight", "\u2192"],
};

// One cell of the key column ("`+` / `-`", "Q/A, W/S, E/D", "`0`..`6`",
// "arrows", "Esc, mouse movement, mouse button"): the keys it names, in
// order; "arrows" is the pad of four; the mouse is no key of the strip.
export function parseKeyCell(cell) {
  const keys = [];
  let pad = false, mouse = false;
  const tokens = [];
  for (let i = 0; i < cell.length;) {
    const c = cell[i];
    if (c === "`") {
      const end = cell.indexOf("`", i + 1);
      if (end < 0) throw new Error(`keys.txt: unclosed quote in "${cell}"`);
      tokens.push({ char: cell.slice(i + 1, end) });
      i = end + 1;
    } else if (cell.startsWith("..", i)) {
      tokens.push({ range: true });
      i += 2;
    } else if (/[A-Za-z0-9]/.test(c)) {
      let end = i;
      while (end < cell.length && /[A-Za-z0-9]/.test(cell[end])) ++end;
      tokens.push({ word: cell.slice(i, end) });
      i = end;
    } else {
      ++i;  // blanks, "/" and "," between keys
    }
  }
  for (let t = 0; t < tokens.length; ++t) {
    const tok = tokens[t];
    if (tok.range) {
      const from = keys.pop(), to = tokens[++t];
      const last = to && (to.char || to.word);
      if (!from || !last || from.key.length !== 1 || last.length !== 1)
        throw new Error(`keys.txt: a range needs a character on each side in "${cell}"`);
      for (let k = from.key.charCodeAt(0); k <= last.charCodeAt(0); ++k)
        keys.push({ key: String.fromCharCode(k), label: String.fromCharCode(k) });
    } else if (tok.char !== undefined) {
      keys.push({ key: tok.char, label: tok.char });
    } else if (tok.word === "arrows") {
      pad = true;
      for (const n of ["Up", "Left", "Down", "Right"]) keys.push({ key: NAMED[n][0], label: NAMED[n][1] });
    } else if (tok.word === "mouse") {
      mouse = true;
      ++t;  // "movement", "button"
    } else if (NAMED[tok.word]) {
      keys.push({ key: NAMED[tok.word][0], label: NAMED[tok.word][1] });
    } else if (tok.word.length === 1) {
      keys.push({ key: tok.word, label: tok.word });
    } else {
      throw new Error(`keys.txt: "${tok.word}" in "${cell}" is no key the page knows`);
    }
  }
  return { keys, pad, mouse };
}

// The Markdown table: a group of buttons a row, with the row's effect.
export function parseKeys(text) {
  const rows = text.split("\n").filter((l) => l.startsWith("|"));
  const groups = [];
  let mouse = false;
  for (const row of rows.slice(1)) {
    if (/^\|[-|: ]*$/.test(row)) continue;
    const cells = row.replace(/^\|\s*|\s*\|\s*$/g, "").split(/\s*\|\s*/);
    const { keys, pad, mouse: m } = parseKeyCell(cells[0]);
    mouse = mouse || m;
    if (keys.length) groups.push({ keys, pad, effect: cells[1].replace(/`/g, "") });
  }
  return { keys: groups, mouse };
}

// ------------------------------------------------------------ icons

const CRC = new Int32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});
function crc32(bytes) {
  let c = -1;
  for (const b of bytes) c = CRC[(c ^ b) & 255] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}

// An RGB picture as a PNG file.
export function encodePng(width, height, rgb) {
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; ++y)
    Buffer.from(rgb.buffer, rgb.byteOffset + y * width * 3, width * 3).copy(raw, y * (width * 3 + 1) + 1);
  const chunk = (type, data) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, "latin1");
    data.copy(out, 8);
    out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);  // 8-bit RGB
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header),
    chunk("IDAT", deflateSync(raw, { level: 9 })), chunk("IEND", Buffer.alloc(0))]);
}

// A part of the picture, `columns` x `rows` of its pixels from (x0, y0), as
// a width x height RGB picture: each pixel the mean of the area it covers,
// each source pixel weighed by its share of it, or with `brightest` the
// brightest pixel of the area, which keeps a single spark or star when the
// picture shrinks; outside the screen is black.
export function scalePicture(vga, width, height, x0, y0, columns, rows, brightest = false) {
  const dac = (i, c) => { const v = vga[64000 + 3 * i + c]; return (v << 2) | (v >> 4); };
  // The source pixels an output pixel covers along one axis, with shares.
  const spans = (count, from, length) => Array.from({ length: count }, (_, i) => {
    const a = from + i * length / count, b = from + (i + 1) * length / count, out = [];
    for (let p = Math.floor(a); p < b; ++p) out.push([p, Math.min(b, p + 1) - Math.max(a, p)]);
    return out;
  });
  const xs = spans(width, x0, columns), ys = spans(height, y0, rows);
  const out = new Uint8Array(width * height * 3);
  for (let j = 0; j < height; ++j) {
    for (let i = 0; i < width; ++i) {
      const sum = [0, 0, 0];
      let weight = 0, best = -1;
      for (const [y, wy] of ys[j]) {
        for (const [x, wx] of xs[i]) {
          const p = x >= 0 && x < 320 && y >= 0 && y < 200 ? vga[y * 320 + x] : 0;
          const rgb = [dac(p, 0), dac(p, 1), dac(p, 2)];
          if (!brightest) {
            for (let c = 0; c < 3; ++c) sum[c] += rgb[c] * wx * wy;
            weight += wx * wy;
          } else if (rgb[0] + rgb[1] + rgb[2] > best) {
            best = rgb[0] + rgb[1] + rgb[2];
            sum.splice(0, 3, ...rgb);
          }
        }
      }
      for (let c = 0; c < 3; ++c) out[(j * width + i) * 3 + c] = Math.round(brightest ? sum[c] : sum[c] / weight);
    }
  }
  return out;
}

// A square of the screen as it showed (pixels 1.2 times as tall as wide),
// `columns` wide around (cx, cy), at size x size, its brightest pixels kept.
export function iconPixels(vga, size, cx, cy, columns) {
  const rows = columns / 1.2;
  return scalePicture(vga, size, size, cx - columns / 2, cy - rows / 2, columns, rows, true);
}

// A .ico file holding one PNG.
function encodeIco(size, png) {
  const head = Buffer.alloc(22);
  head.writeUInt16LE(1, 2);
  head.writeUInt16LE(1, 4);
  head[6] = size; head[7] = size;
  head.writeUInt16LE(1, 10);
  head.writeUInt16LE(32, 12);
  head.writeUInt32LE(png.length, 14);
  head.writeUInt32LE(22, 18);
  return Buffer.concat([head, png]);
}

// ------------------------------------------------------------ the site

function filesUnder(dir) {
  const out = [];
  for (const name of readdirSync(dir).sort()) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) out.push(...filesUnder(path));
    else out.push(path);
  }
  return out;
}

// The icon: the middle of crosswarp's picture, where its ring of crosses is.
export const ICON = { cx: 160, cy: 100, columns: 120 };
export const ICON_SIZES = [32, 180, 192, 512];

function main([root, site, stills, ...programs]) {
  const list = programs.map((name) => {
    const argsFile = join(root, name, "arguments.txt");
    const keysFile = join(root, name, "keys.txt");
    const args = existsSync(argsFile) ? parseArguments(readFileSync(argsFile, "utf8"), argsFile)
      : { arguments: [], switches: [] };
    const keys = parseKeys(readFileSync(keysFile, "utf8"));
    return { name, ...args, ...keys };
  });
  writeFileSync(join(site, "programs.json"), JSON.stringify(list) + "\n");

  mkdirSync(join(site, "stills"), { recursive: true });
  for (const name of programs) {
    const still = join(stills, `${name}.vga`);
    if (!existsSync(still)) continue;
    writeFileSync(join(site, "stills", `${name}.png`),
      encodePng(320, 240, scalePicture(readFileSync(still), 320, 240, 0, 0, 320, 200)));
  }
  const vga = readFileSync(join(stills, "crosswarp.vga"));
  for (const size of ICON_SIZES) {
    const png = encodePng(size, size, iconPixels(vga, size, ICON.cx, ICON.cy, ICON.columns));
    writeFileSync(join(site, `icon-${size}.png`), png);
    if (size === 32) writeFileSync(join(site, "favicon.ico"), encodeIco(size, png));
  }
  const manifest = {
    name: "mode13", short_name: "mode13",
    description: "Ten small 320 x 200, 256-colour animation programs on an emulated PC",
    start_url: "./", scope: "./", display: "standalone", background_color: "#111111",
    theme_color: "#111111",
    icons: ICON_SIZES.filter((s) => s >= 192).map((s) => ({ src: `icon-${s}.png`, sizes: `${s}x${s}`,
      type: "image/png", purpose: "any" })),
  };
  writeFileSync(join(site, "manifest.webmanifest"), JSON.stringify(manifest, null, 1) + "\n");

  // The version is the hash of every file the worker keeps, so any change
  // of the build makes a new worker that replaces the old one's files.
  const files = filesUnder(site).map((f) => relative(site, f)).filter((f) => f !== "sw.js");
  const hash = createHash("sha256");
  for (const f of files) hash.update(f + "\0").update(readFileSync(join(site, f)));
  const version = hash.digest("hex").slice(0, 16);
  const template = readFileSync(join(root, "platform/hosts/web/page/sw.js.in"), "utf8");
  writeFileSync(join(site, "sw.js"), template.replace("@VERSION@", version)
    .replace("@FILES@", JSON.stringify(["./", ...files])));
  console.log(`make_site: ${list.length} programs, ${files.length} files, version ${version}`);
}

if (process.argv[1] && import.meta.url === new URL(`file://${process.argv[1]}`).href) main(process.argv.slice(2));
