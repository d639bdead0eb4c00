#include "platform/windows/console_display.h"

#include <algorithm>
#include <cstdint>

#include "platform/cell_screen.h"
#include "platform/portable/cp437.h"
#include "platform/screen_view.h"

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

// The size of the console's window onto `buffer`; false when it cannot be had.
bool WindowSize(HANDLE buffer, int& rows, int& columns) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(buffer, &info)) return false;
  rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  columns = info.srWindow.Right - info.srWindow.Left + 1;
  return true;
}

}  // namespace

std::string ConsoleRefusal() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE opened = nullptr;
  if (!IsConsole(output)) {
    opened = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    output = opened;
  }
  int rows = 0;
  int columns = 0;
  std::string refusal;
  if (IsConsole(output) && WindowSize(output, rows, columns) && !ViewHoldsWorkWindow(rows, columns))
    refusal = TooSmallRefusal(rows, columns);
  if (opened != nullptr && opened != INVALID_HANDLE_VALUE) CloseHandle(opened);
  return refusal;
}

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
  // A buffer of the program's own, the window's size, shown in place of the
  // console's: a window smaller than the screen shows a view of it, as a
  // terminal does, and nothing lies outside the window to scroll to.
  HANDLE own = original_ == nullptr ? nullptr : CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (own != INVALID_HANDLE_VALUE && own != nullptr) {
    const SHORT width = static_cast<SHORT>(saved_.srWindow.Right - saved_.srWindow.Left + 1);
    const SHORT height = static_cast<SHORT>(saved_.srWindow.Bottom - saved_.srWindow.Top + 1);
    SetConsoleScreenBufferSize(own, COORD{width, height});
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
  // The view: the whole screen, or on a smaller window the part that
  // screen_view.h says, drawn at the window's top-left.
  int rows = ScreenRows;
  int columns = ScreenColumns;
  WindowSize(draw_, rows, columns);
  rows = std::clamp(rows, 1, static_cast<int>(ScreenRows));
  columns = std::clamp(columns, 1, static_cast<int>(ScreenColumns));
  int top = FixedViewTop(rows);
  if (top < 0) top = FollowingViewFirst(screen.CursorRow, rows);
  int left = FixedViewLeft(columns);
  if (left < 0) left = FollowingViewFirst(screen.CursorColumn, columns);
  viewTop_ = top;
  viewRows_ = rows;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const Cell& cell = screen.Cells[top + row][left + column];
      CHAR_INFO& out = cells_[row * columns + column];
      out.Char.UnicodeChar = static_cast<WCHAR>(Cp437CodePoint(cell.Char));
      out.Attributes = cell.Attr;  // the DOS attribute is the console's own
    }
  SMALL_RECT region{origin_.X, origin_.Y, static_cast<SHORT>(origin_.X + columns - 1),
                    static_cast<SHORT>(origin_.Y + rows - 1)};
  WriteConsoleOutputW(draw_, cells_, COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)},
                      COORD{0, 0}, &region);

  const int cursorRow = screen.CursorRow - top;
  const int cursorColumn = screen.CursorColumn - left;
  const bool inView = cursorRow >= 0 && cursorRow < rows && cursorColumn >= 0 && cursorColumn < columns;
  CONSOLE_CURSOR_INFO cursor{};
  // The shape in scan lines of an eight-line cell, as a share of the cell.
  const int lines = screen.CursorEnd >= screen.CursorStart
                        ? screen.CursorEnd - screen.CursorStart + 1
                        : 2;
  cursor.dwSize = static_cast<DWORD>(std::clamp(lines * 100 / 8, 1, 100));
  cursor.bVisible = screen.CursorVisible && inView ? TRUE : FALSE;
  SetConsoleCursorInfo(draw_, &cursor);
  if (inView)
    SetConsoleCursorPosition(draw_, COORD{static_cast<SHORT>(origin_.X + cursorColumn),
                                            static_cast<SHORT>(origin_.Y + cursorRow)});
  pending_ = false;
  lastDraw_ = GetTickCount64();
}

bool ConsoleDisplay::ShowsWorkWindow() const {
  int rows = 0;
  int columns = 0;
  return !WindowSize(draw_, rows, columns) || ViewHoldsWorkWindow(rows, columns);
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
  WriteConsoleW(draw_, L"\a", 1, &written, nullptr);
}

void ConsoleDisplay::LeaveCursorAt(int row) {
  // The row in the view; one below it, its last row.
  const int at = std::clamp(row - viewTop_, 0, viewRows_ - 1);
  SetConsoleCursorPosition(draw_, COORD{origin_.X, static_cast<SHORT>(origin_.Y + at)});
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

bool ConsoleDisplay::WriteClosingLines(const std::string& lines) {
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
  return true;
}

void RestoreConsoleOnExit() {
  if (opened != nullptr) opened->Restore();
}

}  // namespace kolv
