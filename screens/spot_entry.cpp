// ReadSpot: a spot typed as a column letter and a row digit, each echoed, range-checked against
// the board and, when off the board, refused with a flashing hint until the next key is pressed.
#include "screens/spot_entry.h"

#include "game/state.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "screens/board.h"

namespace {

constexpr unsigned char kEsc = 27;

struct Field {
  int labelY;           // "Letter:" or "Number:" and the echo share this row
  const char* label;
  bool upCase;          // letters are accepted in either case, digits as typed
  unsigned char first;  // the first key on the board: "A" or "1"
  const char* hint;
};

constexpr Field kLetterField{120, "Letter:", true, 'A', "Enter a Letter A-"};
constexpr Field kNumberField{140, "Number:", false, '1', "Enter a Number 1-"};

// Reads one key of a field until it lies on the board; Esc ends the program.
unsigned char ReadFieldKey(const Field& field) {
  const GameState& s = State();
  const auto last = static_cast<unsigned char>(field.first + s.BoardSize - 1);
  for (;;) {
    SetFillStyle(SolidFill, s.BackgroundColor);
    Bar(400, field.labelY, 500, field.labelY + 10);
    SetColor(s.ForegroundColor);
    OutTextXY(400, field.labelY, field.label);

    unsigned char key = ReadKey();
    if (field.upCase) key = UpCase(key);
    OutTextXY(490, field.labelY, CharToText(key));
    Delay(250);

    if (key == kEsc) Halt(0);
    if (key >= field.first && key <= last) return key;

    // The key that ends the flash is not read here: the next ReadKey takes it as a new attempt.
    do {
      ErrorFlashOn();
      SetColor(s.ForegroundColor);
      OutTextXY(10, 465, field.hint);
      OutTextXY(150, 465, CharToText(last));
      SetColor(0);
      OutTextXY(415, 175, "<Out Of Range>");
      ErrorFlashOff();
    } while (!KeyPressed());
    SetFillStyle(SolidFill, s.BackgroundColor);
    Bar(10, 465, 200, 480);
  }
}

}  // namespace

void ReadSpot(std::uint8_t& letter, std::uint8_t& number) {
  const unsigned char letterKey = ReadFieldKey(kLetterField);
  const unsigned char digitKey = ReadFieldKey(kNumberField);
  letter = static_cast<std::uint8_t>(letterKey - 65);
  number = static_cast<std::uint8_t>(digitKey - 48);
}
