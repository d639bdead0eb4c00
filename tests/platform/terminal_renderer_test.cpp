/*
 * Checks the bytes that bring a terminal in step with a screen of DOS character cells. StartFrame
 * sets the terminal's size and forgets what was sent; each BuildFrame then writes only what
 * differs from the frame before. The tests feed those bytes to a TerminalModel, which keeps its
 * contents from frame to frame, and compare it with the screen cell by cell. Where the exact
 * economy of output matters, they compare the bytes themselves.
 */
#include "platform/host/terminal_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/host/cp437.h"
#include "support/pty_harness.h"

namespace kolv {
namespace {

// White on black blanks with the cursor shown at the top left, which is why many expected byte
// strings below end in a move to 1;1.
CellScreen BlankScreen() {
  CellScreen screen{};
  for (auto& row : screen.Cells) {
    for (Cell& cell : row) cell = Cell{0x20, 0x0F};
  }
  screen.CursorVisible = true;
  return screen;
}

// Every character and every attribute somewhere on the screen.
CellScreen PatternScreen() {
  CellScreen screen = BlankScreen();
  for (int row = 0; row < ScreenRows; ++row) {
    for (int column = 0; column < ScreenColumns; ++column) {
      const int n = row * ScreenColumns + column;
      // Both values wrap at 256 but at different rates, so a character meets changing attributes:
      // cell 0 has character 0 and attribute 0, while cell 256 has character 0 again but attribute
      // 358 - 256 = 102.
      screen.Cells[row][column] = Cell{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n * 7 / 5)};
    }
  }
  screen.CursorRow = 12;
  screen.CursorColumn = 40;
  return screen;
}

// The terminal shows exactly the cells, colours and cursor of the screen.
void ExpectShows(const TerminalModel& terminal, const CellScreen& screen, int rows = ScreenRows,
                 int columns = ScreenColumns) {
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const Cell& cell = screen.Cells[row][column];
      ASSERT_EQ(terminal.Char(row, column), Cp437CodePoint(cell.Char))
          << "row " << row << " column " << column;
      ASSERT_EQ(terminal.Attr(row, column), cell.Attr) << "row " << row << " column " << column;
    }
  }
  // A cursor outside the part shown must be hidden, whatever the screen asks for. Inside it, the
  // position is compared even when the cursor is hidden, so a hidden cursor has to be moved as
  // well.
  const bool inside = screen.CursorRow < rows && screen.CursorColumn < columns;
  EXPECT_EQ(terminal.CursorVisible(), screen.CursorVisible && inside);
  if (inside) {
    EXPECT_EQ(terminal.CursorRow(), screen.CursorRow);
    EXPECT_EQ(terminal.CursorColumn(), screen.CursorColumn);
  }
}

// The bytes with every CSI sequence taken out.
std::string WithoutCsi(const std::string& bytes) {
  std::string rest;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      // Steps over ESC and '[' first, since '[' (5Bh) itself lies in the range of final bytes and
      // would end the sequence at once. The loop then stops on the final byte, and the for loop's
      // increment skips that. An ESC that starts no CSI sequence stays in the result, where the
      // control byte check finds it.
      i += 2;
      while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7E)) ++i;
      continue;
    }
    rest += bytes[i];
  }
  return rest;
}

int Count(const std::string& bytes, const std::string& piece) {
  int count = 0;
  for (std::size_t at = bytes.find(piece); at != std::string::npos; at = bytes.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

class Renderer : public ::testing::Test {
 protected:
  Renderer() { StartFrame(frame, ScreenRows, ScreenColumns); }

  // Returns the bytes of this frame alone, while the terminal model has taken in all the frames so
  // far. A cell wrongly left out of one frame therefore stays wrong on the terminal and shows up
  // in the comparison.
  std::string Frame(const CellScreen& screen) {
    std::string bytes;
    BuildFrame(frame, screen, bytes);
    terminal.Feed(bytes);
    return bytes;
  }

  TerminalFrame frame{};
  TerminalModel terminal{ScreenRows, ScreenColumns};
};

TEST_F(Renderer, FirstFramePaintsEveryCellWithoutClearing) {
  const CellScreen screen = BlankScreen();
  const std::string bytes = Frame(screen);
  ExpectShows(terminal, screen);
  EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[J"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[K"), std::string::npos);
  // With the sequences removed, a blank screen must leave one space for each cell. The renderer
  // cannot assume that a cell is blank already, because it does not know what the terminal showed
  // before.
  EXPECT_EQ(Count(WithoutCsi(bytes), " "), ScreenRows * ScreenColumns);
}

TEST_F(Renderer, EveryCharacterAndAttributeArrivesAsShown) {
  const CellScreen screen = PatternScreen();
  Frame(screen);
  ExpectShows(terminal, screen);
}

// The pattern holds the codes 00h to 1Fh and 7Fh, which must arrive as glyphs. Only the renderer's
// own CSI sequences may contain an ESC.
TEST_F(Renderer, NoControlByteOfACellReachesTheTerminal) {
  const std::string bytes = Frame(PatternScreen());
  for (char byte : WithoutCsi(bytes)) {
    const auto b = static_cast<unsigned char>(byte);
    ASSERT_FALSE(b < 0x20 || b == 0x7F) << "byte " << static_cast<int>(b);
  }
  EXPECT_EQ(bytes.find("\x1b[?1049h"), std::string::npos);
  EXPECT_FALSE(terminal.AlternateScreenUsed());
}

TEST_F(Renderer, AnUnchangedScreenSendsNothing) {
  const CellScreen screen = PatternScreen();
  Frame(screen);
  EXPECT_EQ(Frame(screen), "");
}

TEST_F(Renderer, OneChangedCellSendsAMoveAndItsGlyph) {
  CellScreen screen = BlankScreen();
  Frame(screen);
  screen.Cells[3][10].Char = 'X';
  // Terminal positions count from 1, so row 3, column 10 is 4;11. No colour is sent, as 0Fh is
  // still in force, and the last move puts the cursor back where the screen has it.
  EXPECT_EQ(Frame(screen), "\x1b[4;11HX\x1b[1;1H");
  ExpectShows(terminal, screen);
}

TEST_F(Renderer, AdjacentCellsShareOneMoveAndGapsGetTheirOwn) {
  CellScreen screen = BlankScreen();
  Frame(screen);
  for (int column = 10; column < 13; ++column) screen.Cells[3][column].Char = 'A' + (column - 10);
  // Column 13 is unchanged and ends the run: the renderer moves to column 15, counted from 1,
  // instead of sending the blank again.
  screen.Cells[3][14].Char = 'Z';
  EXPECT_EQ(Frame(screen), "\x1b[4;11HABC\x1b[4;15HZ\x1b[1;1H");
  ExpectShows(terminal, screen);
}

// These two cells follow each other in memory, but the run must not go on across the row's end:
// where the cursor stands after a write to the last column depends on how the terminal wraps.
TEST_F(Renderer, TheCellAfterTheLastColumnGetsAMove) {
  CellScreen screen = BlankScreen();
  Frame(screen);
  screen.Cells[2][79].Char = 'L';
  screen.Cells[3][0].Char = 'F';
  EXPECT_EQ(Frame(screen), "\x1b[3;80HL\x1b[4;1HF\x1b[1;1H");
  ExpectShows(terminal, screen);
}

TEST_F(Renderer, SgrOnlyWhereTheAttributeChanges) {
  CellScreen screen = BlankScreen();
  Frame(screen);
  screen.Cells[5][5] = Cell{'a', 0x1E};
  screen.Cells[5][6] = Cell{'b', 0x1E};
  screen.Cells[5][7] = Cell{'c', 0x1F};
  screen.Cells[5][8] = Cell{'d', 0x1F};
  screen.Cells[6][0] = Cell{'e', 0x1F};
  const std::string bytes = Frame(screen);
  // One sequence for 1Eh at 'a' and one for 1Fh at 'c'; 'e' needs none, although a move comes
  // before it. The count looks for the letter m, so the cells must not show one.
  EXPECT_EQ(Count(bytes, "m"), 2) << bytes;
  ExpectShows(terminal, screen);
  // The attribute the terminal was left with needs no new SGR.
  screen.Cells[9][9] = Cell{'f', 0x1F};
  EXPECT_EQ(Count(Frame(screen), "m"), 0);
}

struct ColourCase {
  std::uint8_t attr;
  const char* sgr;
};

class RendererColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(RendererColours, MapsDosColoursToAnsi) {
  std::string bytes;
  AppendSgr(GetParam().attr, bytes);
  EXPECT_EQ(bytes, GetParam().sgr);
}

// The low four bits are the foreground, the high four the background. DOS has blue as 1 and red as
// 4, ANSI the other way round, so 1 and 4 swap, as do 3 and 6. The eights bit selects the bright
// range, for the background too. 9Bh thus has foreground 3 + 8, giving 96, and background 1 + 8,
// giving 104.
INSTANTIATE_TEST_SUITE_P(Table, RendererColours,
                         ::testing::Values(ColourCase{0x0F, "\x1b[0;97;40m"},
                                           ColourCase{0x07, "\x1b[0;37;40m"},
                                           ColourCase{0x1E, "\x1b[0;93;44m"},
                                           ColourCase{0x1F, "\x1b[0;97;44m"},
                                           ColourCase{0x4C, "\x1b[0;91;41m"},
                                           ColourCase{0x62, "\x1b[0;32;43m"},
                                           ColourCase{0x35, "\x1b[0;35;46m"},
                                           ColourCase{0x08, "\x1b[0;90;40m"},
                                           ColourCase{0xF0, "\x1b[0;30;107m"},
                                           ColourCase{0x9B, "\x1b[0;96;104m"}));

TEST_F(Renderer, CursorHiddenShownAndMoved) {
  CellScreen screen = BlankScreen();
  Frame(screen);
  screen.CursorVisible = false;
  EXPECT_EQ(Frame(screen), "\x1b[?25l");
  EXPECT_FALSE(terminal.CursorVisible());
  screen.CursorVisible = true;
  screen.CursorRow = 6;
  screen.CursorColumn = 6;
  // The move comes before the show, so the cursor does not appear at its old place first.
  EXPECT_EQ(Frame(screen), "\x1b[7;7H\x1b[?25h");
  ExpectShows(terminal, screen);
  screen.CursorColumn = 7;
  EXPECT_EQ(Frame(screen), "\x1b[7;8H");
  ExpectShows(terminal, screen);
}

TEST_F(Renderer, TheCursorEndsEveryFrameAtTheHardwareCursor) {
  CellScreen screen = BlankScreen();
  screen.CursorRow = 19;
  screen.CursorColumn = 30;
  Frame(screen);
  screen.Cells[0][0].Char = 'Q';
  const std::string bytes = Frame(screen);
  // The move is 8 bytes long. It is needed although the cursor has not moved on the screen,
  // because writing the Q took the terminal's cursor to the top row.
  EXPECT_EQ(bytes.substr(bytes.size() - 8), "\x1b[20;31H");
  ExpectShows(terminal, screen);
}

// The new terminal sees only the second frame. Had StartFrame kept the memory of the first, the
// unchanged screen would send nothing and this terminal would stay empty.
TEST_F(Renderer, StartingAgainRepaintsEverything) {
  const CellScreen screen = PatternScreen();
  Frame(screen);
  TerminalModel fresh(ScreenRows, ScreenColumns);
  StartFrame(frame, ScreenRows, ScreenColumns);
  std::string bytes;
  BuildFrame(frame, screen, bytes);
  fresh.Feed(bytes);
  ExpectShows(fresh, screen);
}

TEST(RendererSizes, ASmallerTerminalShowsTheTopLeftPart) {
  TerminalFrame frame{};
  StartFrame(frame, 10, 40);
  TerminalModel terminal(10, 40);
  CellScreen screen = PatternScreen();
  screen.CursorRow = 3;
  // The last column that is still shown; row 20 below is past the ten rows, and row 9 is the last
  // one inside.
  screen.CursorColumn = 39;
  std::string bytes;
  BuildFrame(frame, screen, bytes);
  terminal.Feed(bytes);
  ExpectShows(terminal, screen, 10, 40);

  // A cursor outside the part shown is hidden, and comes back when it returns.
  screen.CursorRow = 20;
  bytes.clear();
  BuildFrame(frame, screen, bytes);
  terminal.Feed(bytes);
  EXPECT_FALSE(terminal.CursorVisible());
  ExpectShows(terminal, screen, 10, 40);
  screen.CursorRow = 9;
  screen.CursorColumn = 0;
  bytes.clear();
  BuildFrame(frame, screen, bytes);
  terminal.Feed(bytes);
  ExpectShows(terminal, screen, 10, 40);
}

TEST(RendererSizes, ALargerTerminalGetsTheScreenAtItsTopLeft) {
  TerminalFrame frame{};
  StartFrame(frame, 40, 120);
  TerminalModel terminal(40, 120);
  const CellScreen screen = PatternScreen();
  std::string bytes;
  BuildFrame(frame, screen, bytes);
  terminal.Feed(bytes);
  ExpectShows(terminal, screen);
  for (int row = 0; row < 40; ++row) {
    for (int column = 0; column < 120; ++column) {
      // Outside the screen's area nothing may have been written.
      if (row < ScreenRows && column < ScreenColumns) continue;
      ASSERT_EQ(terminal.Char(row, column), U' ') << "row " << row << " column " << column;
    }
  }
}

// Many small changes in a row, as the window service makes them: after each
// frame the terminal shows exactly the screen.
TEST_F(Renderer, ASequenceOfChangesKeepsTheTerminalInStep) {
  // A fixed seed gives the same sequence in each run, so a failure can be repeated.
  std::mt19937 random(437);
  CellScreen screen = BlankScreen();
  Frame(screen);
  for (int step = 0; step < 300; ++step) {
    const int changes = static_cast<int>(random() % 40);
    for (int i = 0; i < changes; ++i) {
      const int row = static_cast<int>(random() % ScreenRows);
      const int column = static_cast<int>(random() % ScreenColumns);
      const int run = 1 + static_cast<int>(random() % 12);
      // About three runs in four share one attribute, so that frames have both neighbours that
      // need no new colour and neighbours that do.
      const std::uint8_t attr = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : 0x1F);
      for (int k = column; k < column + run && k < ScreenColumns; ++k) {
        screen.Cells[row][k] = Cell{static_cast<std::uint8_t>(random()), attr};
      }
    }
    screen.CursorRow = static_cast<std::uint8_t>(random() % ScreenRows);
    screen.CursorColumn = static_cast<std::uint8_t>(random() % ScreenColumns);
    screen.CursorVisible = random() % 3 != 0;
    Frame(screen);
    ExpectShows(terminal, screen);
    // A failed ASSERT in ExpectShows leaves only that function. Without this line the remaining
    // steps would run on and report the same fault again.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace kolv
