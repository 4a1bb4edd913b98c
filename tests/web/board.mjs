// The board of a game against the computer as the browser tests see it: which lines are drawn,
// read from the page's frame; which boxes a line would close; the line a careful player takes;
// and an order of one turn's lines that gives the same boxes to the same player.
// A line runs from spot (letter, number) one unit right (horizontal) or down.
const offsetOf = (size) => (size === 5 ? 2 : size === 7 ? 1 : 0);
const keyOf = (l) => `${l.horizontal ? 'h' : 'v'}${l.letter},${l.number}`;

export class Board {
  constructor(size) {
    this.size = size;
    this.drawn = new Set();
  }
  allLines() {
    const lines = [];
    for (let n = 1; n <= this.size; ++n) for (let l = 0; l + 1 < this.size; ++l) lines.push({ horizontal: true, letter: l, number: n });
    for (let l = 0; l < this.size; ++l) for (let n = 1; n < this.size; ++n) lines.push({ horizontal: false, letter: l, number: n });
    return lines;
  }
  isDrawn(line) { return this.drawn.has(keyOf(line)); }
  draw(line) { this.drawn.add(keyOf(line)); }
  sides(l, n) {
    return this.isDrawn({ horizontal: true, letter: l, number: n }) + this.isDrawn({ horizontal: true, letter: l, number: n + 1 }) +
      this.isDrawn({ horizontal: false, letter: l, number: n }) + this.isDrawn({ horizontal: false, letter: l + 1, number: n });
  }
  boxesBesideWith(line, sides) {
    let count = 0;
    const box = (l, n) => { if (l >= 0 && l + 1 < this.size && n >= 1 && n < this.size && this.sides(l, n) === sides) ++count; };
    if (line.horizontal) { box(line.letter, line.number - 1); box(line.letter, line.number); }
    else { box(line.letter - 1, line.number); box(line.letter, line.number); }
    return count;
  }
  closes(line) { return this.isDrawn(line) ? 0 : this.boxesBesideWith(line, 3); }
  gives(line) { return this.boxesBesideWith(line, 2) > 0; }
  // One that closes a box, else one that gives none, else the first left.
  choose() {
    let safe = null, any = null;
    for (const line of this.allLines()) {
      if (this.isDrawn(line)) continue;
      if (this.closes(line) > 0) return line;
      if (!safe && !this.gives(line)) safe = line;
      if (!any) any = line;
    }
    return safe || any;
  }
  clone() {
    const copy = new Board(this.size);
    copy.drawn = new Set(this.drawn);
    return copy;
  }
  // The lines drawn in an RGB frame (640 x 480, 3 bytes a pixel): a line's midpoint is off the
  // background colour, which the top-left pixel shows.
  static read(rgb, size) {
    const board = new Board(size);
    const offset = offsetOf(size);
    const at = (x, y) => (y * 640 + x) * 3;
    for (const line of board.allLines()) {
      const x = 40 * (offset + line.letter + 1) + (line.horizontal ? 20 : 0);
      const y = 40 * (offset + line.number + 1) + (line.horizontal ? 0 : 20);
      const i = at(x, y);
      if (rgb[i] !== rgb[0] || rgb[i + 1] !== rgb[1] || rgb[i + 2] !== rgb[2]) board.draw(line);
    }
    return board;
  }
}

// The two spots as typed: "B3C3".
export function keysOf(line) {
  const spot = (l, n) => String.fromCharCode(65 + l) + n;
  return spot(line.letter, line.number) + (line.horizontal ? spot(line.letter + 1, line.number) : spot(line.letter, line.number + 1));
}

// The game-over panel: pattern 9 in blue on the black screen.
export function gameOver(rgb) {
  if (rgb[0] !== 0 || rgb[1] !== 0 || rgb[2] !== 0) return false;
  let blue = 0, all = 0;
  for (let y = 141; y <= 309; ++y) {
    for (let x = 161; x <= 479; ++x, ++all) {
      const i = (y * 640 + x) * 3;
      if (rgb[i] === 0 && rgb[i + 1] === 0 && rgb[i + 2] === 0xAA) ++blue;
    }
  }
  return blue * 10 >= all * 3;
}

// Lines in an order one player's turn could have drawn them: every line that closes a box first,
// the one that closes none (if any) last; null if no such order exists.
export function turnOrder(known, lines, gameEnds) {
  const board = known.clone();
  const left = [...lines];
  const order = [];
  let lastClosed = false;
  while (left.length > 0) {
    let next = left.findIndex((line) => board.closes(line) > 0);
    lastClosed = next >= 0;
    if (!lastClosed && (left.length !== 1 || gameEnds)) return null;
    if (!lastClosed) next = 0;
    board.draw(left[next]);
    order.push(left[next]);
    left.splice(next, 1);
  }
  if (order.length > 0 && lastClosed && !gameEnds) return null;  // the turn would go on
  return order;
}
