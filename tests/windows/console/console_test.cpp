// The console backend on a real console: run under a pseudo-terminal, where
// Wine gives the process one. Cells are read back from the console buffer;
// keys are put into the console's input as key events.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/cell_screen.h"
#include "platform/portable/cp437.h"
#include "platform/windows/console_display.h"
#include "platform/windows/console_keys.h"

namespace kolv {
namespace {

HANDLE Output() { return GetStdHandle(STD_OUTPUT_HANDLE); }
HANDLE Input() { return GetStdHandle(STD_INPUT_HANDLE); }

// Each test runs against the live console of the process, so the fixture only records where the
// window sits and offers helpers to build a screen and to feed keys.
class Console : public ::testing::Test {
 protected:
  void SetUp() override {
    DWORD mode = 0;
    // GetConsoleMode fails on a handle that is redirected to a file or pipe, which makes it the
    // probe for a real console. Both ends are needed, since cells are read from the output and
    // keys written to the input.
    if (!GetConsoleMode(Output(), &mode) || !GetConsoleMode(Input(), &mode))
      GTEST_SKIP() << "no console (run it under a terminal)";
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(Output(), &info));
    // The window can sit anywhere in a larger screen buffer, while the console calls take buffer
    // coordinates. With the window's top at 100, screen row 3 is buffer row 103.
    origin = {info.srWindow.Left, info.srWindow.Top};
  }

  static CellScreen Blank() {
    CellScreen screen{};
    for (auto& row : screen.Cells)
      for (Cell& cell : row) cell = Cell{' ', 0x0F};
    return screen;
  }

  // Queues a press and a release for each key, so six keys become twelve records. The releases
  // must give no codes of their own, or the sequences the tests read back would shift.
  static void Type(const std::vector<KEY_EVENT_RECORD>& keys) {
    std::vector<INPUT_RECORD> records;
    for (const KEY_EVENT_RECORD& key : keys) {
      INPUT_RECORD record{};
      record.EventType = KEY_EVENT;
      record.Event.KeyEvent = key;
      records.push_back(record);
      record.Event.KeyEvent.bKeyDown = FALSE;  // and let go again
      records.push_back(record);
    }
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleInputW(Input(), records.data(), static_cast<DWORD>(records.size()),
                                   &written));
  }

  static KEY_EVENT_RECORD Key(WORD virtualKey, WORD scan, WCHAR character, DWORD state = 0) {
    KEY_EVENT_RECORD key{};
    key.bKeyDown = TRUE;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = virtualKey;
    key.wVirtualScanCode = scan;
    key.uChar.UnicodeChar = character;
    key.dwControlKeyState = state;
    return key;
  }

  COORD origin{};
};

TEST_F(Console, CellsStandWithTheirGlyphsAndDosAttributes) {
  ConsoleDisplay* display = ConsoleDisplay::Open();
  ASSERT_NE(display, nullptr);
  EXPECT_TRUE(display->ShowsStandardOutput());
  CellScreen screen = Blank();
  // Frames, a control byte's glyph, shades, the colours the program uses.
  const Cell row[] = {{0xC9, 0x1E}, {0xCD, 0x1E}, {0xBB, 0x1E}, {'K', 0x1F}, {0x01, 0x1F},
                      {0xB0, 0x0F}, {0xDB, 0x0F}, {0xFE, 0x4E}, {0x7F, 0x1F}, {' ', 0x1F}};
  for (int i = 0; i < 10; ++i) screen.Cells[3][5 + i] = row[i];
  screen.Cells[24][79] = Cell{0xD9, 0x1E};
  screen.CursorColumn = 7;
  screen.CursorRow = 4;
  screen.CursorVisible = true;
  screen.CursorStart = 6;
  screen.CursorEnd = 7;
  display->Changed(screen);
  display->Flush(screen);

  // Drawn into a buffer of the program's own, from its top-left corner.
  HANDLE drawn = display->ScreenBuffer();
  ASSERT_NE(drawn, Output());
  origin = {0, 0};
  CHAR_INFO cells[ScreenRows][ScreenColumns];
  SMALL_RECT region{origin.X, origin.Y, static_cast<SHORT>(origin.X + ScreenColumns - 1),
                    static_cast<SHORT>(origin.Y + ScreenRows - 1)};
  ASSERT_TRUE(ReadConsoleOutputW(drawn, &cells[0][0], COORD{ScreenColumns, ScreenRows},
                                 COORD{0, 0}, &region));
  for (int r = 0; r < ScreenRows; ++r)
    for (int c = 0; c < ScreenColumns; ++c) {
      const Cell& want = screen.Cells[r][c];
      EXPECT_EQ(cells[r][c].Char.UnicodeChar, static_cast<WCHAR>(Cp437CodePoint(want.Char)))
          << "row " << r << " column " << c;
      EXPECT_EQ(cells[r][c].Attributes & 0xFF, want.Attr) << "row " << r << " column " << c;
    }
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(drawn, &info));
  EXPECT_EQ(info.dwCursorPosition.X, origin.X + 7);
  EXPECT_EQ(info.dwCursorPosition.Y, origin.Y + 4);
  CONSOLE_CURSOR_INFO cursor{};
  ASSERT_TRUE(GetConsoleCursorInfo(drawn, &cursor));
  EXPECT_TRUE(cursor.bVisible);

  screen.CursorVisible = false;
  display->Changed(screen);
  display->Flush(screen);
  ASSERT_TRUE(GetConsoleCursorInfo(drawn, &cursor));
  EXPECT_FALSE(cursor.bVisible);
  // Put back as found: the console's own buffer, its cursor shown.
  display->Restore();
  ASSERT_TRUE(GetConsoleCursorInfo(Output(), &cursor));
  EXPECT_TRUE(cursor.bVisible);
}

// What the console showed before the program is there again once it ends,
// untouched by the screen, with the closing lines below it at its cursor.
TEST_F(Console, TheConsolesOwnLinesComeBackWithTheClosingLinesBelow) {
  DWORD written = 0;
  const wchar_t shell[] = L"C:\\WORK> kolv *.BAK\r\n";
  ASSERT_TRUE(WriteConsoleW(Output(), shell, static_cast<DWORD>(wcslen(shell)), &written, nullptr));
  CONSOLE_SCREEN_BUFFER_INFO before{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(Output(), &before));
  const SHORT shellRow = static_cast<SHORT>(before.dwCursorPosition.Y - 1);

  ConsoleDisplay* display = ConsoleDisplay::Open();
  ASSERT_NE(display, nullptr);
  CellScreen screen = Blank();
  for (auto& row : screen.Cells)
    for (Cell& cell : row) cell = Cell{0xB1, 0x1F};
  display->Changed(screen);
  display->Flush(screen);
  display->Restore();
  display->WriteClosingLines("Erase : access denied (C:\\WORK\\B.BAK)\nkolv: deleted 1 file\n");

  const auto rowText = [](SHORT row, SHORT length) {
    std::vector<wchar_t> text(static_cast<std::size_t>(length));
    DWORD read = 0;
    ReadConsoleOutputCharacterW(Output(), text.data(), static_cast<DWORD>(length), COORD{0, row}, &read);
    return std::wstring(text.data(), read);
  };
  EXPECT_EQ(rowText(shellRow, 19), L"C:\\WORK> kolv *.BAK");
  EXPECT_EQ(rowText(static_cast<SHORT>(shellRow + 1), 37), L"Erase : access denied (C:\\WORK\\B.BAK)");
  EXPECT_EQ(rowText(static_cast<SHORT>(shellRow + 2), 20), L"kolv: deleted 1 file");
  // Nothing of the screen's cells is left on the console's own buffer.
  EXPECT_EQ(rowText(static_cast<SHORT>(shellRow + 3), 10), std::wstring(10, L' '));
}

TEST_F(Console, KeysArriveAsThePcGivesThemAndTheModesComeBack) {
  // The mode has to be taken before Open, as it is compared with the one found after Restore.
  DWORD before = 0;
  ASSERT_TRUE(GetConsoleMode(Input(), &before));
  ConsoleDisplay* display = ConsoleDisplay::Open();
  ASSERT_NE(display, nullptr);
  ConsoleKeys keys;
  DWORD during = 0;
  ASSERT_TRUE(GetConsoleMode(Input(), &during));
  // No echo, no lines, Ctrl-C as a key.
  EXPECT_EQ(during & (ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT), 0u);

  Type({Key('Y', 0x15, L'y'), Key(VK_UP, 0x48, 0), Key(VK_ESCAPE, 0x01, 0),
        Key('C', 0x2E, 0x03, LEFT_CTRL_PRESSED), Key(VK_F12, 0x58, 0),
        Key('Y', 0x15, L'y', LEFT_ALT_PRESSED)});
  std::vector<std::uint8_t> read;
  // Six keys give eight codes: y and Esc one each, Up, F12 and Alt-Y a zero and a second byte
  // each, and Ctrl-C none.
  for (int i = 0; i < 8; ++i) {
    std::uint8_t code = 0;
    ASSERT_TRUE(keys.ReadKey(code));
    read.push_back(code);
  }
  EXPECT_EQ(read, (std::vector<std::uint8_t>{'y', 0, 0x48, 0x1B, 0, 0x86, 0, 0x15}));

  // Keys typed before a wait begins do not answer it.
  Type({Key('N', 0x31, L'n')});
  keys.DiscardTypedKeys();
  // Since the n was typed first, reading y here shows that it was dropped and that keys typed
  // after the discard still arrive.
  Type({Key('Y', 0x15, L'y')});
  std::uint8_t code = 0;
  ASSERT_TRUE(keys.ReadKey(code));
  EXPECT_EQ(code, 'y');

  display->Restore();
  DWORD after = 0;
  ASSERT_TRUE(GetConsoleMode(Input(), &after));
  EXPECT_EQ(after, before);
}

// The pattern of a screen whose every cell is told from every other.
CellScreen Pattern() {
  CellScreen screen{};
  for (int r = 0; r < ScreenRows; ++r)
    for (int c = 0; c < ScreenColumns; ++c)
      screen.Cells[r][c] = Cell{static_cast<std::uint8_t>('A' + (r * 7 + c) % 58),
                                static_cast<std::uint8_t>(0x10 + r % 15)};
  return screen;
}

// The display's window made `rows` by `columns` at the buffer's top-left,
// as a user makes a console's window smaller.
void ShrinkWindow(ConsoleDisplay& display, int rows, int columns) {
  const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
  ASSERT_TRUE(SetConsoleWindowInfo(display.ScreenBuffer(), TRUE, &window));
}

struct ViewCase {
  int rows, columns;
  int top, left;  // the screen cell at the window's top-left
};

// A window smaller than the screen shows the view a terminal shows: centred
// on the work window where its inside fits, else following the cursor; the
// cursor where it stands in that view.
TEST_F(Console, ASmallerWindowShowsTheViewOfTheScreen) {
  const ViewCase cases[] = {{16, 71, 5, 5}, {14, 69, 6, 6}, {24, 80, 1, 0}, {25, 75, 0, 3},
                            {10, 60, 10, 16}};
  for (const ViewCase& view : cases) {
    SCOPED_TRACE(std::to_string(view.columns) + "x" + std::to_string(view.rows));
    ConsoleDisplay* display = ConsoleDisplay::Open();
    ASSERT_NE(display, nullptr);
    ShrinkWindow(*display, view.rows, view.columns);
    CellScreen screen = Pattern();
    screen.CursorRow = 19;
    screen.CursorColumn = 75;
    screen.CursorVisible = true;
    display->Changed(screen);
    display->Flush(screen);
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(view.rows * view.columns));
    SMALL_RECT region{0, 0, static_cast<SHORT>(view.columns - 1), static_cast<SHORT>(view.rows - 1)};
    ASSERT_TRUE(ReadConsoleOutputW(display->ScreenBuffer(), cells.data(),
                                   COORD{static_cast<SHORT>(view.columns), static_cast<SHORT>(view.rows)},
                                   COORD{0, 0}, &region));
    for (int r = 0; r < view.rows; ++r)
      for (int c = 0; c < view.columns; ++c) {
        const Cell& want = screen.Cells[view.top + r][view.left + c];
        const CHAR_INFO& got = cells[static_cast<std::size_t>(r * view.columns + c)];
        ASSERT_EQ(got.Char.UnicodeChar, static_cast<WCHAR>(Cp437CodePoint(want.Char)))
            << "row " << r << " column " << c;
        ASSERT_EQ(got.Attributes & 0xFF, want.Attr) << "row " << r << " column " << c;
      }
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(display->ScreenBuffer(), &info));
    CONSOLE_CURSOR_INFO cursor{};
    ASSERT_TRUE(GetConsoleCursorInfo(display->ScreenBuffer(), &cursor));
    const bool inView = 75 - view.left < view.columns;
    EXPECT_EQ(cursor.bVisible != FALSE, inView);
    if (inView) {
      EXPECT_EQ(info.dwCursorPosition.X, 75 - view.left);
      EXPECT_EQ(info.dwCursorPosition.Y, 19 - view.top);
    }
    EXPECT_EQ(display->ShowsWorkWindow(), view.rows >= 14 && view.columns >= 69);
    display->Restore();
  }
}

// Once the key typed while the window is too small has been read, the
// window is made whole again and the next key typed.
DWORD WINAPI WholeAgainThenN(void* parameter) {
  auto* display = static_cast<ConsoleDisplay*>(parameter);
  DWORD pending = 1;
  for (int i = 0; i < 20000 && pending != 0; ++i) {
    GetNumberOfConsoleInputEvents(GetStdHandle(STD_INPUT_HANDLE), &pending);
    if (pending != 0) Sleep(1);
  }
  ShrinkWindow(*display, ScreenRows, ScreenColumns);
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = TRUE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = 'N';
  record.Event.KeyEvent.wVirtualScanCode = 0x31;
  record.Event.KeyEvent.uChar.UnicodeChar = L'n';
  DWORD written = 0;
  WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), &record, 1, &written);
  return 0;
}

// A key read while the window does not show the work window's inside whole
// answers nothing: it is dropped, and the next key, typed once the window
// is whole again, is the one read.
TEST_F(Console, AKeyReadWhileTheWorkWindowIsNotWholeInViewIsDropped) {
  ConsoleDisplay* display = ConsoleDisplay::Open();
  ASSERT_NE(display, nullptr);
  ConsoleKeys keys(display);
  ShrinkWindow(*display, 10, 60);
  ASSERT_FALSE(display->ShowsWorkWindow());
  Type({Key('Y', 0x15, L'y')});
  HANDLE thread = CreateThread(nullptr, 0, WholeAgainThenN, display, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  std::uint8_t code = 0;
  ASSERT_TRUE(keys.ReadKey(code));
  EXPECT_EQ(code, 'n');
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  display->Restore();
}

}  // namespace
}  // namespace kolv
