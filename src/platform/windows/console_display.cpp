#include "platform/windows/console_display.h"

#include <algorithm>
#include <cstdint>

#include "platform/cell_screen.h"
#include "platform/host/cp437.h"

namespace kolv {
namespace {

// During bursts of output the screen is drawn at most this often.
constexpr ULONGLONG DrawInterval = 30;

ConsoleDisplay* opened;

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

}  // namespace

ConsoleDisplay* ConsoleDisplay::Open() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  bool onStandardOutput = IsConsole(output);
  if (!onStandardOutput) {
    output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (!IsConsole(output)) return nullptr;
  }
  opened = new ConsoleDisplay(output, onStandardOutput);
  return opened;
}

ConsoleDisplay::ConsoleDisplay(HANDLE output, bool onStandardOutput)
    : output_(output), draw_(output), input_(GetStdHandle(STD_INPUT_HANDLE)),
      onStandardOutput_(onStandardOutput) {
  GetConsoleScreenBufferInfo(output_, &saved_);
  GetConsoleCursorInfo(output_, &savedCursor_);
  GetConsoleMode(output_, &savedOutputMode_);
  inputSaved_ = IsConsole(input_) && GetConsoleMode(input_, &savedInputMode_);
  origin_ = {saved_.srWindow.Left, saved_.srWindow.Top};
  // The console's buffer itself, for putting it back: a standard handle may
  // stand for whichever buffer is shown.
  original_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (original_ == INVALID_HANDLE_VALUE) original_ = nullptr;
  // A buffer of the program's own, at least the screen's size, shown in
  // place of the console's.
  HANDLE own = original_ == nullptr ? nullptr : CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (own != INVALID_HANDLE_VALUE && own != nullptr) {
    const SHORT width = static_cast<SHORT>(saved_.srWindow.Right - saved_.srWindow.Left + 1);
    const SHORT height = static_cast<SHORT>(saved_.srWindow.Bottom - saved_.srWindow.Top + 1);
    SetConsoleScreenBufferSize(own, COORD{std::max<SHORT>(width, ScreenColumns),
                                          std::max<SHORT>(height, ScreenRows)});
    if (SetConsoleActiveScreenBuffer(own)) {
      draw_ = own;
      origin_ = {0, 0};
    } else {
      CloseHandle(own);
    }
  }
  // The visible window is cleared whole; the screen stands at its top-left.
  CONSOLE_SCREEN_BUFFER_INFO shown{};
  if (!GetConsoleScreenBufferInfo(draw_, &shown)) shown = saved_;
  const SHORT width = static_cast<SHORT>(shown.srWindow.Right - shown.srWindow.Left + 1);
  for (SHORT row = shown.srWindow.Top; row <= shown.srWindow.Bottom; ++row) {
    DWORD written = 0;
    COORD at{shown.srWindow.Left, row};
    FillConsoleOutputCharacterW(draw_, L' ', static_cast<DWORD>(width), at, &written);
    FillConsoleOutputAttribute(draw_, 0x0F, static_cast<DWORD>(width), at, &written);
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
  WriteConsoleOutputW(draw_, cells_, COORD{ScreenColumns, ScreenRows}, COORD{0, 0}, &region);

  CONSOLE_CURSOR_INFO cursor{};
  // The shape in scan lines of an eight-line cell, as a share of the cell.
  const int lines = screen.CursorEnd >= screen.CursorStart
                        ? screen.CursorEnd - screen.CursorStart + 1
                        : 2;
  cursor.dwSize = static_cast<DWORD>(std::clamp(lines * 100 / 8, 1, 100));
  cursor.bVisible = screen.CursorVisible ? TRUE : FALSE;
  SetConsoleCursorInfo(draw_, &cursor);
  SetConsoleCursorPosition(draw_, COORD{static_cast<SHORT>(origin_.X + screen.CursorColumn),
                                          static_cast<SHORT>(origin_.Y + screen.CursorRow)});
  pending_ = false;
  lastDraw_ = GetTickCount64();
}

void ConsoleDisplay::Changed(const CellScreen& screen) {
  pending_ = true;
  if (GetTickCount64() - lastDraw_ >= DrawInterval) Draw(screen);
}

void ConsoleDisplay::Flush(const CellScreen& screen) {
  if (pending_ || lastDraw_ == 0) Draw(screen);
}

void ConsoleDisplay::Beep() {
  DWORD written = 0;
  WriteConsoleW(draw_, L"\a", 1, &written, nullptr);
}

void ConsoleDisplay::LeaveCursorAt(int row) {
  SetConsoleCursorPosition(draw_, COORD{origin_.X, static_cast<SHORT>(origin_.Y + row)});
}

void ConsoleDisplay::Restore() {
  if (restored_) return;
  restored_ = true;
  if (draw_ != output_) SetConsoleActiveScreenBuffer(original_);
  // Keys typed during the run and never read would reach the shell.
  if (inputSaved_) FlushConsoleInputBuffer(input_);
  SetConsoleMode(output_, savedOutputMode_);
  if (inputSaved_) SetConsoleMode(input_, savedInputMode_);
  SetConsoleTextAttribute(output_, saved_.wAttributes);
  CONSOLE_CURSOR_INFO shown = savedCursor_;
  shown.bVisible = TRUE;
  SetConsoleCursorInfo(output_, &shown);
}

void ConsoleDisplay::WriteClosingLines(const std::string& lines) {
  // The console's own buffer, at its cursor: below the shell's lines.
  std::wstring text;
  for (char c : lines) {
    if (c == '\n') {
      text += L"\r\n";
    } else {
      text += static_cast<wchar_t>(Cp437CodePoint(static_cast<std::uint8_t>(c)));
    }
  }
  DWORD written = 0;
  WriteConsoleW(original_ != nullptr ? original_ : output_, text.data(),
                static_cast<DWORD>(text.size()), &written, nullptr);
}

void RestoreConsoleOnExit() {
  if (opened != nullptr) opened->Restore();
}

}  // namespace kolv
