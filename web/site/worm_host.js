// The page's side of the web backend (platform/web/browser.cpp calls it as Module.wormHost): the program's turns,
// the screen on the canvas, the keys, and the sound through an audio worklet.
"use strict";

const SCREEN_WIDTH = 640;
const SCREEN_HEIGHT = 480;
const SAMPLE_RATE_HZ = 48000;
// The display's 16 colours, as the desktop shows them (platform/palette.h).
const PALETTE = [
  [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170], [170, 85, 0], [170, 170, 170],
  [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255], [255, 85, 85], [255, 85, 255], [255, 255, 85],
  [255, 255, 255],
];

// Figures of a run for the measurements (docs/performance.md) and the tests.
class RunFigures {
  constructor() {
    this.longestRunMs = 0;         // the longest the program kept the browser waiting
    this.turns = 0;
    this.keyToFrameMs = [];        // from a key event to the first frame presented after the program read it
    this.underrunQuanta = 0;       // render quanta the sound output had nothing for
    this.keyReadings = 0;          // the program's key readings: one a pass of its main loop
    this.delayTurns = 0;           // busy counts begun, at the last key reading
    this.turnsInLastPass = 0;      // delay turns between the last two key readings: the calibration factor
  }
}

class WormHost {
  // `canvas`: the 640x480 canvas. `options.captureSound`: keep every sample rendered (the tests' hook).
  constructor(canvas, options = {}) {
    this.canvas = canvas;
    this.context2d = canvas.getContext("2d", { alpha: false });
    this.image = this.context2d.createImageData(SCREEN_WIDTH, SCREEN_HEIGHT);
    this.rgba = new Uint32Array(this.image.data.buffer);
    this.colourWords = PALETTE.map(([r, g, b]) => (255 << 24 | b << 16 | g << 8 | r) >>> 0);
    this.captureSound = Boolean(options.captureSound);
    this.figures = new RunFigures();
    this.keyNames = [];            // {name, atMs}: received, not yet taken by the program
    this.keysTaken = [];           // arrival times of keys the program has in its queue, oldest first
    this.keysRead = [];            // {atMs, changeCount}: read by the program, their frame not yet presented
    this.presentListeners = [];
    this.pendingWake = null;
    this.wakeTimer = null;
    this.lastResumeMs = performance.now();
    this.channel = new MessageChannel();
    this.turnNumber = 0;
    // Only the message of the turn now waiting wakes it: one the key has overtaken is dropped, so that no second
    // chain of messages runs beside the program's own.
    this.channel.port1.onmessage = (event) => { if (event.data === this.turnNumber) this.resume(); };
    this.heapU8 = null;
    this.presentedChange = -1;
    this.graphicsShown = false;
    this.running = false;
    this.sound = null;
    this.captured = [];
    this.queuedSamples = 0;
    this.soundStartMs = 0;
  }

  // --- The sound: started inside the user's gesture, as browsers require ---
  async startSound(workletUrl) {
    this.soundStartMs = performance.now();
    try {
      const context = new AudioContext({ sampleRate: SAMPLE_RATE_HZ, latencyHint: "interactive" });
      await context.audioWorklet.addModule(workletUrl);
      const node = new AudioWorkletNode(context, "worm-tone-player", { outputChannelCount: [1] });
      node.port.onmessage = (event) => { this.figures.underrunQuanta = event.data.underrunQuanta; };
      node.connect(context.destination);
      if (context.state !== "running") await context.resume();
      this.sound = { context, node, startTime: context.currentTime };
    } catch (error) {
      this.sound = null;
      this.writeDiagnostic("No sound: " + error.message + "; the program goes on without it.");
    }
  }

  stopSound() {
    if (this.sound) this.sound.context.close();
    this.sound = null;
  }

  // What the page reports as its sound output's latency, in milliseconds: the context's own and the lead.
  soundLatencyMs(leadSamples) {
    if (!this.sound) return null;
    const context = this.sound.context;
    return { baseMs: context.baseLatency * 1000, outputMs: (context.outputLatency || 0) * 1000,
             leadMs: leadSamples * 1000 / SAMPLE_RATE_HZ };
  }

  playedSamples() {
    if (this.sound && this.sound.context.state === "running") {
      return Math.floor((this.sound.context.currentTime - this.sound.startTime) * SAMPLE_RATE_HZ);
    }
    // Without sound the page's clock keeps the music's time.
    return Math.floor((performance.now() - this.soundStartMs) * SAMPLE_RATE_HZ / 1000);
  }

  queueSamples(samples) {
    const floats = new Float32Array(samples.length);
    for (let i = 0; i < samples.length; ++i) floats[i] = samples[i] / 32768;
    if (this.sound) this.sound.node.port.postMessage(floats, [floats.buffer]);
    if (this.captureSound) this.captured.push(Int16Array.from(samples));
    this.queuedSamples += samples.length;
  }

  capturedSound() {
    const all = new Int16Array(this.queuedSamples);
    let at = 0;
    for (const piece of this.captured) { all.set(piece, at); at += piece.length; }
    return all;
  }

  // --- The program's turns ---
  runStarting() {
    this.figures = new RunFigures();
    this.keysTaken = [];
    this.keysRead = [];
    this.lastResumeMs = performance.now();
  }

  takeTurn(wakeAtMs, wakeUp) {
    const now = performance.now();
    this.figures.longestRunMs = Math.max(this.figures.longestRunMs, now - this.lastResumeMs);
    this.figures.turns += 1;
    this.turnNumber += 1;
    this.pendingWake = wakeUp;
    const delayMs = wakeAtMs - now;
    if (delayMs <= 0 || this.keyNames.length > 0) {
      this.channel.port2.postMessage(this.turnNumber);
    } else {
      this.wakeTimer = setTimeout(() => { this.wakeTimer = null; this.resume(); }, delayMs);
    }
  }

  resume() {
    const wakeUp = this.pendingWake;
    if (!wakeUp) return;
    this.pendingWake = null;
    if (this.wakeTimer !== null) { clearTimeout(this.wakeTimer); this.wakeTimer = null; }
    this.lastResumeMs = performance.now();
    wakeUp();
  }

  // --- Keys: by their key-table names, from the keyboard and the on-screen keys ---
  pushKeyName(name, atMs = performance.now()) {
    this.keyNames.push({ name, atMs });
    // The program goes on at once, inside this event's task: after an input event the browser holds other tasks
    // (the turn's message among them) back until it has drawn a frame, which would make the key wait for two.
    this.resume();
  }

  takeKeyName() {
    const key = this.keyNames.shift();
    if (!key) return "";
    this.keysTaken.push(key.atMs);
    return key.name;
  }

  keyRead(found, changeCount, delayTurns) {
    const figures = this.figures;
    figures.keyReadings += 1;
    figures.turnsInLastPass = delayTurns - figures.delayTurns;
    figures.delayTurns = delayTurns;
    if (!found) return;
    const atMs = this.keysTaken.shift();
    if (atMs !== undefined) this.keysRead.push({ atMs, changeCount });
  }

  // --- The screen ---
  attachScreen(heapU8, pixelsAddress, heapU32, changeCountIndex) {
    this.heapU8 = heapU8;
    this.pixelsAddress = pixelsAddress;
    this.heapU32 = heapU32;
    this.changeCountIndex = changeCountIndex;
    this.presentedChange = -1;
  }

  showGraphics(shown) {
    this.graphicsShown = shown;
    this.presentedChange = -1;
  }

  // Called at each display refresh: presents the screen when it has changed since the last frame.
  present(frameMs) {
    if (!this.heapU8) return;
    const change = this.heapU32[this.changeCountIndex];
    if (change === this.presentedChange) return;
    this.presentedChange = change;
    const pixels = this.heapU8.subarray(this.pixelsAddress, this.pixelsAddress + SCREEN_WIDTH * SCREEN_HEIGHT);
    const words = this.colourWords;
    const rgba = this.rgba;
    if (this.graphicsShown) {
      for (let i = 0; i < rgba.length; ++i) rgba[i] = words[pixels[i] & 15];
    } else {
      rgba.fill(words[0]);
    }
    this.context2d.putImageData(this.image, 0, 0);
    const now = performance.now();
    this.presentedAtMs = now;
    while (this.keysRead.length > 0 && this.keysRead[0].changeCount < change) {
      this.figures.keyToFrameMs.push(now - this.keysRead.shift().atMs);
    }
    for (const listener of this.presentListeners.slice()) listener(now, frameMs);
  }

  writeDiagnostic(line) {
    console.error(line);
    if (this.onDiagnostic) this.onDiagnostic(line);
  }

  runEnded() {
    this.endedAtMs = performance.now();
    this.heapU8 = null;
  }
}

// The canvas's pixels as colour numbers (255 for a colour outside the palette): what the tests compare.
function canvasColourNumbers(canvas, x = 0, y = 0, width = SCREEN_WIDTH, height = SCREEN_HEIGHT) {
  const data = canvas.getContext("2d").getImageData(x, y, width, height).data;
  const numbers = new Uint8Array(width * height);
  const byColour = new Map(PALETTE.map(([r, g, b], index) => [r << 16 | g << 8 | b, index]));
  for (let i = 0; i < numbers.length; ++i) {
    const index = byColour.get(data[4 * i] << 16 | data[4 * i + 1] << 8 | data[4 * i + 2]);
    numbers[i] = index === undefined ? 255 : index;
  }
  return numbers;
}

export { WormHost, RunFigures, canvasColourNumbers };
