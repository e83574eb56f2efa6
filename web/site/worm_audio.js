// The sound output's audio worklet: plays the samples the program has rendered, in the order they came, and
// silence when it has none. Each emptied piece goes back to the page to be filled again, so the steady sound makes
// no new buffers. The page learns where the output stands from the audio clock: the worklet tells it the offset
// between the clock's frames and the samples played, at the start, after every gap and after a take-back.
//
// A take-back: the page says the samples from queue position `takeBackFrom` up to `takeBackTo` are idle silence
// that a sound follows, and sends it once the sound's first samples have come. When the worklet has played up to
// `takeBackFrom` and what it holds before `takeBackTo` is all silence, it drops that, so that the sound is heard from
// the next quantum instead of after the silence rendered ahead. Anything else (a sound or its tail still to play) is
// kept whole, and the answer says that nothing was taken back.
"use strict";

class WormTonePlayer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.pieces = [];
    this.offset = 0;      // into pieces[0]
    this.played = 0;      // samples taken from the queue, played or taken back
    this.started = false;
    this.ending = false;  // no more samples come: running dry is the end, not a gap
    this.underrunQuanta = 0;
    this.sounding = false;  // the last sample put out was not silence
    this.takenBack = null;  // samples dropped by the take-back not yet answered (0: refused)
    this.port.onmessage = (event) => {
      const data = event.data;
      if (data instanceof Float32Array) this.pieces.push(data);
      else if (data.ending) this.ending = true;
      else if (data.takeBackFrom !== undefined) this.takeBack(data.takeBackFrom, data.takeBackTo);
      else this.onRequest(data);
    };
  }

  takeBack(from, to) {
    this.takenBack = 0;
    if (this.played < from) return;
    // The whole pieces that end by `to` (the sound's first piece begins there); the first may be partly played.
    let end = this.played - this.offset;
    let count = 0;
    for (; count < this.pieces.length && end + this.pieces[count].length <= to; ++count) {
      const piece = this.pieces[count];
      for (let i = count === 0 ? this.offset : 0; i < piece.length; ++i) {
        if (piece[i] !== 0) return;
      }
      end += piece.length;
    }
    if (count === 0) return;
    for (const piece of this.pieces.splice(0, count)) this.port.postMessage(piece, [piece.buffer]);
    this.offset = 0;
    this.takenBack = end - this.played;
    this.played = end;
  }

  // Requests other than the sound's own (the tests' capture adds some).
  onRequest() {}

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
        this.offset = 0;
        this.port.postMessage(piece, [piece.buffer]);
      }
    }
    this.played += at;
    const wasStarted = this.started;
    if (at < out.length) {
      out.fill(0, at);
      // A gap: the output ran dry while sound was heard. Before the first samples the quiet is not a gap, nor after
      // the last; running dry in silence (the program busy before its music, as at its start) only makes the
      // silence longer, and the music that follows comes whole.
      if (this.started && !this.ending && this.sounding) this.underrunQuanta += 1;
    } else {
      this.started = true;
    }
    let sounding = false;
    for (let i = 0; i < at && !sounding; ++i) sounding = out[i] !== 0;
    this.sounding = sounding;
    if (this.started && (!wasStarted || at < out.length || this.takenBack !== null)) {
      // Frames of the audio clock after this quantum, less the samples played: the page's play position is the
      // clock's frame less this.
      const message = { frameOffset: currentFrame + out.length - this.played, underrunQuanta: this.underrunQuanta,
                        gap: at < out.length };
      if (this.takenBack !== null) message.takenBack = this.takenBack;
      this.takenBack = null;
      this.port.postMessage(message);
    }
    this.afterQuantum(out);
    return true;
  }

  // Called with each quantum's output (the tests' capture records it).
  afterQuantum() {}
}

registerProcessor("worm-tone-player", WormTonePlayer);
globalThis.WormTonePlayer = WormTonePlayer;
