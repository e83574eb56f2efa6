// The sound output's audio worklet: plays the samples the program has rendered, in the order they came, and
// silence when it has none. It keeps no more than a quarter second queued, so a page that was held up does not
// fall behind for good.
"use strict";

const MOST_QUEUED_SAMPLES = 12000;

class WormTonePlayer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.pieces = [];
    this.offset = 0;      // into pieces[0]
    this.queued = 0;
    this.underrunQuanta = 0;
    this.port.onmessage = (event) => {
      this.pieces.push(event.data);
      this.queued += event.data.length;
      while (this.queued - this.offset > MOST_QUEUED_SAMPLES && this.pieces.length > 1) {
        this.queued -= this.pieces[0].length;
        this.pieces.shift();
        this.offset = 0;
      }
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let at = 0;
    while (at < out.length && this.pieces.length > 0) {
      const piece = this.pieces[0];
      const count = Math.min(out.length - at, piece.length - this.offset);
      out.set(piece.subarray(this.offset, this.offset + count), at);
      at += count;
      this.offset += count;
      if (this.offset === piece.length) {
        this.pieces.shift();
        this.queued -= piece.length;
        this.offset = 0;
      }
    }
    if (at < out.length) {
      out.fill(0, at);
      // Only once sound has come: before the first samples the quiet is not a gap.
      if (this.started) {
        this.underrunQuanta += 1;
        this.port.postMessage({ underrunQuanta: this.underrunQuanta });
      }
    } else {
      this.started = true;
    }
    return true;
  }
}

registerProcessor("worm-tone-player", WormTonePlayer);
