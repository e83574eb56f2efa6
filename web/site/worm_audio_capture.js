// The tests' and the measurements' hook on the sound output (loaded only when a page is opened with
// ?capture-sound): the player of worm_audio.js that also keeps what it puts out, from its first quantum, up to a
// limit, and the audio frame of every sound that begins after a quiet quantum (a key's sound, for its latency).
"use strict";

const MOST_CAPTURED_SAMPLES = 48000 * 120;

class WormToneCapture extends globalThis.WormTonePlayer {
  constructor() {
    super();
    this.captured = new Int16Array(MOST_CAPTURED_SAMPLES);
    this.capturedCount = 0;
    this.firstFrame = -1;
    this.onsetFrames = [];
    this.quiet = true;
  }

  onRequest(data) {
    if (data.send) {
      const samples = this.captured.slice(0, this.capturedCount);
      this.port.postMessage({ captured: samples, firstFrame: this.firstFrame, onsetFrames: this.onsetFrames.slice() },
                            [samples.buffer]);
    }
  }

  afterQuantum(out) {
    if (this.firstFrame < 0) this.firstFrame = currentFrame;
    let sounding = -1;
    for (let i = 0; i < out.length; ++i) {
      const sample = Math.max(-32768, Math.min(32767, Math.round(out[i] * 32768)));
      if (this.capturedCount < this.captured.length) this.captured[this.capturedCount++] = sample;
      if (sounding < 0 && sample !== 0) sounding = i;
    }
    if (sounding >= 0 && this.quiet) this.onsetFrames.push(currentFrame + sounding);
    this.quiet = sounding < 0;
  }
}

registerProcessor("worm-tone-capture", WormToneCapture);
