// GotoXY and ReadLn: one edited line read key by key and echoed in 8 × 16 character cells at the
// text cursor, as the display's character service draws them in graphics mode.
#include "platform/line_input.h"

#include <vector>

#include "platform/backend.h"
#include "platform/crt.h"
#include "platform/fonts/fonts.h"
#include "platform/framebuffer.h"

namespace platform {

LineInputState& LineInput() {
  static LineInputState state;
  return state;
}

}  // namespace platform

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr std::size_t kMaxLine = 126;
constexpr int kEchoColor = 7;  // the text colour the screen has at start-up

enum : unsigned char {
  kCtrlA = 1, kCtrlD = 4, kCtrlF = 6, kBackspace = 8, kEnter = 13, kCtrlS = 19, kEsc = 27,
};

struct Cell {
  int column;
  int row;
};

// The line being typed and the cell each of its characters was drawn in. Past column 80 of the
// last row the cursor goes to column 1 of that same row, so a character's cell cannot be worked
// out by stepping back from the cursor: it is remembered.
struct EditedLine {
  std::string text;
  std::vector<Cell> cells;
};

void DrawAtCursor(unsigned char ch) {
  const auto& cursor = platform::LineInput();
  platform::fonts::DrawCell8x16(platform::Screen(), 8 * (cursor.column - 1), 16 * (cursor.row - 1), ch,
                                kEchoColor, 0);
}

void CursorForward() {
  auto& cursor = platform::LineInput();
  if (++cursor.column > kColumns) {
    cursor.column = 1;
    if (cursor.row < kRows) ++cursor.row;
  }
}

void Append(EditedLine& line, unsigned char ch) {
  if (line.text.size() >= kMaxLine) return;
  const auto& cursor = platform::LineInput();
  line.text.push_back(static_cast<char>(ch));
  line.cells.push_back(Cell{cursor.column, cursor.row});
  DrawAtCursor(ch);
  CursorForward();
}

void RemoveLast(EditedLine& line) {
  if (line.text.empty()) return;
  auto& cursor = platform::LineInput();
  cursor.column = line.cells.back().column;
  cursor.row = line.cells.back().row;
  line.text.pop_back();
  line.cells.pop_back();
  DrawAtCursor(' ');
}

}  // namespace

void GotoXY(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  platform::LineInput().column = column;
  platform::LineInput().row = row;
}

void ReadLn(std::string& text, std::size_t maxLength) {
  auto& state = platform::LineInput();
  EditedLine line;
  platform::CurrentBackend().ReadingLine(true);
  for (;;) {
    const unsigned char ch = ReadKey();
    if (ch == 0) {
      ReadKey();  // the scan code of a function or cursor key: ignored with it
    } else if (ch == kEnter) {
      break;
    } else if (ch == kBackspace || ch == kCtrlS) {
      RemoveLast(line);
    } else if (ch == kEsc || ch == kCtrlA) {
      while (!line.text.empty()) RemoveLast(line);
    } else if (ch == kCtrlD) {
      if (line.text.size() < state.previousLine.size()) {
        Append(line, static_cast<unsigned char>(state.previousLine[line.text.size()]));
      }
    } else if (ch == kCtrlF) {
      while (line.text.size() < state.previousLine.size() && line.text.size() < kMaxLine) {
        Append(line, static_cast<unsigned char>(state.previousLine[line.text.size()]));
      }
    } else if (ch >= 32) {
      Append(line, ch);
    }
  }
  platform::CurrentBackend().ReadingLine(false);
  state.column = 1;
  if (state.row < kRows) ++state.row;
  state.previousLine = line.text;
  text = line.text.substr(0, maxLength);
}
