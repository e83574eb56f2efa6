// One program's page: the start screen, the canvas at a whole-number scale, the keyboard and the on-screen keys, and
// the runs of the program (web/web_main.cpp's worm_run). The page's own texts come from its <html> element's data.
"use strict";

// The keys with a name of their own, by KeyboardEvent.code (the key's place, which no layout moves), to the key
// table's names.
const NAMED_KEYS = {
  ArrowLeft: "Left", ArrowRight: "Right", ArrowUp: "Up", ArrowDown: "Down", Home: "Home", End: "End",
  PageUp: "PageUp", PageDown: "PageDown", Insert: "Insert", Delete: "Delete",
  F1: "F1", F2: "F2", F3: "F3", F4: "F4", F5: "F5", F6: "F6", F7: "F7", F8: "F8", F9: "F9", F10: "F10",
  F11: "F11", F12: "F12", Space: "Space", Enter: "Enter", NumpadEnter: "Enter", Escape: "Esc", Tab: "Tab",
  Backspace: "Backspace", Pause: "Break",
};
// The keypad's keys with NumLock off, by KeyboardEvent.key.
const KEYPAD_NAVIGATION = {
  ArrowLeft: "Left", ArrowRight: "Right", ArrowUp: "Up", ArrowDown: "Down", Home: "Home", End: "End",
  PageUp: "PageUp", PageDown: "PageDown", Insert: "Insert", Delete: "Delete",
};

function isPrintable(text) {
  return text.length === 1 && text >= "!" && text <= "~";
}

// A keydown as a key-table name ("Ctrl+Break", "Shift+Tab", "Alt+x", "+"), "fullscreen" for Alt+Enter, or null for
// a key the program has no use for (the browser keeps those).
function keyNameOf(event) {
  const altGraph = event.getModifierState && event.getModifierState("AltGraph");
  const ctrl = event.ctrlKey && !altGraph;
  const alt = event.altKey && !altGraph;
  const prefix = (shift) => (shift && event.shiftKey ? "Shift+" : "") + (ctrl ? "Ctrl+" : "") + (alt ? "Alt+" : "");
  let named = NAMED_KEYS[event.code];
  if (event.code.startsWith("Numpad") && KEYPAD_NAVIGATION[event.key]) named = KEYPAD_NAVIGATION[event.key];
  if (named === "Enter" && alt && !ctrl) return "fullscreen";
  if (event.code === "ScrollLock") named = ctrl ? "Break" : null;
  // Ctrl+Pause reports itself as "Cancel" in some browsers.
  if (event.key === "Cancel" && ctrl) named = "Break";
  if (named) return prefix(true) + named;
  if (!isPrintable(event.key)) return null;
  let character = event.key;
  // With Ctrl or Alt the top row counts as its digits, whatever the layout puts there.
  if ((ctrl || alt) && /^Digit[0-9]$/.test(event.code)) character = event.code.slice(5);
  // A letter with Ctrl gives its capital with Shift: the key table reads a capital as Shift with the letter.
  if (ctrl || alt) character = event.shiftKey ? character.toUpperCase() : character.toLowerCase();
  if (!isPrintable(character)) return null;
  return prefix(false) + character;
}

// The names the key table takes as the break key: Ctrl with Break (Pause, Scroll Lock) or with C.
const BREAK_KEY_NAMES = /^(Shift\+)?Ctrl\+(Break|c|C)$/;

// The on-screen keys: every key of the key table, and the break key.
const ON_SCREEN_KEYS = [
  ["\u2190", "Left"], ["\u2192", "Right"], ["\u2191", "Up"], ["\u2193", "Down"], ["Ins", "Insert"], ["Del", "Delete"],
  ["Home", "Home"], ["End", "End"], ["PgUp", "PageUp"], ["PgDn", "PageDown"], ["+", "+"], ["-", "-"], ["0", "0"],
  [".", "."], ["F10", "F10"], ["F11", "F11"], ["F12", "F12"], ["Space", "Space"], ["Esc", "Esc"], ["Enter", "Enter"],
  ["Ctrl+Break", "Ctrl+Break"],
];

class WormPage {
  constructor() {
    const data = document.documentElement.dataset;
    this.program = data.program;
    this.texts = JSON.parse(document.getElementById("page-texts").textContent);
    this.test = new URLSearchParams(location.search).has("test");
    this.canvas = document.getElementById("screen");
    this.frame = document.getElementById("screen-frame");
    this.startScreen = document.getElementById("start-screen");
    this.ending = document.getElementById("ending");
    this.host = new WormHost(this.canvas, { captureSound: this.test });
    this.host.onDiagnostic = (line) => { this.diagnostics.push(line); };
    this.diagnostics = [];
    this.module = null;
    this.running = false;
    this.lastKeyDownMs = 0;
    this.fitScale();
    window.addEventListener("resize", () => this.fitScale());
    document.addEventListener("fullscreenchange", () => this.fitScale());
    this.startScreen.addEventListener("click", () => this.start());
    document.addEventListener("keydown", (event) => this.onKeyDown(event));
    document.getElementById("fullscreen").addEventListener("click", () => this.toggleFullscreen());
    this.makeOnScreenKeys();
    const frame = (ms) => { this.host.present(ms); requestAnimationFrame(frame); };
    requestAnimationFrame(frame);
    if (this.test) window.wormTest = this;
    window.wormPage = this;  // for the clip buttons (worm_clip.js)
  }

  // The largest whole-number scale at which 640x480 fits the space left for it: the page less its margins, and
  // outside full screen less the heading, the row of keys and the buttons.
  fitScale() {
    const keysHeight = document.fullscreenElement ? 0 : document.getElementById("keys").offsetHeight;
    const width = window.innerWidth - 16;
    const height = window.innerHeight - keysHeight - (document.fullscreenElement ? 0 : 96);
    const scale = Math.max(1, Math.floor(Math.min(width / 640, height / 480)));
    this.canvas.style.width = 640 * scale + "px";
    this.canvas.style.height = 480 * scale + "px";
    this.scale = scale;
  }

  toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else this.frame.requestFullscreen().catch(() => {});
  }

  makeOnScreenKeys() {
    const row = document.getElementById("keys");
    for (const [label, name] of ON_SCREEN_KEYS) {
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = label;
      button.dataset.key = name;
      // pointerdown, so that a tap does not wait for the click's delay; the canvas keeps the focus.
      button.addEventListener("pointerdown", (event) => {
        event.preventDefault();
        if (this.running) this.host.pushKeyName(name);
        else this.start();
      });
      row.appendChild(button);
    }
  }

  onKeyDown(event) {
    this.lastKeyDownMs = performance.now();
    if (this.test) (this.keyDownTimes = this.keyDownTimes || []).push(this.lastKeyDownMs);
    if (!this.running) {
      // The start screen: any key but a lone modifier starts the program (the gesture that allows the sound).
      if (["Shift", "Control", "Alt", "Meta", "AltGraph"].includes(event.key)) return;
      event.preventDefault();
      this.start();
      return;
    }
    const name = keyNameOf(event);
    if (name === null) return;
    // The break key counts only while the canvas has the focus; elsewhere on the page Ctrl+C copies, as usual.
    if (BREAK_KEY_NAMES.test(name) && document.activeElement !== this.canvas) return;
    event.preventDefault();
    if (name === "fullscreen") {
      if (!event.repeat) this.toggleFullscreen();
      return;
    }
    this.host.pushKeyName(name, event.timeStamp || performance.now());
  }

  async start() {
    if (this.running || this.starting) return;
    this.starting = true;
    this.diagnostics = [];
    this.startScreen.hidden = true;
    this.frame.hidden = false;
    this.fitScale();
    this.canvas.focus();
    const soundStarting = this.host.startSound("worm_audio.js");
    try {
      if (!this.module) {
        this.module = await createWormModule({
          wormHost: this.host,
          print: (line) => console.log(line),
          printErr: (line) => console.error(line),
        });
      }
    } catch (error) {
      // The program's files could not be loaded or compiled: the start screen says so, and a retry may work.
      this.starting = false;
      await soundStarting;
      this.host.stopSound();
      this.diagnostics.push(String(error));
      this.showEnding(1, false);
      return;
    }
    await soundStarting;
    this.running = true;
    this.starting = false;
    this.host.runStarting();
    let result;
    try {
      result = await this.module.ccall("worm_run", "number", [], [], { async: true });
    } catch (error) {
      this.diagnostics.push(String(error));
      result = 1;
    }
    this.running = false;
    this.host.runEnded();
    this.host.stopSound();
    this.showEnding(result & 0xff, (result & 256) !== 0);
  }

  showEnding(exitStatus, byBreakKey) {
    const texts = this.texts;
    let text = exitStatus === 0 ? texts.endedNormally : texts.endedWithStatus.replace("%d", exitStatus);
    if (byBreakKey) text = texts.endedByBreak;
    this.endingText = [text].concat(this.diagnostics).join("\n");
    this.ending.textContent = this.endingText;
    this.ending.hidden = false;
    this.frame.hidden = true;
    this.startScreen.hidden = false;
    this.startScreen.focus();
  }
}

// --- The tests' hooks (a page opened with ?test): what the canvas shows and when ---

function toBase64(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

// The colour numbers of a rectangle of the canvas, base64.
WormPage.prototype.colours = function (x = 0, y = 0, width = 640, height = 480) {
  return toBase64(canvasColourNumbers(this.canvas, x, y, width, height));
};

// The colour numbers that occur in a rectangle of the canvas, in order.
WormPage.prototype.colourSet = function (x = 0, y = 0, width = 640, height = 480) {
  return Array.from(new Set(canvasColourNumbers(this.canvas, x, y, width, height))).sort((a, b) => a - b);
};

// Resolves with the time of the first presented frame (the last one, if it shows it already) whose rectangle shows
// `expected` (base64 colour numbers), or null after `timeoutMs`.
WormPage.prototype.waitForColours = function (x, y, width, height, expected, timeoutMs) {
  return new Promise((resolve) => {
    const listener = (presentedMs) => {
      if (this.colours(x, y, width, height) !== expected) return;
      finish(presentedMs);
    };
    const finish = (value) => {
      clearTimeout(timer);
      this.host.presentListeners = this.host.presentListeners.filter((other) => other !== listener);
      resolve(value);
    };
    const timer = setTimeout(() => finish(null), timeoutMs);
    this.host.presentListeners.push(listener);
    // A screen that shows it already and stays still presents no further frame.
    if (this.colours(x, y, width, height) === expected) finish(this.host.presentedAtMs);
  });
};

// Starts watching the presented frames for `expected` in the rectangle, before the key that brings it; watched()
// then gives the time of the first frame that showed it.
WormPage.prototype.watchColours = function (x, y, width, height, expected) {
  const watch = { shownAtMs: null };
  const listener = (presentedMs) => {
    if (this.colours(x, y, width, height) !== expected) return;
    watch.shownAtMs = presentedMs;
    this.host.presentListeners = this.host.presentListeners.filter((other) => other !== listener);
  };
  this.host.presentListeners.push(listener);
  this.watches = (this.watches || []).concat([watch]);
  return this.watches.length - 1;
};

WormPage.prototype.watched = function (token, timeoutMs) {
  const watch = this.watches[token];
  return new Promise((resolve) => {
    const started = performance.now();
    const poll = () => {
      if (watch.shownAtMs !== null || performance.now() - started > timeoutMs) resolve(watch.shownAtMs);
      else setTimeout(poll, 10);
    };
    poll();
  });
};

// The first `seconds` of the sound rendered in this run, base64 16-bit little-endian samples.
WormPage.prototype.capturedSound = function (seconds) {
  const samples = this.host.capturedSound().subarray(0, Math.round(seconds * 48000));
  return toBase64(new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength));
};

window.addEventListener("DOMContentLoaded", () => new WormPage());
