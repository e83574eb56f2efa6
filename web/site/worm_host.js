// The page's side of the web backend (the module's JavaScript library, platform/web/browser_library.js, calls it as
// Module.wormHost): the program's turns, the screen on the canvas, the keys, and the sound through an audio worklet.
// While the page is hidden the program is given no turns and the sound is suspended; shown again, both go on where
// they were.
"use strict";

const SCREEN_WIDTH = 640;
const SCREEN_HEIGHT = 480;
const SAMPLE_RATE_HZ = 48000;
// The rendered samples options.captureSound keeps.
const CAPTURE_SECONDS = 30;
// The longest piece of samples the program hands over (platform/web/web_sound.h: kPieceSamples).
const PIECE_SAMPLES = 256;
// What the program renders ahead of the output (platform/web/web_sound.h: kLeadSamples, 21 ms): a take-back is sent
// once this much of the sound that follows the silence has come, so that the output starts the sound with as much
// ahead of it as it always has.
const LEAD_SAMPLES = 1024;
// The most the page adds to the program's lead (platform/web/web_sound.h: kLeadSamples, 21 ms) after gaps.
const MOST_EXTRA_LEAD_SAMPLES = 1536;
// Emptied sample buffers kept for reuse.
const MOST_FREE_PIECES = 64;
// A worklet that has not begun to play this long after its start is taken as never beginning.
const WORKLET_START_LIMIT_MS = 500;
// An output that stopped running for this long while the page is shown is taken as gone.
const OUTPUT_STALL_LIMIT_MS = 1000;
// The turns of a run's first seconds kept in its figures (about 4 ms apart): the program's calibration second.
const START_TURNS_KEPT = 1024;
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
    this.underrunAtMs = [];        // when the page heard of each gap
    this.quietGapQuanta = 0;       // times the output ran dry, in silence as well
    this.keyReadings = 0;          // the program's key readings: one a pass of its main loop
    this.delayTurns = 0;           // busy counts begun, at the last key reading
    this.turnsInLastPass = 0;      // delay turns between the last two key readings: the calibration factor
    this.hiddenCount = 0;          // times the page was hidden
    this.firstClockReadingAtMs = null; // the program's first clock reading: its calibration second begins
    this.clockUnitsAtFirstReading = null; // the time of day it read, in timer units: where that second ends
    // The run's first turns, three numbers each: when the program gave the browser its turn, when it had been
    // resumed before that, and its clock readings so far. What the program had of its calibration second and how
    // many readings it made in each stretch (tools/measure/web_measure.py).
    this.startTurns = [];
    this.takeBacks = 0;            // sounds after idle silence, whose silence the page offered back
    this.takenBackSamples = 0;     // idle silence the worklet dropped for them
  }
}

class WormHost {
  // `canvas`: the 640x480 canvas. `options.captureSound`: keep the first CAPTURE_SECONDS of the samples rendered
  // (the tests' hook). A page opened with ?capture-sound also keeps what the sound node puts out
  // (worm_audio_capture.js, loaded only then).
  constructor(canvas, options = {}) {
    this.canvas = canvas;
    this.context2d = canvas.getContext("2d", { alpha: false });
    this.image = this.context2d.createImageData(SCREEN_WIDTH, SCREEN_HEIGHT);
    this.rgba = new Uint32Array(this.image.data.buffer);
    this.colourWords = PALETTE.map(([r, g, b]) => (255 << 24 | b << 16 | g << 8 | r) >>> 0);
    this.captureSound = Boolean(options.captureSound);
    this.captureAtNode = new URLSearchParams(location.search).has("capture-sound");
    this.figures = new RunFigures();
    this.keyNames = [];            // {name, atMs}: received, not yet taken by the program
    this.keysTaken = [];           // arrival times of keys the program has in its queue, oldest first
    this.keysRead = [];            // {atMs, changeCount}: read by the program, their frame not yet presented
    this.presentListeners = [];
    this.pendingWake = null;
    this.wakeTimer = null;
    this.wakeByTimer = () => { this.wakeTimer = null; this.resume(); };
    this.lastResumeMs = performance.now();
    this.channel = new MessageChannel();
    this.turnNumber = 0;
    // Only the message of the turn now waiting wakes it: one the key has overtaken is dropped, so that no second
    // chain of messages runs beside the program's own.
    this.channel.port1.onmessage = (event) => { if (event.data === this.turnNumber) this.resume(); };
    this.hidden = document.visibilityState === "hidden";
    this.hiddenSinceTurn = false;
    document.addEventListener("visibilitychange", () => this.visibilityChanged());
    this.heapU8 = null;
    this.pixels = null;
    this.clockReadingsView = null;
    this.presentedChange = -1;
    this.graphicsShown = false;
    this.running = false;
    this.sound = null;
    this.captured = this.captureSound ? new Int16Array(CAPTURE_SECONDS * SAMPLE_RATE_HZ) : null;
    this.queuedSamples = 0;
    this.soundStartMs = 0;
    this.extraLeadSamples = 0;     // rendered ahead beyond the program's lead, after gaps in the sound
    this.freePieces = [];          // emptied sample buffers (ArrayBuffers) back from the worklet, to be filled again
  }

  // --- The sound: started inside the user's gesture, as browsers require ---
  async startSound(workletUrl) {
    this.soundStartMs = performance.now();
    this.queuedSamples = 0;
    try {
      const context = new AudioContext({ sampleRate: SAMPLE_RATE_HZ, latencyHint: "interactive" });
      await context.audioWorklet.addModule(workletUrl);
      if (this.captureAtNode) await context.audioWorklet.addModule(new URL("worm_audio_capture.js", location.href).href);
      const processor = this.captureAtNode ? "worm-tone-capture" : "worm-tone-player";
      const node = new AudioWorkletNode(context, processor, { numberOfInputs: 0, outputChannelCount: [1] });
      // takeBack: the idle silence offered back, {from, to, sentAtFrame} (null once sent: the frame of the audio clock
      // then); while the worklet has not answered, the page counts on the output being at `to`, and from the sending
      // on, on playing on from there.
      const sound = { context, node, frameOffset: null, startedAtMs: 0, ending: false, capture: null, lastPlayed: 0,
                      lastPlayedAtMs: 0, takeBack: null };
      node.port.onmessage = (event) => this.soundMessage(sound, event.data);
      node.connect(context.destination);
      if (context.state !== "running" && !this.hidden) await context.resume();
      sound.startedAtMs = performance.now();
      this.sound = sound;
      if (this.hidden) context.suspend();
    } catch (error) {
      this.sound = null;
      this.writeDiagnostic("No sound: " + error.message + "; the program goes on without it.");
    }
  }

  soundMessage(sound, data) {
    if (data instanceof Float32Array) {
      if (this.freePieces.length < MOST_FREE_PIECES) this.freePieces.push(data.buffer);
    } else if (data.captured) {
      if (sound.capture) sound.capture(data);
    } else {
      sound.frameOffset = data.frameOffset;
      if (data.takenBack !== undefined) {
        sound.takeBack = null;
        this.figures.takenBackSamples += data.takenBack;
      }
      if (data.gap) this.figures.quietGapQuanta += 1;
      if (data.underrunQuanta > this.figures.underrunQuanta) {
        this.figures.underrunAtMs.push(performance.now());
        // A gap in the sound: this machine needs more rendered ahead (the program renders to a later position).
        this.extraLeadSamples = Math.min(MOST_EXTRA_LEAD_SAMPLES, this.extraLeadSamples + PIECE_SAMPLES);
      }
      this.figures.underrunQuanta = data.underrunQuanta;
    }
  }

  // Closes the sound; with ?capture-sound, what the node put out is kept first (nodeCapture, a promise).
  stopSound() {
    const sound = this.sound;
    this.sound = null;
    if (!sound) return;
    if (!this.captureAtNode) {
      sound.context.close();
      return;
    }
    this.nodeCapture = this.soundAtNode(sound).then((capture) => { sound.context.close(); return capture; });
  }

  // What the page reports as its sound output's latency, in milliseconds: the context's own and the lead.
  soundLatencyMs(leadSamples) {
    if (!this.sound) return null;
    const context = this.sound.context;
    return { baseMs: context.baseLatency * 1000, extraLeadMs: this.extraLeadSamples * 1000 / SAMPLE_RATE_HZ,
             outputMs: context.outputLatency === undefined ? null : context.outputLatency * 1000,
             leadMs: leadSamples * 1000 / SAMPLE_RATE_HZ };
  }

  // The samples the output has played: the audio clock's frame less the worklet's offset. Until the worklet has
  // begun (or without sound, or with a context that does not run) the page's clock keeps the music's time, so a
  // program waiting for its music never waits for an output that is not there. A context that stops running after
  // it has begun (the page hidden, the browser or the system taking the output away) holds the music where it was;
  // if it has not come back within a second while the page is shown, the page's clock takes the music on from there.
  playedSamples() {
    const sound = this.sound;
    const now = performance.now();
    if (sound && sound.frameOffset !== null) {
      // After gaps the page reports a later position, so that the program renders further ahead; at the end it
      // reports the true one, so that the program waits for the last sample.
      const extra = sound.ending ? 0 : this.extraLeadSamples;
      if (sound.context.state === "running") {
        const frame = Math.round(sound.context.currentTime * SAMPLE_RATE_HZ);
        let played = frame - sound.frameOffset;
        const takeBack = sound.takeBack;
        if (takeBack !== null) {
          played = Math.max(played, takeBack.to + (takeBack.sentAtFrame === null ? 0 : frame - takeBack.sentAtFrame));
        }
        sound.lastPlayed = Math.max(0, Math.min(played, this.queuedSamples));
        sound.lastPlayedAtMs = now;
        return sound.lastPlayed + extra;
      }
      const stalledMs = now - sound.lastPlayedAtMs;
      if (this.hidden || stalledMs < OUTPUT_STALL_LIMIT_MS) return sound.lastPlayed + extra;
      return sound.lastPlayed + Math.floor((stalledMs - OUTPUT_STALL_LIMIT_MS) * SAMPLE_RATE_HZ / 1000) + extra;
    }
    if (sound && sound.context.state === "running" && now - sound.startedAtMs < WORKLET_START_LIMIT_MS) return 0;
    return Math.floor((now - this.soundStartMs) * SAMPLE_RATE_HZ / 1000);
  }

  // `heap16[index ...]`: `count` samples, handed to the worklet in a buffer of its own (one it has emptied before,
  // where there is one).
  queueSamples(heap16, index, count) {
    if (this.captured !== null && this.queuedSamples < this.captured.length) {
      const room = Math.min(count, this.captured.length - this.queuedSamples);
      this.captured.set(heap16.subarray(index, index + room), this.queuedSamples);
    }
    this.queuedSamples += count;
    if (!this.sound) return;
    // Pieces are at most PIECE_SAMPLES long (shorter where one ends at a music tick): a piece goes in a whole
    // buffer of that size, sent as the view of its samples.
    let buffer = this.freePieces.pop();
    if (!buffer || buffer.byteLength < count * 4) buffer = new ArrayBuffer(Math.max(count, PIECE_SAMPLES) * 4);
    const floats = count * 4 === buffer.byteLength ? new Float32Array(buffer) : new Float32Array(buffer, 0, count);
    for (let i = 0; i < count; ++i) floats[i] = heap16[index + i] / 32768;
    this.sound.node.port.postMessage(floats, [buffer]);
    const takeBack = this.sound.takeBack;
    if (takeBack !== null && takeBack.sentAtFrame === null && this.queuedSamples >= takeBack.to + LEAD_SAMPLES) {
      this.sendTakeBack(this.sound);
    }
  }

  // The last `idleSamples` samples queued are idle silence and a sound follows (platform/web/web_sound.h). Once the
  // sound's first LEAD_SAMPLES have come (queueSamples), the worklet is asked to drop what it holds of the silence,
  // if that is all it holds before the sound. Until it answers, the page counts on the output being at the sound's
  // start, so that the program renders the sound at once, and from the asking on, on its playing on from there, so
  // that the program goes on rendering as the clock moves (the answer can take a frame of the page or more); the
  // answer's offset puts the play position right (back where it was when nothing was taken back).
  takeBackSilence(idleSamples) {
    const sound = this.sound;
    if (!sound || sound.frameOffset === null) return;
    this.figures.takeBacks += 1;
    sound.takeBack = { from: this.queuedSamples - idleSamples, to: this.queuedSamples, sentAtFrame: null };
  }

  sendTakeBack(sound) {
    const takeBack = sound.takeBack;
    takeBack.sentAtFrame = Math.round(sound.context.currentTime * SAMPLE_RATE_HZ);
    sound.node.port.postMessage({ takeBackFrom: takeBack.from, takeBackTo: takeBack.to });
  }

  soundEnding() {
    if (!this.sound) return;
    // No more comes to wait for: a take-back not yet asked for is asked for now.
    if (this.sound.takeBack !== null && this.sound.takeBack.sentAtFrame === null) this.sendTakeBack(this.sound);
    this.sound.ending = true;
    this.sound.node.port.postMessage({ ending: true });
  }

  // The first `seconds` of the samples rendered (with options.captureSound).
  capturedSound() {
    return this.captured.subarray(0, Math.min(this.queuedSamples, this.captured.length));
  }

  // What the sound node has put out so far (a page opened with ?capture-sound): {captured, firstFrame,
  // onsetFrames}, the frames on the audio clock.
  soundAtNode(sound = this.sound) {
    if (!sound || !this.captureAtNode) return Promise.resolve(null);
    return new Promise((resolve) => {
      sound.capture = resolve;
      sound.node.port.postMessage({ send: true });
    });
  }

  // The page's time (performance.now()) at which the audio frame `frame` reaches the output.
  frameOutputMs(frame) {
    const stamp = this.sound.context.getOutputTimestamp();
    return stamp.performanceTime + (frame / SAMPLE_RATE_HZ - stamp.contextTime) * 1000;
  }

  // --- The page hidden and shown ---
  visibilityChanged() {
    const hidden = document.visibilityState === "hidden";
    if (hidden === this.hidden) return;
    this.hidden = hidden;
    const context = this.sound ? this.sound.context : null;
    if (hidden) {
      this.hiddenSinceTurn = true;
      this.figures.hiddenCount += 1;
      if (this.wakeTimer !== null) { clearTimeout(this.wakeTimer); this.wakeTimer = null; }
      if (context && context.state === "running") context.suspend();
      return;
    }
    if (context && context.state === "suspended") {
      // The program goes on even where the sound does not come back (playedSamples then keeps its time).
      context.resume().catch(() => {}).then(() => this.resume());
    } else {
      this.resume();
    }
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
    const startTurns = this.figures.startTurns;
    if (startTurns.length < 3 * START_TURNS_KEPT) startTurns.push(now, this.lastResumeMs, this.clockReadings());
    this.figures.turns += 1;
    this.turnNumber += 1;
    this.pendingWake = wakeUp;
    // Hidden, the program waits for the page to be shown (visibilityChanged): no message, no timer.
    if (this.hidden) return;
    const delayMs = wakeAtMs - now;
    if (delayMs <= 0 || this.keyNames.length > 0) {
      this.channel.port2.postMessage(this.turnNumber);
    } else {
      this.wakeTimer = setTimeout(this.wakeByTimer, delayMs);
    }
  }

  resume() {
    const wakeUp = this.pendingWake;
    if (!wakeUp || this.hidden) return;
    this.pendingWake = null;
    if (this.wakeTimer !== null) { clearTimeout(this.wakeTimer); this.wakeTimer = null; }
    this.lastResumeMs = performance.now();
    const wasHidden = this.hiddenSinceTurn;
    this.hiddenSinceTurn = false;
    wakeUp(wasHidden ? 1 : 0);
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
    // The module's memory does not grow (no ALLOW_MEMORY_GROWTH), so one view serves every frame.
    this.pixels = heapU8.subarray(pixelsAddress, pixelsAddress + SCREEN_WIDTH * SCREEN_HEIGHT);
    this.heapU32 = heapU32;
    this.changeCountIndex = changeCountIndex;
    this.presentedChange = -1;
  }

  // The program's clock readings: a 64-bit count in the module's memory.
  attachClockReadings(heapU32, clockReadingsIndex) {
    this.clockReadingsView = { heapU32, index: clockReadingsIndex };
  }

  clockReadings() {
    const view = this.clockReadingsView;
    return view ? view.heapU32[view.index] + view.heapU32[view.index + 1] * 4294967296 : 0;
  }

  firstClockReading(clockUnits) {
    this.figures.firstClockReadingAtMs = performance.now();
    this.figures.clockUnitsAtFirstReading = clockUnits;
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
    const pixels = this.pixels;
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
    if (this.presentListeners.length > 0) {
      for (const listener of this.presentListeners.slice()) listener(now, frameMs);
    }
  }

  writeDiagnostic(line) {
    console.error(line);
    if (this.onDiagnostic) this.onDiagnostic(line);
  }

  runEnded() {
    this.endedAtMs = performance.now();
    this.heapU8 = null;
    this.pixels = null;
    this.clockReadingsView = null;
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
