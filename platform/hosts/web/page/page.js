// The page's side of the browser host: the list of programs, and for the
// program running, the canvas, the 80 x 25 text block, keys and mouse, the
// speaker, the sound input. Each program is its own module (NAME.js +
// NAME.wasm); it calls the hooks of Module.mode13 (see web_host.cpp).
//
// window.mode13 tells a script (the browser tests) what happened:
//   state        "list", "loading", "running" or "ended"
//   program      the program started last
//   snapshots    { NAME: Uint8Array } for each --snap taken: the .vga bytes,
//                64,000 of pixels then 768 of 6-bit DAC
//   exitStatus   the program's exit status once it ended
//   closingText  the text screen as the program left it, one line a row
//   firstFrameMs milliseconds from the start to the first frame drawn
//   frames       frames drawn
//   output       what the program wrote to standard output and error
//   audioIn      what the sound card hears ("microphone", "silence: ...", "file NAME")
//   tones        speaker tones played (Web Audio square waves)
//   pointerLocked  the mouse is the program's (the picture was clicked)
// The page's URL can start a program: ?run=NAME&arg=A&arg=B&opt=--snap=t500
// (each arg one program argument, each opt one machine option).
"use strict";

const PROGRAMS = [
  { name: "worms", about: "A screen saver: worms crawl and curve.", args: [] },
  { name: "fireworks", about: "Bursts of sparks fly, fall and fade.",
    args: [{ label: "fireworks", hint: "1..5" }, { label: "sparks", hint: "1..90" }] },
  { name: "sandfall", about: "Grey grains fall, bounce and pile up.", args: [] },
  { name: "crosswarp", about: "A flight through cross-shaped stars.", args: [] },
  { name: "bounce3d", about: "A 3-D particle fountain.",
    args: [{ label: "particles" }, { label: "speed" }, { label: "spread" }] },
  { name: "glowbugs", about: "Fireflies steered by sound: allow the microphone.",
    args: [{ label: "sensitivity" }, { flag: "/?", label: "help page" }] },
  { name: "cinders", about: "The sound input as a burning trace: allow the microphone.",
    args: [{ label: "sensitivity" }, { flag: "/?", label: "help page" }] },
  { name: "snow", about: "Snowflakes drift and settle.",
    args: [{ label: "flakes" }, { label: "pattern" }, { flag: "/?", label: "help page" }] },
  { name: "puddle", about: "A liquid that flows and pools.",
    args: [{ label: "# points" }, { flag: "/S", label: "/S" }, { flag: "/?", label: "help page" }] },
  { name: "voidglide", about: "A star flight by keys or by script.", args: [] },
];

// The 16 text colours.
const TEXT_COLOURS = ["#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500",
  "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"];
const INPUT_RATE = 11025;  // the sound card's input rate

const state = {
  state: "list", program: null, snapshots: {}, exitStatus: null, closingText: "",
  firstFrameMs: null, frames: 0, output: [], audioIn: "", tones: 0, pointerLocked: false,
};
window.mode13 = state;

const $ = (id) => document.getElementById(id);
const canvas = $("canvas");
const ctx2d = canvas.getContext("2d");
const image = ctx2d.createImageData(320, 200);

let run = null;        // the program running: its hooks and audio
let codePage = null;   // 256 strings
let lastText = { html: "", plain: "" };
let audio = null;      // the AudioContext, made on the first start

function audioContext() {
  if (!audio) {
    try { audio = new AudioContext(); } catch (e) { audio = null; }
  }
  if (audio && audio.state === "suspended") audio.resume().catch(() => {});
  return audio;
}

// ------------------------------------------------------------ the list

function buildList() {
  const box = $("programs");
  for (const p of PROGRAMS) {
    const card = document.createElement("form");
    card.className = "program";
    card.id = "program-" + p.name;
    const fields = p.args.map((a, i) => a.flag
      ? `<label><input type="checkbox" name="a${i}" value="${a.flag}"> ${a.label}</label>`
      : `<label>${a.label} <input type="text" name="a${i}" placeholder="${a.hint || ""}"></label>`);
    card.innerHTML = `<h2>${p.name}</h2><img src="stills/${p.name}.png" alt="${p.name}" width="320"
      height="240"><p>${p.about}</p><div>${fields.join("")}</div>
      <button type="submit">Start ${p.name}</button>`;
    card.querySelector("img").addEventListener("click", () => card.requestSubmit());
    card.addEventListener("submit", (e) => {
      e.preventDefault();
      const args = [];
      p.args.forEach((a, i) => {
        const input = card.elements["a" + i];
        if (a.flag ? input.checked : input.value.trim()) args.push(a.flag || input.value.trim());
      });
      start(p.name, args, []);
    });
    box.appendChild(card);
  }
}

function showList() {
  $("run").hidden = true;
  $("list").hidden = false;
  if (state.program && state.state === "ended") {
    $("closing-name").textContent = state.program;
    $("closing-text").innerHTML = lastText.html;
    $("closing").hidden = !lastText.plain.trim();
  }
}

// ------------------------------------------------------------ text mode

function renderText(cells, col, row, cursorOn) {
  const esc = { "&": "&amp;", "<": "&lt;", ">": "&gt;" };
  const rows = [];
  const plain = [];
  for (let r = 0; r < 25; ++r) {
    let line = "", text = "", attr = -1, run = "";
    const flush = () => {
      if (!run) return;
      const fg = TEXT_COLOURS[attr & 15], bg = TEXT_COLOURS[attr >> 4];
      line += `<span style="color:${fg};background:${bg}">${run}</span>`;
      run = "";
    };
    for (let c = 0; c < 80; ++c) {
      const ch = cells[(r * 80 + c) * 2], a = cells[(r * 80 + c) * 2 + 1];
      const glyph = codePage ? codePage[ch] : String.fromCharCode(ch || 32);
      text += glyph;
      const shown = esc[glyph] || glyph;
      if (cursorOn && r === row && c === col) {
        flush();
        attr = a;
        line += `<span class="cursor" style="color:${TEXT_COLOURS[a & 15]};background:${TEXT_COLOURS[a >> 4]}">${shown}</span>`;
        continue;
      }
      if (a !== attr) { flush(); attr = a; }
      run += shown;
    }
    flush();
    rows.push(line);
    plain.push(text.replace(/[\s\u00a0]+$/, ""));
  }
  // The page's rows: up to the last one with something on it, or the cursor.
  let used = cursorOn ? row + 1 : 0;
  plain.forEach((t, r) => { if (t) used = Math.max(used, r + 1); });
  lastText = { html: rows.slice(0, used).join("\n"), plain: plain.slice(0, used).join("\n") };
  $("text").innerHTML = rows.join("\n");
}

function showMode(graphics) {
  canvas.hidden = !graphics;
  $("text").hidden = graphics;
  (graphics ? canvas : $("text")).focus();
}

// ------------------------------------------------------------ sound

function playTone(hz, ms) {
  const ac = audioContext();
  if (!ac || ac.state !== "running") return;
  // Very short clicks are stretched so they can be heard at all.
  const length = Math.min(Math.max(ms, 3), 2000) / 1000;
  const osc = ac.createOscillator();
  const gain = ac.createGain();
  osc.type = "square";
  osc.frequency.value = hz;
  gain.gain.value = 0.06;
  osc.connect(gain).connect(ac.destination);
  const t = ac.currentTime;
  osc.start(t);
  osc.stop(t + length);
}

// The sound card's input: whatever is connected to the capture node is
// resampled to the card's rate as unsigned 8-bit mono and written into the
// module's ring. With no microphone the module is told too, and says so
// over the picture.
function startAudioIn(r, ring, size, writtenPtr, missingPtr) {
  r.audioIn = { ring, size, writtenPtr, missingPtr, written: 0, pos: 0, node: null, mic: null, file: null };
  const ac = audioContext();
  if (!ac) { noMicrophone(r, "this browser has no Web Audio"); return; }
  const node = ac.createScriptProcessor(1024, 1, 1);
  const mute = ac.createGain();
  mute.gain.value = 0;
  node.connect(mute).connect(ac.destination);
  node.onaudioprocess = (e) => {
    if (run !== r) return;
    const input = e.inputBuffer.getChannelData(0);
    const a = r.audioIn;
    const step = e.inputBuffer.sampleRate / INPUT_RATE;
    const heap = r.module.HEAPU8;
    for (; a.pos < input.length; a.pos += step) {
      const v = Math.round(128 + input[Math.floor(a.pos)] * 127);
      heap[a.ring + (a.written % a.size)] = v < 0 ? 0 : v > 255 ? 255 : v;
      ++a.written;
    }
    a.pos -= input.length;
    r.module.HEAPF64[a.writtenPtr >> 3] = a.written;
  };
  r.audioIn.node = node;
  if (r.pendingFile) { useFile(r, r.pendingFile); return; }
  if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) {
    noMicrophone(r, "the page cannot reach a microphone here (it needs https or localhost)");
    return;
  }
  navigator.mediaDevices.getUserMedia({ audio: true }).then((stream) => {
    if (run !== r) { stream.getTracks().forEach((t) => t.stop()); return; }
    r.audioIn.mic = { stream, source: ac.createMediaStreamSource(stream) };
    if (!r.audioIn.file) r.audioIn.mic.source.connect(node);
    say("audioIn", "microphone");
  }).catch((err) => {
    noMicrophone(r, "no microphone (" + (err && err.name || err) + ")");
  });
}

function noMicrophone(r, why) {
  say("audioIn", "silence: " + why);
  if (run === r && r.audioIn && r.module) r.module.HEAP32[r.audioIn.missingPtr >> 2] = 1;
}

// A dropped WAV file: heard, and what the sound card hears while it plays.
function useFile(r, file) {
  const ac = audioContext();
  if (!ac) return;
  file.arrayBuffer().then((bytes) => ac.decodeAudioData(bytes)).then((buffer) => {
    if (run !== r || !r.audioIn) return;
    const a = r.audioIn;
    if (a.file) a.file.stop();
    if (a.mic) a.mic.source.disconnect();
    const source = ac.createBufferSource();
    source.buffer = buffer;
    source.connect(a.node);
    source.connect(ac.destination);
    source.onended = () => {
      if (a.file !== source) return;
      a.file = null;
      if (a.mic) { a.mic.source.connect(a.node); say("audioIn", "microphone"); }
      else say("audioIn", "silence: the file has ended");
    };
    a.file = source;
    source.start();
    say("audioIn", "file " + file.name);
  }).catch(() => say("audioIn", "cannot read " + file.name + " as sound"));
}

function stopAudioIn(r) {
  const a = r.audioIn;
  if (!a) return;
  if (a.file) a.file.stop();
  if (a.mic) a.mic.stream.getTracks().forEach((t) => t.stop());
  if (a.node) a.node.disconnect();
  r.audioIn = null;
}

function say(what, text) {
  state[what] = text;
  $("status").textContent = "Sound input: " + text;
}

// ------------------------------------------------------------ running

function loadScript(src) {
  return new Promise((resolve, reject) => {
    const s = document.createElement("script");
    s.src = src;
    s.onload = resolve;
    s.onerror = () => reject(new Error("cannot load " + src));
    document.head.appendChild(s);
  });
}

function start(name, args, opts) {
  if (run) return;
  Object.assign(state, { state: "loading", program: name, snapshots: {}, exitStatus: null,
    closingText: "", firstFrameMs: null, frames: 0, output: [], audioIn: "", tones: 0 });
  lastText = { html: "", plain: "" };
  $("list").hidden = true;
  $("run").hidden = false;
  $("status").textContent = "";
  $("text").innerHTML = "";
  ctx2d.clearRect(0, 0, 320, 200);
  showMode(false);
  audioContext();
  const t0 = performance.now();
  const r = { name, events: [], module: null, audioIn: null, pendingFile: null };
  run = r;
  const hooks = {
    events: r.events,
    present(rgba) {
      image.data.set(rgba);
      ctx2d.putImageData(image, 0, 0);
      if (state.firstFrameMs === null) state.firstFrameMs = performance.now() - t0;
      ++state.frames;
    },
    mode(graphics) { showMode(!!graphics); },
    codePage(points) { codePage = Array.from(points, (p) => String.fromCodePoint(p)); },
    text(cells, col, row, cursorOn) { renderText(cells, col, row, cursorOn); },
    tone(hz, ms) { ++state.tones; playTone(hz, ms); },
    audioIn(ring, size, writtenPtr, missingPtr) { startAudioIn(r, ring, size, writtenPtr, missingPtr); },
    snapshot(snap, bytes) { state.snapshots[snap] = bytes; },
    shutdown() { state.closingText = lastText.plain; },
  };
  const print = (t) => { state.output.push(t); console.log(name + ": " + t); };
  const script = window["mode13_" + name] ? Promise.resolve() : loadScript(name + ".js");
  script.then(() => window["mode13_" + name]({
    arguments: opts.concat(args),
    mode13: hooks,
    print, printErr: print,
    onExit: (code) => ended(r, code),
    preRun: [(m) => { r.module = m; state.state = "running"; }],
  })).then((m) => { r.module = m; }).catch((err) => {
    print(String(err));
    ended(r, -1);
  });
}

function ended(r, code) {
  if (run !== r) return;
  stopAudioIn(r);
  if (document.pointerLockElement) document.exitPointerLock();
  run = null;
  state.exitStatus = code;
  state.closingText = lastText.plain;
  state.state = "ended";
  showList();
}

// Keys and the mouse go to the running program.
function queue(event) { if (run) run.events.push(event); }

document.addEventListener("keydown", (e) => {
  if (!run) return;
  // The browser's own keys for reloading and its tools stay the browser's.
  if (e.key === "F5" || e.key === "F12" || e.metaKey) return;
  e.preventDefault();
  queue([1, e.key, (e.ctrlKey ? 1 : 0) | (e.altKey ? 2 : 0)]);
});
document.addEventListener("keyup", (e) => { if (run && !e.metaKey) e.preventDefault(); });
canvas.addEventListener("click", () => {
  if (run && document.pointerLockElement !== canvas && canvas.requestPointerLock) {
    const p = canvas.requestPointerLock();
    if (p && p.catch) p.catch(() => {});
  }
});
document.addEventListener("pointerlockchange", () => {
  state.pointerLocked = document.pointerLockElement === canvas;
});
document.addEventListener("mousemove", (e) => {
  if (run && document.pointerLockElement === canvas && (e.movementX || e.movementY))
    queue([2, e.movementX, e.movementY]);
});
const BUTTONS = { 0: 0, 1: 1, 2: 2 };  // left, middle, right: the driver's order
for (const type of ["mousedown", "mouseup"]) {
  canvas.addEventListener(type, (e) => {
    if (!run || document.pointerLockElement !== canvas || !(e.button in BUTTONS)) return;
    queue([3, BUTTONS[e.button], type === "mousedown" ? 1 : 0]);
  });
}
canvas.addEventListener("contextmenu", (e) => e.preventDefault());
$("stop").addEventListener("click", () => queue([1, "Escape", 0]));

document.addEventListener("dragover", (e) => e.preventDefault());
document.addEventListener("drop", (e) => {
  e.preventDefault();
  const file = e.dataTransfer.files[0];
  if (!run || !file) return;
  if (run.audioIn) useFile(run, file);
  else { run.pendingFile = file; say("audioIn", "file " + file.name + " (when the program listens)"); }
});

buildList();
const params = new URLSearchParams(location.search);
if (params.get("run")) {
  const name = params.get("run");
  if (PROGRAMS.some((p) => p.name === name)) start(name, params.getAll("arg"), params.getAll("opt"));
}
