#pragma once
// The cell screen on a Windows console: cells written as they are, glyph and
// DOS attribute, with WriteConsoleOutputW (no escape sequences, which an
// older console shows as text). What the program changes in the console
// (its modes, the cursor, the text colours) is put back on every exit.

#include <windows.h>

#include "platform/backends.h"
#include "platform/cell_screen.h"

namespace kolv {

class ConsoleDisplay : public Display {
 public:
  // Standard output when it is a console, else the process's console
  // (CONOUT$); nullptr when there is none.
  static ConsoleDisplay* Open();

  void Changed(const CellScreen& screen) override;
  void Flush(const CellScreen& screen) override;
  void Beep() override;
  void LeaveCursorAt(int row) override;
  void Restore() override;
  bool ShowsStandardOutput() const override { return onStandardOutput_; }

 private:
  ConsoleDisplay(HANDLE output, bool onStandardOutput);
  void Draw(const CellScreen& screen);

  HANDLE output_;
  CHAR_INFO cells_[ScreenRows * ScreenColumns];
  HANDLE input_;
  bool onStandardOutput_;
  COORD origin_;                        // where the screen's top-left cell stands
  CONSOLE_SCREEN_BUFFER_INFO saved_;
  CONSOLE_CURSOR_INFO savedCursor_;
  DWORD savedOutputMode_ = 0;
  DWORD savedInputMode_ = 0;
  bool inputSaved_ = false;
  bool restored_ = false;
  bool pending_ = false;
  ULONGLONG lastDraw_ = 0;
};

// Puts back the console of the display opened, if any, when the process
// ends in a way that runs no exit of the program (a fault, the console
// closed). Safe to call more than once.
void RestoreConsoleOnExit();

}  // namespace kolv
