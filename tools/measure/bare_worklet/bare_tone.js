// A 1 kHz square wave for 50 ms from the quantum after each message; posts the frame of its first sample.
"use strict";
class BareTone extends AudioWorkletProcessor {
  constructor() {
    super();
    this.left = 0;
    this.phase = 0;
    this.port.onmessage = () => {
      this.left = 2400;
      this.port.postMessage(currentFrame);
    };
  }
  process(inputs, outputs) {
    const out = outputs[0][0];
    for (let i = 0; i < out.length; ++i) {
      out[i] = this.left > 0 ? ((this.phase++ % 48) < 24 ? 0.2 : -0.2) : 0;
      if (this.left > 0) this.left -= 1;
    }
    return true;
  }
}
registerProcessor("bare-tone", BareTone);
