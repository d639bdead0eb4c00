/*
 * Shows the cell screen in the visible part of a Windows console. Open picks the output handle,
 * and the constructor saves the console's state before it clears the window. Changed draws at once
 * or leaves the change pending, and Flush draws what is pending. Draw always converts and writes
 * the whole screen. Restore puts the saved state back, also through the file-level pointer that
 * RestoreConsoleOnExit uses.
 */
#include "platform/windows/console_display.h"

#include <algorithm>

#include "platform/cell_screen.h"
#include "platform/host/cp437.h"

namespace kolv {
namespace {

// During bursts of output the screen is drawn at most this often.
constexpr ULONGLONG DrawInterval = 30;

ConsoleDisplay* opened;

// GetConsoleMode succeeds only on console handles, which tells a console from a file or pipe.
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

}  // namespace

ConsoleDisplay* ConsoleDisplay::Open() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  bool onStandardOutput = IsConsole(output);
  if (!onStandardOutput) {
    // Read access is needed as well as write: GetConsoleMode fails on a handle without it.
    output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (!IsConsole(output)) return nullptr;
  }
  opened = new ConsoleDisplay(output, onStandardOutput);
  return opened;
}

ConsoleDisplay::ConsoleDisplay(HANDLE output, bool onStandardOutput)
    : output_(output), input_(GetStdHandle(STD_INPUT_HANDLE)), onStandardOutput_(onStandardOutput) {
  GetConsoleScreenBufferInfo(output_, &saved_);
  GetConsoleCursorInfo(output_, &savedCursor_);
  GetConsoleMode(output_, &savedOutputMode_);
  // ConsoleKeys changes the input mode, not this class; a display built after it would save the
  // changed mode. When input is no console, inputSaved_ stays false and Restore leaves it alone.
  inputSaved_ = IsConsole(input_) && GetConsoleMode(input_, &savedInputMode_);
  // The window may be scrolled down its buffer: with its top at buffer row 200, screen row 3 is
  // written to row 203.
  origin_ = {saved_.srWindow.Left, saved_.srWindow.Top};
  // The visible window is cleared whole; the screen stands at its top-left.
  const SHORT width = static_cast<SHORT>(saved_.srWindow.Right - saved_.srWindow.Left + 1);
  for (SHORT row = saved_.srWindow.Top; row <= saved_.srWindow.Bottom; ++row) {
    DWORD written = 0;
    COORD at{saved_.srWindow.Left, row};
    FillConsoleOutputCharacterW(output_, L' ', static_cast<DWORD>(width), at, &written);
    FillConsoleOutputAttribute(output_, 0x0F, static_cast<DWORD>(width), at, &written);
  }
}

void ConsoleDisplay::Draw(const CellScreen& screen) {
  for (int row = 0; row < ScreenRows; ++row)
    for (int column = 0; column < ScreenColumns; ++column) {
      const Cell& cell = screen.Cells[row][column];
      CHAR_INFO& out = cells_[row * ScreenColumns + column];
      out.Char.UnicodeChar = static_cast<WCHAR>(Cp437CodePoint(cell.Char));
      out.Attributes = cell.Attr;  // the DOS attribute is the console's own
    }
  SMALL_RECT region{origin_.X, origin_.Y, static_cast<SHORT>(origin_.X + ScreenColumns - 1),
                    static_cast<SHORT>(origin_.Y + ScreenRows - 1)};
  WriteConsoleOutputW(output_, cells_, COORD{ScreenColumns, ScreenRows}, COORD{0, 0}, &region);

  CONSOLE_CURSOR_INFO cursor{};
  // The shape in scan lines of an eight-line cell, as a share of the cell.
  const int lines = screen.CursorEnd >= screen.CursorStart
                        ? screen.CursorEnd - screen.CursorStart + 1
                        : 2;
  cursor.dwSize = static_cast<DWORD>(std::clamp(lines * 100 / 8, 1, 100));
  cursor.bVisible = screen.CursorVisible ? TRUE : FALSE;
  SetConsoleCursorInfo(output_, &cursor);
  SetConsoleCursorPosition(output_, COORD{static_cast<SHORT>(origin_.X + screen.CursorColumn),
                                          static_cast<SHORT>(origin_.Y + screen.CursorRow)});
  pending_ = false;
  lastDraw_ = GetTickCount64();
}

void ConsoleDisplay::Changed(const CellScreen& screen) {
  pending_ = true;
  // No timer draws later: a change 10 ms after the last draw waits for another Changed or a Flush.
  if (GetTickCount64() - lastDraw_ >= DrawInterval) Draw(screen);
}

void ConsoleDisplay::Flush(const CellScreen& screen) {
  // A zero lastDraw_ means nothing has been drawn yet, so the first Flush draws even without a
  // change.
  if (pending_ || lastDraw_ == 0) Draw(screen);
}

void ConsoleDisplay::Beep() {
  DWORD written = 0;
  WriteConsoleW(output_, L"\a", 1, &written, nullptr);
}

void ConsoleDisplay::LeaveCursorAt(int row) {
  SetConsoleCursorPosition(output_, COORD{origin_.X, static_cast<SHORT>(origin_.Y + row)});
}

void ConsoleDisplay::Restore() {
  if (restored_) return;
  restored_ = true;
  SetConsoleMode(output_, savedOutputMode_);
  if (inputSaved_) SetConsoleMode(input_, savedInputMode_);
  SetConsoleTextAttribute(output_, saved_.wAttributes);
  CONSOLE_CURSOR_INFO shown = savedCursor_;
  // The cursor is shown even if it was hidden when saved.
  shown.bVisible = TRUE;
  SetConsoleCursorInfo(output_, &shown);
}

void RestoreConsoleOnExit() {
  if (opened != nullptr) opened->Restore();
}

}  // namespace kolv
