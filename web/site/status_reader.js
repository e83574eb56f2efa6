// The status line's message as text, for a screen reader: the top text row of the screen read back through the
// console's own glyphs, and put into the page's polite live region when it changes.
import { GLYPH_ROWS } from "./glyphs.js";

const WIDTH = 640;
const CELL_WIDTH = 8;
const CELL_HEIGHT = 16;
const COLUMNS = WIDTH / CELL_WIDTH;

export class StatusReader {
  // `element`: the live region.
  constructor(element) {
    this.element = element;
    this.text = "";
    this.shown = new Uint8Array(WIDTH * CELL_HEIGHT);
    this.view = null;
    this.viewOf = null;
    this.characterOf = new Map();
    // The printable characters only: a cell of anything else reads as a space.
    for (let code = 126; code >= 32; --code) {
      this.characterOf.set(StatusReader.patternKey(GLYPH_ROWS, code * CELL_HEIGHT), String.fromCharCode(code));
    }
  }

  static patternKey(rows, at) {
    let key = "";
    for (let row = 0; row < CELL_HEIGHT; ++row) key += String.fromCharCode(65 + (rows[at + row] >> 4), 65 + (rows[at + row] & 15));
    return key;
  }

  // The screen's colour numbers (`heap` from `address`, 640 a row): reads the status line when it has changed.
  update(heap, address) {
    if (this.viewOf !== heap || this.viewAddress !== address) {
      this.view = heap.subarray(address, address + WIDTH * CELL_HEIGHT);
      this.viewOf = heap;
      this.viewAddress = address;
    }
    const view = this.view;
    const shown = this.shown;
    let same = true;
    for (let i = 0; i < view.length; ++i) {
      if (view[i] !== shown[i]) { same = false; break; }
    }
    if (same) return;
    shown.set(view);
    const text = this.read(shown);
    if (text === this.text) return;
    this.text = text;
    this.element.textContent = text;
  }

  // The cells of the row, each by its pattern of pixels not in the background colour 0.
  read(pixels) {
    const rows = new Uint8Array(CELL_HEIGHT);
    let line = "";
    for (let column = 0; column < COLUMNS; ++column) {
      for (let row = 0; row < CELL_HEIGHT; ++row) {
        let bits = 0;
        const at = row * WIDTH + column * CELL_WIDTH;
        for (let x = 0; x < CELL_WIDTH; ++x) bits = (bits << 1) | (pixels[at + x] !== 0 ? 1 : 0);
        rows[row] = bits;
      }
      line += this.characterOf.get(StatusReader.patternKey(rows, 0)) || " ";
    }
    return line.replace(/\s+/g, " ").trim();
  }
}
