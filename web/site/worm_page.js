// One program's page: the start screen, the screen at the largest scale that fits, the keyboard and the on-screen
// keys, the sound's mute, full screen, and the runs of the program (web/web_main.cpp's worm_run). The page's own
// texts come from its "page-texts" script.
import { RunFigures, WormHost, canvasColourNumbers } from "./worm_host.js";
import { StatusReader } from "./status_reader.js";
import "./site.js";

// The keys with a name of their own, by KeyboardEvent.code (the key's place, which no layout moves), to the key
// table's names.
const NAMED_KEYS = {
  ArrowLeft: "Left", ArrowRight: "Right", ArrowUp: "Up", ArrowDown: "Down", Home: "Home", End: "End",
  PageUp: "PageUp", PageDown: "PageDown", Insert: "Insert", Delete: "Delete",
  F1: "F1", F2: "F2", F3: "F3", F4: "F4", F5: "F5", F6: "F6", F7: "F7", F8: "F8", F9: "F9", F10: "F10",
  F11: "F11", F12: "F12", Space: "Space", Enter: "Enter", NumpadEnter: "Enter", Escape: "Esc",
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

// A keydown as a key-table name ("Ctrl+Break", "Shift+F10", "Alt+x", "+"), "fullscreen" for Alt+Enter, or null for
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

// The names of the keys that, on a focused button or link, are the control's own (they press it).
const CONTROL_KEYS = ["Enter", " ", "Spacebar"];
const MUTED_STORAGE_KEY = "worm-muted";
// An on-screen key held down repeats as a keyboard's does: a pause, then ten presses a second.
const REPEAT_DELAY_MS = 400;
const REPEAT_INTERVAL_MS = 100;
const NOTICE_MS = 6000;

class WormPage {
  constructor() {
    const data = document.documentElement.dataset;
    this.program = data.program;
    this.texts = JSON.parse(document.getElementById("page-texts").textContent);
    this.test = new URLSearchParams(location.search).has("test");
    this.stage = document.getElementById("stage");
    this.area = document.getElementById("screen-area");
    this.box = document.getElementById("screen-box");
    this.canvas = document.getElementById("screen");
    this.startScreen = document.getElementById("start-screen");
    this.prompt = this.startScreen.querySelector(".prompt");
    this.ending = document.getElementById("ending");
    this.notice = document.getElementById("notice");
    this.fullscreenButton = document.getElementById("fullscreen");
    this.muteButton = document.getElementById("mute");
    this.host = new WormHost(this.canvas, { captureSound: this.test });
    this.host.onDiagnostic = (line) => { this.diagnostics.push(line); };
    this.statusReader = new StatusReader(document.getElementById("status-text"));
    this.diagnostics = [];
    this.module = null;
    this.running = false;
    this.failed = false;
    this.filling = false;
    this.escapeLocked = false;
    this.lastKeyDownMs = 0;
    this.held = null;
    // Where the browser has no full screen for a page (a phone's), the button fills the window instead.
    this.hasFullscreen = Boolean(document.fullscreenEnabled && this.stage.requestFullscreen);
    if (!this.hasFullscreen) this.fullscreenButton.hidden = true;
    this.makeFillWindowButton();
    this.muted = this.storedMuted();
    this.showMuted();
    this.layout();
    window.addEventListener("resize", () => this.layout());
    document.addEventListener("fullscreenchange", () => this.fullscreenChanged());
    this.startScreen.addEventListener("click", () => this.start());
    document.addEventListener("keydown", (event) => this.onKeyDown(event));
    this.fullscreenButton.addEventListener("click", () => this.toggleFullscreen());
    this.muteButton.addEventListener("click", () => this.setMuted(!this.muted));
    this.wireOnScreenKeys();
    window.addEventListener("blur", () => this.releaseHeldKey());
    document.addEventListener("visibilitychange", () => this.releaseHeldKey());
    const frame = (ms) => {
      this.host.present(ms);
      if (this.host.heapU8 && this.host.graphicsShown) this.statusReader.update(this.host.heapU8, this.host.pixelsAddress);
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    if (this.test) {
      window.wormTest = this;
      // The measurements (tools/measure/web_measure.py) start a fresh set of figures.
      window.RunFigures = RunFigures;
    }
    // Opened from the file itself the page has already said how to serve it (program.html.in); nothing loads.
    this.loading = location.protocol === "file:" ? Promise.reject(new Error("file")) : this.loadProgram();
    this.loading.catch(() => {});
    window.wormPage = this;  // for the clip buttons (worm_clip.js)
  }

  // The program's module and its WebAssembly, loaded with the page: a page whose program cannot load says so at
  // once and offers no start.
  async loadProgram() {
    try {
      const factory = (await import(`./${this.program}.js`)).default;
      this.module = await factory({
        wormHost: this.host,
        print: (line) => console.log(line),
        printErr: (line) => console.error(line),
      });
    } catch (error) {
      this.failed = true;
      console.error(String(error));
      this.diagnostics.push(String(error));
      this.prompt.textContent = this.texts.notLoaded;
      this.prompt.classList.add("problem");
      this.startScreen.removeAttribute("tabindex");
      this.startScreen.removeAttribute("role");
      this.startScreen.style.cursor = "default";
      this.startScreen.hidden = false;
      throw error;
    }
    if (this.ending.hidden) this.prompt.textContent = this.prompt.dataset.ready;
  }

  // --- The screen's size -----------------------------------------------------------------------------------------
  // The scale for a room of `width` x `height` CSS pixels, in CSS pixels a pixel: the largest whole number of device
  // pixels a pixel that fits; on a touch screen, or where not even one device pixel fits, the largest scale that
  // fits (in 160ths of a device pixel).
  static scaleFor(width, height, devicePixels, touch) {
    const whole = Math.floor(Math.min(width * devicePixels / 640, height * devicePixels / 480) + 1e-6);
    if (whole >= 1 && !touch) return whole / devicePixels;
    // A whole number of device pixels across and down (4n x 3n), so that the picture's edges meet device pixels.
    const steps = Math.floor(Math.min(width / 640, height / 480) * devicePixels * 160 + 1e-6);
    return Math.max(1, steps) / 160 / devicePixels;
  }

  // Lays the stage out: the keys under the screen or beside it, whichever gives the screen the larger scale, the
  // screen at that scale and on whole device pixels.
  layout() {
    const stage = this.stage;
    const devicePixels = window.devicePixelRatio || 1;
    const touch = window.matchMedia("(pointer: coarse)").matches;
    const full = Boolean(document.fullscreenElement) || this.filling;
    stage.classList.toggle("touch", touch);
    stage.classList.toggle("full", full);
    stage.classList.toggle("filling", this.filling);
    stage.classList.remove("sized");
    this.area.style.width = this.area.style.height = "";
    const frame = parseFloat(getComputedStyle(this.canvas).borderLeftWidth) || 0;
    let best = null;
    for (const arrangement of ["stacked", "side"]) {
      stage.classList.toggle("stacked", arrangement === "stacked");
      stage.classList.toggle("side", arrangement === "side");
      const room = this.area.getBoundingClientRect();
      const scale = WormPage.scaleFor(room.width - 2 * frame - 1, room.height - 2 * frame - 1, devicePixels, touch);
      if (best === null || scale > best.scale + 1e-9) best = { arrangement, scale };
    }
    stage.classList.toggle("stacked", best.arrangement === "stacked");
    stage.classList.toggle("side", best.arrangement === "side");
    const scale = best.scale;
    const width = 640 * scale;
    const height = 480 * scale;
    this.canvas.style.width = width + "px";
    this.canvas.style.height = height + "px";
    // The room shrinks to the screen (one CSS pixel to spare), so that the keys sit right under it or beside it.
    this.area.style.width = width + 2 * frame + 1 + "px";
    this.area.style.height = height + 2 * frame + 1 + "px";
    stage.classList.add("sized");
    // The picture starts on a device pixel's edge, so that each of its pixels covers the same device pixels.
    const room = this.area.getBoundingClientRect();
    const onPixel = (at) => (Math.ceil((at + frame) * devicePixels - 1e-6) / devicePixels) - at - frame;
    this.box.style.left = onPixel(room.left) + "px";
    this.box.style.top = onPixel(room.top) + "px";
    this.scale = scale;
    this.devicePixelsPerPixel = scale * devicePixels;
  }

  // --- Full screen, or the window filled where the browser has no full screen for a page ------------------------
  makeFillWindowButton() {
    if (this.hasFullscreen) return;
    const button = document.createElement("button");
    button.type = "button";
    button.id = "fill-window";
    button.textContent = this.fullscreenButton.dataset.fillWindow;
    button.setAttribute("aria-pressed", "false");
    button.addEventListener("click", () => this.toggleFullscreen());
    this.fullscreenButton.after(button);
    this.fillWindowButton = button;
  }

  toggleFullscreen() {
    if (!this.hasFullscreen) {
      this.filling = !this.filling;
      this.fillWindowButton.setAttribute("aria-pressed", String(this.filling));
      this.layout();
      return;
    }
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
      return;
    }
    this.stage.requestFullscreen({ navigationUI: "hide" }).then(() => this.lockEscape(), () => {});
  }

  // Where the browser lets a full-screen page keep Esc, the program has it (holding Esc leaves full screen);
  // elsewhere the page says that Esc leaves full screen and the on-screen Esc is the program's.
  async lockEscape() {
    this.escapeLocked = false;
    try {
      if (navigator.keyboard && navigator.keyboard.lock) {
        await navigator.keyboard.lock(["Escape"]);
        this.escapeLocked = true;
      }
    } catch (error) {
      this.escapeLocked = false;
    }
    if (!this.escapeLocked) this.showNotice(this.texts.escLeaves);
  }

  fullscreenChanged() {
    if (!document.fullscreenElement) {
      if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
      this.escapeLocked = false;
      this.notice.hidden = true;
    }
    this.layout();
    if (this.running) this.canvas.focus();
  }

  showNotice(text) {
    this.notice.textContent = text;
    this.notice.hidden = false;
    clearTimeout(this.noticeTimer);
    this.noticeTimer = setTimeout(() => { this.notice.hidden = true; }, NOTICE_MS);
  }

  // --- The sound's switch, kept in the browser's storage for the next visit -------------------------------------
  storedMuted() {
    try {
      return localStorage.getItem(MUTED_STORAGE_KEY) === "1";
    } catch (error) {
      return false;
    }
  }

  setMuted(muted) {
    this.muted = muted;
    try {
      localStorage.setItem(MUTED_STORAGE_KEY, muted ? "1" : "0");
    } catch (error) {
      // Storage refused (a private window's): the switch holds for this visit.
    }
    this.showMuted();
    this.applyMuted();
  }

  showMuted() {
    this.muteButton.setAttribute("aria-pressed", String(this.muted));
  }

  // The program renders its sound as ever (its clock and the tests' capture go on); a gain between the player and
  // the output silences it.
  applyMuted() {
    const sound = this.host.sound;
    if (!sound) return;
    if (!sound.muteGain) {
      sound.muteGain = sound.context.createGain();
      sound.node.disconnect();
      sound.node.connect(sound.muteGain);
      sound.muteGain.connect(sound.context.destination);
    }
    sound.muteGain.gain.value = this.muted ? 0 : 1;
  }

  // --- The on-screen keys ------------------------------------------------------------------------------------------
  wireOnScreenKeys() {
    for (const button of document.querySelectorAll("#keys button")) {
      const name = button.dataset.key;
      // pointerdown, so that a tap does not wait for the click's delay; the screen keeps the focus.
      button.addEventListener("pointerdown", (event) => {
        event.preventDefault();
        if (!this.running) {
          this.start();
          return;
        }
        this.host.pushKeyName(name);
        this.holdKey(button, name, event.pointerId);
      });
      for (const kind of ["pointerup", "pointercancel", "lostpointercapture"]) {
        button.addEventListener(kind, () => this.releaseHeldKey(button));
      }
      button.addEventListener("contextmenu", (event) => event.preventDefault());
      // A press from the keyboard or a screen reader (a click with no pointer behind it).
      button.addEventListener("click", (event) => {
        if (event.detail !== 0) return;
        if (this.running) this.host.pushKeyName(name);
        else this.start();
      });
    }
  }

  holdKey(button, name, pointerId) {
    this.releaseHeldKey();
    try {
      button.setPointerCapture(pointerId);
    } catch (error) {
      // A pointer that is already gone: the press stays a single one.
    }
    const held = { button, timer: 0 };
    const repeat = () => {
      if (this.held !== held || !this.running) return;
      this.host.pushKeyName(name);
      held.timer = setTimeout(repeat, REPEAT_INTERVAL_MS);
    };
    held.timer = setTimeout(repeat, REPEAT_DELAY_MS);
    button.classList.add("held");
    this.held = held;
  }

  releaseHeldKey(button) {
    const held = this.held;
    if (!held || (button && held.button !== button)) return;
    clearTimeout(held.timer);
    held.button.classList.remove("held");
    this.held = null;
  }

  // --- The keyboard ------------------------------------------------------------------------------------------------
  onKeyDown(event) {
    // Tab is the browser's: it moves the focus through the page. Enter and Space on a button or a link press it.
    if (event.key === "Tab") return;
    const target = event.target;
    const onControl = target !== this.canvas && target instanceof Element && target.closest("button, a") !== null;
    if (onControl && CONTROL_KEYS.includes(event.key) && !event.altKey) return;
    this.lastKeyDownMs = performance.now();
    if (this.test) (this.keyDownTimes = this.keyDownTimes || []).push(this.lastKeyDownMs);
    if (!this.running) {
      // The start screen: any key but a lone modifier starts the program (the gesture that allows the sound).
      if (this.failed || location.protocol === "file:") return;
      if (["Shift", "Control", "Alt", "Meta", "AltGraph"].includes(event.key)) return;
      if (event.altKey && event.key === "Enter") {
        event.preventDefault();
        if (!event.repeat) this.toggleFullscreen();
        return;
      }
      // The browser's own shortcuts (Ctrl+T, Ctrl+R, Alt+Left) stay the browser's.
      if (event.ctrlKey || event.metaKey || event.altKey) return;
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

  // --- A run of the program ----------------------------------------------------------------------------------------
  async start() {
    if (this.running || this.starting || this.failed || location.protocol === "file:") return;
    this.starting = true;
    this.diagnostics = [];
    this.startScreen.hidden = true;
    this.canvas.tabIndex = 0;
    this.canvas.focus();
    const soundStarting = this.host.startSound("worm_audio.js");
    try {
      await this.loading;
    } catch (error) {
      // The start screen says so already (loadProgram).
      await soundStarting;
      this.host.stopSound();
      this.starting = false;
      this.startScreen.hidden = false;
      this.canvas.tabIndex = -1;
      return;
    }
    await soundStarting;
    this.applyMuted();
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
    this.releaseHeldKey();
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
    this.startScreen.hidden = false;
    this.canvas.tabIndex = -1;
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
