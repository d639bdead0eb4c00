#pragma once
// The cell screen on a Windows console: cells written as they are, glyph and
// DOS attribute, with WriteConsoleOutputW (no escape sequences, which an
// older console shows as text), into a console screen buffer of the
// program's own, so that the console's own buffer (the shell's lines and
// scrollback) shows again as it was once the program ends, with the closing
// lines below. A window smaller than the screen shows the view a terminal
// shows (screen_view.h). What the program changes in the console (its
// modes, the active buffer) is put back on every exit, and keys typed and
// not read are dropped.

#include <windows.h>

#include <string>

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
  bool WriteClosingLines(const std::string& lines) override;
  bool ShowsStandardOutput() const override { return onStandardOutput_; }

  // The buffer the screen is drawn into: the program's own, or the
  // console's where one of its own could not be had.
  HANDLE ScreenBuffer() const { return draw_; }

  // The console's window as it is now shows the work window's inside whole.
  bool ShowsWorkWindow() const;

 private:
  ConsoleDisplay(HANDLE output, bool onStandardOutput);
  void Draw(const CellScreen& screen);

  HANDLE output_;                       // standard output's console, or CONOUT$
  HANDLE original_ = nullptr;           // the buffer shown when the program started
  HANDLE draw_;                         // where the screen is drawn
  CHAR_INFO cells_[ScreenRows * ScreenColumns];
  HANDLE input_;
  bool onStandardOutput_;
  COORD origin_;                        // where the view's top-left cell stands
  int viewTop_ = 0;                     // the screen row at the view's top
  int viewRows_ = ScreenRows;
  CONSOLE_SCREEN_BUFFER_INFO saved_;
  CONSOLE_CURSOR_INFO savedCursor_;
  DWORD savedOutputMode_ = 0;
  DWORD savedInputMode_ = 0;
  bool inputSaved_ = false;
  bool restored_ = false;
  bool pending_ = false;
  ULONGLONG lastDraw_ = 0;
};

// Why the console the screen would be drawn on cannot show it (the same
// line as on a terminal: "kolv: this terminal is too small for the screen
// (60x10; it needs 69x14)"); empty when it can, or when there is no console.
std::string ConsoleRefusal();

// Puts back the console of the display opened, if any, when the process
// ends in a way that runs no exit of the program (a fault, the console
// closed). Safe to call more than once.
void RestoreConsoleOnExit();

}  // namespace kolv
