// GotoXY and ReadLn: one edited line read key by key and echoed in 8 × 16 character cells at the
// text cursor, as the display's character service draws them in graphics mode.
#include "platform/line_input.h"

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

void CursorBack() {
  auto& cursor = platform::LineInput();
  if (cursor.column > 1) {
    --cursor.column;
  } else if (cursor.row > 1) {
    cursor.column = kColumns;
    --cursor.row;
  }
}

void Append(std::string& line, unsigned char ch) {
  if (line.size() >= kMaxLine) return;
  line.push_back(static_cast<char>(ch));
  DrawAtCursor(ch);
  CursorForward();
}

void RemoveLast(std::string& line) {
  if (line.empty()) return;
  line.pop_back();
  CursorBack();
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
  std::string line;
  for (;;) {
    const unsigned char ch = ReadKey();
    if (ch == 0) {
      ReadKey();  // the scan code of a function or cursor key: ignored with it
    } else if (ch == kEnter) {
      break;
    } else if (ch == kBackspace || ch == kCtrlS) {
      RemoveLast(line);
    } else if (ch == kEsc || ch == kCtrlA) {
      while (!line.empty()) RemoveLast(line);
    } else if (ch == kCtrlD) {
      if (line.size() < state.previousLine.size()) {
        Append(line, static_cast<unsigned char>(state.previousLine[line.size()]));
      }
    } else if (ch == kCtrlF) {
      while (line.size() < state.previousLine.size() && line.size() < kMaxLine) {
        Append(line, static_cast<unsigned char>(state.previousLine[line.size()]));
      }
    } else if (ch >= 32) {
      Append(line, ch);
    }
  }
  state.column = 1;
  if (state.row < kRows) ++state.row;
  state.previousLine = line;
  text = line.substr(0, maxLength);
}
