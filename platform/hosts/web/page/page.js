// SPDX-License-Identifier: MIT
// The page's side of the browser host: the list of programs with their
// fields, and for the program running, the canvas, the 80 x 25 text block,
// keys (the keyboard, or the on-screen key strip), the mouse (the locked
// pointer, or a finger on the picture), the speaker, the sound input, and a
// clip of the run. Each program is its own module (NAME.js + NAME.wasm); it
// calls the hooks of Module.mode13 (see web_host.cpp). The fields and the
// key strips come from programs.json, which the build makes from each
// program's arguments.txt and keys.txt.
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
//   touch        the page is worded and laid out for a touch screen
//   recording    a clip is being recorded
//   clip         the last clip: { name, file, bytes, ms }
//   offline      the service worker keeps this build for use offline
// The page's URL starts a program: ?run=NAME&arg=A&arg=B&opt=--snap=t500
// (each arg one program argument, each opt one machine option); while one
// runs, the address bar holds the link that starts it so again.
"use strict";

// What each program shows, in a line.
const ABOUT = {
  worms: "A screen saver: worms crawl and curve.",
  fireworks: "Bursts of sparks fly, fall and fade.",
  sandfall: "Grey grains fall, bounce and pile up.",
  crosswarp: "A flight through cross-shaped stars.",
  bounce3d: "A 3-D particle fountain.",
  glowbugs: "Fireflies steered by sound: allow the microphone.",
  cinders: "The sound input as a burning trace: allow the microphone.",
  snow: "Snowflakes drift and settle.",
  puddle: "A liquid that flows and pools.",
  voidglide: "A star flight by keys or by script.",
};

// The 16 text colours.
const TEXT_COLOURS = ["#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500",
  "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"];
const INPUT_RATE = 11025;  // the sound card's input rate

const state = {
  state: "list", program: null, snapshots: {}, exitStatus: null, closingText: "",
  firstFrameMs: null, frames: 0, output: [], audioIn: "", tones: 0, pointerLocked: false,
  touch: false, recording: false, clip: null, offline: false,
};
window.mode13 = state;

const $ = (id) => document.getElementById(id);
const canvas = $("canvas");
const ctx2d = canvas.getContext("2d", { alpha: false });
const image = ctx2d.createImageData(320, 200);

let programs = [];     // programs.json
let run = null;        // the program running: its hooks, audio and data
let codePage = null;   // 256 strings
let lastText = { html: "", plain: "" };
let audio = null;      // the AudioContext, made on the first start

// A touch screen gets the key strip and its own words; a mouse and keys
// get the key strip on request.
state.touch = navigator.maxTouchPoints > 0 || matchMedia("(pointer: coarse)").matches;
document.body.classList.toggle("touch", state.touch);

// ------------------------------------------------------------ the list

function escapeHtml(s) {
  return String(s).replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);
}

// A field an argument: a number with its range and default, a list where
// its values have names; a checkbox a switch.
function fieldsHtml(p) {
  const fields = p.arguments.map((a, i) => {
    const about = `<span class="range">${a.low}..${a.high}, default ${a.default}</span>`;
    if (a.choices.length) {
      const options = a.choices.map((c) => `<option value="${c.value}"${c.value === a.default ? " selected" : ""}>` +
        `${c.value}: ${escapeHtml(c.label)}</option>`);
      return `<label class="field">${escapeHtml(a.label)} ${about}<select name="a${i}">${options.join("")}</select></label>`;
    }
    return `<label class="field">${escapeHtml(a.label)} ${about}<input type="text" name="a${i}" inputmode="numeric" ` +
      `autocomplete="off" placeholder="${a.default}"></label>`;
  });
  p.switches.forEach((s, i) => fields.push(`<label class="field"><input type="checkbox" name="s${i}"> ` +
    `${escapeHtml(s.label)} <span class="range">(${escapeHtml(s.text)})</span></label>`));
  return fields.join("");
}

// The program's arguments from its form: the numbers up to the last one
// given (a gap takes its default, as the program reads them by position),
// then the switches ticked.
function formArguments(p, form) {
  const values = p.arguments.map((a, i) => form.elements["a" + i].value.trim());
  let last = -1;
  values.forEach((v, i) => { if (v !== "" && v !== String(p.arguments[i].default)) last = i; });
  const args = [];
  for (let i = 0; i <= last; ++i) args.push(values[i] || String(p.arguments[i].default));
  p.switches.forEach((s, i) => { if (form.elements["s" + i].checked) args.push(s.text); });
  return args;
}

function buildList() {
  const box = $("programs");
  for (const p of programs) {
    const card = document.createElement("form");
    card.className = "program";
    card.id = "program-" + p.name;
    card.innerHTML = `<h2>${p.name}</h2><img src="stills/${p.name}.png" alt="${p.name}" width="320"
      height="240"><p>${ABOUT[p.name] || ""}</p><div>${fieldsHtml(p)}</div>
      <button type="submit">Start ${p.name}</button>`;
    card.querySelector("img").addEventListener("click", () => card.requestSubmit());
    card.addEventListener("submit", (e) => {
      e.preventDefault();
      start(p.name, formArguments(p, card), []);
    });
    box.appendChild(card);
  }
}

function showList() {
  $("run").hidden = true;
  $("list").hidden = false;
  document.body.classList.remove("running", "beside");
  if (state.program && state.state === "ended") {
    $("closing-name").textContent = state.program;
    $("closing-text").innerHTML = lastText.html;
    $("closing").hidden = !lastText.plain.trim();
    // As wide as the screen allows: the columns the text uses, not 80.
    const used = Math.max(20, ...lastText.plain.split("\n").map((l) => l.length));
    fitText($("closing-text"), $("list").clientWidth - 40, 0, Math.min(80, used));
  }
}

// ------------------------------------------------------------ layout

// How wide one character of the text block is, per pixel of font size.
let charWidth = 0;
function textCharWidth() {
  if (!charWidth) {
    const probe = document.createElement("pre");
    probe.className = "text80";
    probe.style.cssText = "position:absolute;visibility:hidden;font-size:100px;display:inline-block";
    probe.textContent = "M".repeat(80);
    document.body.appendChild(probe);
    charWidth = probe.getBoundingClientRect().width / 8000 || 0.6;
    probe.remove();
  }
  return charWidth;
}

// The text block's font at the size that fits `columns` columns into
// `width` (and 25 rows into `height`, when given), the columns past those
// cut off.
function fitText(pre, width, height, columns = 80) {
  let size = width / (columns * textCharWidth());
  if (height) size = Math.min(size, height / 25);
  pre.style.fontSize = Math.max(4, Math.min(size, 18)).toFixed(2) + "px";
  pre.style.width = columns < 80 ? columns + "ch" : "";
}

// The picture as large as the window allows at 4:3, the key strip below
// it in a tall window and beside it in a wide one.
function fitPicture() {
  if ($("run").hidden) return;
  const stripShown = !$("strip").hidden;
  const gap = 8;
  const width = document.documentElement.clientWidth - 2 * 6;
  const height = window.innerHeight - $("bar").offsetHeight - 2 * 6 - gap;
  const wide = stripShown && width > height * 4 / 3 + 150;
  document.body.classList.toggle("beside", wide);
  let w = Math.min(wide ? width - 150 - gap : width, height * 4 / 3);
  if (stripShown && !wide) w = Math.min(w, width);
  w = Math.max(160, Math.floor(w));
  const h = Math.floor(w * 3 / 4);
  $("screen").style.width = w + "px";
  $("screen").style.height = h + "px";
  fitText($("text"), w, h);
}
window.addEventListener("resize", fitPicture);
document.addEventListener("fullscreenchange", () => {
  $("fullscreen").textContent = document.fullscreenElement ? "Leave full screen" : "Full screen";
  fitPicture();
});
$("fullscreen").hidden = !document.fullscreenEnabled;
$("fullscreen").addEventListener("click", () => {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else $("run").requestFullscreen().catch(() => {});
});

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
  (graphics ? canvas : $("text")).focus({ preventScroll: true });
}

// ------------------------------------------------------------ sound

// The context runs while something sounds, listens or records, and is
// suspended after two quiet seconds: a running context costs the page's
// audio thread its time even when silent.
let audioQuiet = null;
function audioContext() {
  if (!audio) {
    try { audio = new AudioContext(); } catch (e) { audio = null; }
  }
  if (audio && audio.state === "suspended") audio.resume().catch(() => {});
  clearTimeout(audioQuiet);
  audioQuiet = setTimeout(quietAudio, 2000);
  return audio;
}

function quietAudio() {
  const listening = run && run.audioIn && (run.audioIn.mic || run.audioIn.file);
  if (audio && audio.state === "running" && !listening && !recorder) audio.suspend().catch(() => {});
}

function playTone(hz, ms) {
  const ac = audioContext();
  if (!ac) return;
  // Very short clicks are stretched so they can be heard at all.
  const length = Math.min(Math.max(ms, 3), 2000) / 1000;
  const osc = ac.createOscillator();
  const gain = ac.createGain();
  osc.type = "square";
  osc.frequency.value = hz;
  gain.gain.value = 0.06;
  osc.connect(gain).connect(ac.destination);
  if (recorder && recorder.audio) gain.connect(recorder.audio);
  const t = ac.currentTime;
  osc.start(t);
  osc.stop(t + length);
}

// The sound card's input: whatever is connected to the capture node is
// resampled to the card's rate as unsigned 8-bit mono and written into the
// module's ring. The node runs only while a source is connected to it. With
// no microphone the module is told too, and says so over the picture.
function startAudioIn(r, ring, size, writtenPtr, missingPtr) {
  r.audioIn = { ring, size, writtenPtr, missingPtr, written: 0, pos: 0, node: null, mute: null, mic: null, file: null };
  $("sound-file").hidden = false;
  showHint(r);
  const ac = audioContext();
  if (!ac) { noMicrophone(r, "this browser has no Web Audio"); return; }
  const node = ac.createScriptProcessor(1024, 1, 1);
  const mute = ac.createGain();
  mute.gain.value = 0;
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
  r.audioIn.mute = mute;
  if (r.pendingFile) { useFile(r, r.pendingFile); return; }
  if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) {
    noMicrophone(r, "the page cannot reach a microphone here (it needs https or localhost)");
    return;
  }
  navigator.mediaDevices.getUserMedia({ audio: true }).then((stream) => {
    if (run !== r) { stream.getTracks().forEach((t) => t.stop()); return; }
    r.audioIn.mic = { stream, source: ac.createMediaStreamSource(stream) };
    if (!r.audioIn.file) r.audioIn.mic.source.connect(node);
    listen(r.audioIn);
    say("audioIn", "microphone");
  }).catch((err) => {
    noMicrophone(r, "no microphone (" + (err && err.name || err) + ")");
  });
}

function noMicrophone(r, why) {
  say("audioIn", "silence: " + why);
  if (run === r && r.audioIn && r.module) r.module.HEAP32[r.audioIn.missingPtr >> 2] = 1;
}

// The capture node runs (connected to the output, muted) while it has a
// source.
function listen(a) {
  const on = !!(a.mic || a.file);
  if (on === !!a.listening) return;
  a.listening = on;
  if (on) a.node.connect(a.mute).connect(audio.destination);
  else a.node.disconnect();
  if (on) audioContext();
}

// A sound file (dropped on the page or chosen): heard, and what the sound
// card hears while it plays.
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
    if (recorder && recorder.audio) source.connect(recorder.audio);
    source.onended = () => {
      if (a.file !== source) return;
      a.file = null;
      if (a.mic) { a.mic.source.connect(a.node); say("audioIn", "microphone"); }
      else say("audioIn", "silence: the file has ended");
      listen(a);
    };
    a.file = source;
    listen(a);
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

// ------------------------------------------------------------ a clip

// The browser's own recorder takes the canvas (a frame whenever it is
// drawn) and the page's sound (the speaker's tones, a sound file it hears)
// into a WebM file, offered as a download when the recording stops: by the
// button, or when the program ends.
let recorder = null;
let clipUrl = null;

function startRecording() {
  if (!run || recorder || typeof MediaRecorder === "undefined") return;
  const stream = canvas.captureStream();
  const ac = audioContext();
  let dest = null, hush = null;
  if (ac) {
    dest = ac.createMediaStreamDestination();
    stream.addTrack(dest.stream.getAudioTracks()[0]);
    // A track with nothing playing into it gives the recorder no sound at
    // all, and the recorder then waits for it: a silent source keeps it
    // going between the tones.
    hush = ac.createConstantSource();
    hush.offset.value = 0;
    hush.connect(dest);
    hush.start();
    if (run.audioIn && run.audioIn.file) run.audioIn.file.connect(dest);
  }
  const type = ["video/webm;codecs=vp8,opus", "video/webm;codecs=vp9,opus", "video/webm"]
    .find((t) => MediaRecorder.isTypeSupported(t));
  const rec = new MediaRecorder(stream, type ? { mimeType: type } : {});
  const r = { rec, stream, audio: dest, hush, chunks: [], name: run.name, t0: performance.now() };
  rec.ondataavailable = (e) => { if (e.data.size) r.chunks.push(e.data); };
  rec.onstop = () => offerClip(r);
  rec.start(1000);
  recorder = r;
  state.recording = true;
  $("record").setAttribute("aria-pressed", "true");
  $("record").textContent = "Stop recording";
}

function stopRecording() {
  if (!recorder) return;
  const r = recorder;
  recorder = null;
  r.ms = performance.now() - r.t0;
  r.rec.stop();
  $("record").setAttribute("aria-pressed", "false");
  $("record").textContent = "Record";
}

function offerClip(r) {
  r.stream.getTracks().forEach((t) => t.stop());
  if (r.hush) r.hush.stop();
  const blob = new Blob(r.chunks, { type: "video/webm" });
  if (clipUrl) URL.revokeObjectURL(clipUrl);
  clipUrl = URL.createObjectURL(blob);
  const d = new Date(), two = (n) => String(n).padStart(2, "0");
  const file = `${r.name}-${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-` +
    `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}.webm`;
  const link = $("clip-link");
  link.href = clipUrl;
  link.download = file;
  link.textContent = "keep " + file;
  $("clip-name").textContent = r.name;
  $("clip-about").textContent = `${(r.ms / 1000).toFixed(1)} s, ${Math.ceil(blob.size / 1024)} KB`;
  $("clip").hidden = false;
  state.recording = false;
  state.clip = { name: r.name, file, bytes: blob.size, ms: r.ms };
}

$("record").addEventListener("click", () => (recorder ? stopRecording() : startRecording()));
$("record").hidden = typeof MediaRecorder === "undefined" || !canvas.captureStream;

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

// The link that starts this program with these arguments (and options).
function linkFor(name, args, opts) {
  const q = new URLSearchParams({ run: name });
  for (const a of args) q.append("arg", a);
  for (const o of opts) q.append("opt", o);
  return location.pathname + "?" + q;
}

// The key strip: a group of buttons a row of the program's key table, each
// sending its key while held (repeating, as a held key does).
function buildStrip(p) {
  const strip = $("strip");
  strip.innerHTML = "";
  for (const g of p.keys) {
    const group = document.createElement("div");
    group.className = "group" + (g.pad ? " pad" : "");
    const keys = document.createElement("div");
    keys.className = "keys";
    for (const k of g.keys) {
      const b = document.createElement("button");
      b.type = "button";
      b.textContent = k.label;
      b.dataset.key = k.key;
      b.setAttribute("aria-label", `${k.label}: ${g.effect}`);
      let repeat = null;
      const release = () => { clearTimeout(repeat); repeat = null; b.classList.remove("down"); };
      b.addEventListener("pointerdown", (e) => {
        e.preventDefault();
        release();
        b.classList.add("down");
        queue([1, k.key, 0]);
        const again = () => { queue([1, k.key, 0]); repeat = setTimeout(again, 100); };
        repeat = setTimeout(again, 500);
      });
      for (const type of ["pointerup", "pointercancel", "pointerleave"]) b.addEventListener(type, release);
      // Enter or Space on a focused button.
      b.addEventListener("click", (e) => { if (e.detail === 0) queue([1, k.key, 0]); });
      keys.appendChild(b);
    }
    const effect = document.createElement("span");
    effect.className = "effect";
    effect.textContent = g.effect;
    group.append(keys, effect);
    strip.appendChild(group);
  }
}

function showStrip(shown) {
  $("strip").hidden = !shown;
  $("keys-toggle").setAttribute("aria-pressed", String(shown));
  fitPicture();
}
$("keys-toggle").addEventListener("click", () => showStrip($("strip").hidden));

// What the user can do, in the words of the device.
function showHint(r) {
  const parts = state.touch
    ? ["The buttons are the program's keys; its Esc ends it."]
    : ["Keys go to the program (F1 shows them over the picture, Keys as buttons); Esc ends it."];
  if (r.program.mouse) {
    parts.push(state.touch ? "Drag on the picture to move the mouse, tap it to click."
      : "Click the picture to give it the mouse (Esc frees the pointer).");
  }
  if (r.audioIn && !state.touch) parts.push("Drop a WAV file on the page to make it the sound input.");
  $("hint").textContent = parts.join(" ");
}

function start(name, args, opts) {
  if (run) return;
  const program = programs.find((p) => p.name === name);
  if (!program) return;
  Object.assign(state, { state: "loading", program: name, snapshots: {}, exitStatus: null,
    closingText: "", firstFrameMs: null, frames: 0, output: [], audioIn: "", tones: 0 });
  lastText = { html: "", plain: "" };
  document.body.classList.add("running");
  $("list").hidden = true;
  $("run").hidden = false;
  $("run-name").textContent = name;
  $("status").textContent = "";
  $("text").innerHTML = "";
  $("sound-file").hidden = true;
  ctx2d.fillRect(0, 0, 320, 200);
  canvas.classList.toggle("takes-mouse", program.mouse);
  buildStrip(program);
  showStrip(state.touch);
  showMode(false);
  window.scrollTo(0, 0);
  history.replaceState(null, "", linkFor(name, args, opts));
  audioContext();
  const t0 = performance.now();
  const r = { name, program, events: [], module: null, audioIn: null, pendingFile: null, t0 };
  run = r;
  showHint(r);
  const hooks = {
    events: r.events,
    present(rgba) { presentFrame(r, rgba); },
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

// Frames are drawn in step with the browser's own: the newest one the
// program presented (the host sends only changed ones), once per animation
// frame.
let framePending = null;
function presentFrame(r, rgba) {
  const first = !framePending;
  framePending = { r, rgba };
  if (first) requestAnimationFrame(drawFrame);
}

function drawFrame() {
  const f = framePending;
  framePending = null;
  // A view into the module's memory; empty once the memory has grown.
  if (!f || run !== f.r || !f.rgba.length) return;
  image.data.set(f.rgba);
  ctx2d.putImageData(image, 0, 0);
  if (state.firstFrameMs === null) state.firstFrameMs = performance.now() - f.r.t0;
  ++state.frames;
}

function ended(r, code) {
  if (run !== r) return;
  stopRecording();
  stopAudioIn(r);
  if (document.pointerLockElement) document.exitPointerLock();
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  run = null;
  state.exitStatus = code;
  state.closingText = lastText.plain;
  state.state = "ended";
  history.replaceState(null, "", location.pathname);
  showList();
  window.scrollTo(0, 0);
}

// ------------------------------------------------------------ input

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

// A mouse: a click on the picture of a program that takes the mouse locks
// the pointer, and its motion and buttons are the driver's.
canvas.addEventListener("click", () => {
  if (run && run.program.mouse && document.pointerLockElement !== canvas && canvas.requestPointerLock) {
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

// A finger on the picture of a program that takes the mouse: a drag is
// mouse motion (the driver's 8 mickeys per 8 pixels across, 16 down, so
// the motion follows the finger over the picture), a tap a click.
let finger = null;
canvas.addEventListener("pointerdown", (e) => {
  if (!run || !run.program.mouse || e.pointerType === "mouse") return;
  e.preventDefault();
  canvas.setPointerCapture(e.pointerId);
  finger = { id: e.pointerId, x: e.clientX, y: e.clientY, t: performance.now(), path: 0, restX: 0, restY: 0 };
});
canvas.addEventListener("pointermove", (e) => {
  if (!finger || e.pointerId !== finger.id) return;
  const dx = e.clientX - finger.x, dy = e.clientY - finger.y;
  finger.x = e.clientX;
  finger.y = e.clientY;
  finger.path += Math.abs(dx) + Math.abs(dy);
  finger.restX += dx * 320 / canvas.clientWidth;
  finger.restY += dy * 2 * 200 / canvas.clientHeight;
  const mx = Math.trunc(finger.restX), my = Math.trunc(finger.restY);
  if (mx || my) {
    finger.restX -= mx;
    finger.restY -= my;
    queue([2, mx, my]);
  }
});
canvas.addEventListener("pointerup", (e) => {
  if (!finger || e.pointerId !== finger.id) return;
  // A tap is a click: the button held a tenth of a second, as a finger on
  // a mouse holds it, so that a program reading the button's state sees it.
  if (finger.path < 10 && performance.now() - finger.t < 500) {
    queue([3, 0, 1]);
    setTimeout(() => queue([3, 0, 0]), 100);
  }
  finger = null;
});
canvas.addEventListener("pointercancel", () => { finger = null; });

$("stop").addEventListener("click", () => queue([1, "Escape", 0]));

function soundFile(file) {
  if (!run || !file) return;
  if (run.audioIn) useFile(run, file);
  else { run.pendingFile = file; say("audioIn", "file " + file.name + " (when the program listens)"); }
}
document.addEventListener("dragover", (e) => e.preventDefault());
document.addEventListener("drop", (e) => {
  e.preventDefault();
  soundFile(e.dataTransfer.files[0]);
});
$("sound-file-input").addEventListener("change", (e) => soundFile(e.target.files[0]));

// ------------------------------------------------------------ the site

// The service worker keeps the page and every program for use offline
// (where the browser allows workers: https, or this machine).
if ("serviceWorker" in navigator && window.isSecureContext) {
  navigator.serviceWorker.register("sw.js")
    .then(() => navigator.serviceWorker.ready)
    .then(() => { state.offline = true; })
    .catch(() => {});
}

fetch("programs.json").then((r) => r.json()).then((list) => {
  programs = list;
  buildList();
  const params = new URLSearchParams(location.search);
  if (params.get("run")) start(params.get("run"), params.getAll("arg"), params.getAll("opt"));
}).catch((err) => {
  $("programs").textContent = "The list of programs cannot be loaded: " + err;
});
