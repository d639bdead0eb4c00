/*
 * Checks the bytes that carry a screen of character and attribute cells to a terminal. Most tests
 * edit a CellScreen, let BuildFrame append the bytes for what changed, feed them to a
 * TerminalModel and compare the model with the screen; others compare the exact bytes, so that
 * needless output shows too. The TerminalFrame holds what one frame leaves for the next, so
 * StartFrame comes before the first BuildFrame and the model has to get each frame's bytes in
 * order. Calling StartFrame again makes the next frame paint everything.
 */
#include "platform/linux/terminal/terminal_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/portable/cp437.h"
#include "support/pty_harness.h"

namespace kolv {
namespace {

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
      // Both casts wrap at 256, and the attribute runs at another pace than the character, so that
      // a character meets different colours. Row 3, column 20 is n = 260: character 4, attribute
      // 364 - 256 = 0x6C.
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
  // A failed ASSERT in these loops leaves only this helper, so a test that calls it in a loop has
  // to look at HasFatalFailure itself.
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const Cell& cell = screen.Cells[row][column];
      ASSERT_EQ(terminal.Char(row, column), Cp437CodePoint(cell.Char))
          << "row " << row << " column " << column;
      ASSERT_EQ(terminal.Attr(row, column), cell.Attr) << "row " << row << " column " << column;
    }
  }
  // A cursor beyond the compared rows or columns must be hidden. Inside them its position is
  // compared even when it is hidden, so a frame has to place it either way.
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
      // Skips the bracket too: '[' is 0x5B, itself within the range of final bytes, and would end
      // the sequence at once. The outer loop's step then drops the final byte.
      i += 2;
      while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7E)) ++i;
      continue;
    }
    rest += bytes[i];
  }
  return rest;
}

// The tests count SGR sequences by the letter m, which is exact only while no glyph in the bytes
// is an m.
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

  // Gives the same bytes to the model and to the caller. Bytes built but not fed would leave the
  // model behind what the frame takes as sent.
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
  // An erase sequence would leave the same blank screen, so only the bytes can show that each of
  // the 2000 blank cells was sent as a space.
  EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[J"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[K"), std::string::npos);
  EXPECT_EQ(Count(WithoutCsi(bytes), " "), ScreenRows * ScreenColumns);
}

TEST_F(Renderer, EveryCharacterAndAttributeArrivesAsShown) {
  const CellScreen screen = PatternScreen();
  Frame(screen);
  ExpectShows(terminal, screen);
}

TEST_F(Renderer, NoControlByteOfACellReachesTheTerminal) {
  const std::string bytes = Frame(PatternScreen());
  // The pattern holds the characters 0x00 to 0x1F and 0x7F, which a terminal would obey as raw
  // bytes. They have to arrive as glyphs of code page 437 instead.
  for (char byte : WithoutCsi(bytes)) {
    // A plain char may be signed, and a byte of 0x80 or more would then be negative and pass for a
    // control byte.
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
  // Terminal positions count from 1, so row 3, column 10 is 4;11. The first frame left the
  // terminal at 0x0F, so no SGR is needed, and the last move takes the cursor back to its place.
  EXPECT_EQ(Frame(screen), "\x1b[4;11HX\x1b[1;1H");
  ExpectShows(terminal, screen);
}

TEST_F(Renderer, AdjacentCellsShareOneMoveAndGapsGetTheirOwn) {
  CellScreen screen = BlankScreen();
  Frame(screen);
  for (int column = 10; column < 13; ++column) screen.Cells[3][column].Char = 'A' + (column - 10);
  screen.Cells[3][14].Char = 'Z';
  // Each glyph moves the terminal's cursor on to the next column, so ABC needs one move. Column 13
  // has not changed and is not sent, so Z needs its own.
  EXPECT_EQ(Frame(screen), "\x1b[4;11HABC\x1b[4;15HZ\x1b[1;1H");
  ExpectShows(terminal, screen);
}

TEST_F(Renderer, TheCellAfterTheLastColumnGetsAMove) {
  CellScreen screen = BlankScreen();
  Frame(screen);
  screen.Cells[2][79].Char = 'L';
  screen.Cells[3][0].Char = 'F';
  // After a glyph in the last column a terminal may hold its cursor there until the next glyph, so
  // the frame can't count on being at the next row and sends 4;1 outright.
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
  // One SGR for 0x1E before a and one for 0x1F before c. The second still holds for d and, past
  // the cursor move to the next row, for e.
  EXPECT_EQ(Count(bytes, "m"), 2) << bytes;
  ExpectShows(terminal, screen);
  // The attribute the terminal was left with needs no new SGR.
  screen.Cells[9][9] = Cell{'f', 0x1F};
  EXPECT_EQ(Count(Frame(screen), "m"), 0);
}

// An attribute byte and the whole SGR it has to give. The low four bits are the foreground, the
// high four the background, and DOS and ANSI swap the bits for red and blue. In 0x1E the
// foreground 14 is bright 6, ANSI 3, so 93; the background 1 is ANSI 4, so 44. The top bit
// brightens the background: 0xF0 gives 107.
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

struct RenditionCase {
  std::uint8_t attr;
  const char* sgr;  // without colour
};

class RendererWithoutColour : public ::testing::TestWithParam<RenditionCase> {};

// Without colour the foreground's yellow alone counts, whatever the
// background; every other attribute is plain.
TEST_P(RendererWithoutColour, YellowIsBoldTheRestPlain) {
  std::string bytes;
  AppendRenditionSgr(Rendition(GetParam().attr, true), true, bytes);
  EXPECT_EQ(bytes, GetParam().sgr);
  bytes.clear();
  AppendRenditionSgr(Rendition(GetParam().attr, false), false, bytes);
  std::string colour;
  AppendSgr(GetParam().attr, colour);
  EXPECT_EQ(bytes, colour);
}

// 0x06 has the hue of yellow without the bright bit, and 0xE1 has yellow only as its background;
// both stay plain. 0x1E, 0x0E and 0x4E differ only in background and share one SGR.
INSTANTIATE_TEST_SUITE_P(Table, RendererWithoutColour,
                         ::testing::Values(RenditionCase{0x1E, "\x1b[0;1m"},
                                           RenditionCase{0x0E, "\x1b[0;1m"},
                                           RenditionCase{0x4E, "\x1b[0;1m"},
                                           RenditionCase{0x1F, "\x1b[0m"},
                                           RenditionCase{0x0F, "\x1b[0m"},
                                           RenditionCase{0x06, "\x1b[0m"},
                                           RenditionCase{0xE1, "\x1b[0m"},
                                           RenditionCase{0x0A, "\x1b[0m"}));

// The whole screen without colour: every glyph as in colour, no cell with a
// colour of its own, bold exactly where the foreground is yellow, and an SGR
// only where bold and plain change.
TEST_F(Renderer, WithoutColourTheCellsAreBoldOrPlainAndKeepTheirGlyphs) {
  // The fixture has already started the frame in colour, so it is started again with the flag set.
  // StartFrame has to leave the flag alone, as the restart further down relies on it.
  frame.Monochrome = true;
  StartFrame(frame, ScreenRows, ScreenColumns);
  CellScreen screen = BlankScreen();
  for (int row = 0; row < ScreenRows; ++row) {
    for (int column = 0; column < ScreenColumns; ++column) {
      const int n = row * ScreenColumns + column;
      // Capitals only, so that counting the letter m counts nothing but SGR sequences.
      screen.Cells[row][column] =
          Cell{static_cast<std::uint8_t>('A' + n % 26),
               static_cast<std::uint8_t>(column % 3 == 0 ? 0x1E : (n % 7 == 0 ? 0x4E : n * 7 / 5))};
    }
  }
  // The expected number of SGR sequences: one for the first cell, whatever it holds, then one
  // wherever yellow starts or stops in reading order, row ends included.
  int changes = 0;
  bool last = false;
  for (int row = 0; row < ScreenRows; ++row) {
    for (int column = 0; column < ScreenColumns; ++column) {
      const bool yellow = (screen.Cells[row][column].Attr & 0x0F) == 0x0E;
      if ((row == 0 && column == 0) || yellow != last) ++changes;
      last = yellow;
    }
  }
  const std::string bytes = Frame(screen);
  EXPECT_EQ(Count(bytes, "m"), changes);
  for (int row = 0; row < ScreenRows; ++row) {
    for (int column = 0; column < ScreenColumns; ++column) {
      const Cell& cell = screen.Cells[row][column];
      ASSERT_EQ(terminal.Char(row, column), Cp437CodePoint(cell.Char));
      ASSERT_EQ(terminal.Foreground(row, column), -1) << "row " << row << " column " << column;
      ASSERT_EQ(terminal.Background(row, column), -1) << "row " << row << " column " << column;
      ASSERT_EQ(terminal.Bold(row, column), (cell.Attr & 0x0F) == 0x0E)
          << "row " << row << " column " << column;
    }
  }
  // A change of colour that keeps bold (as the last cell sent is) sends no
  // SGR; a resized terminal keeps the screen without colour.
  ASSERT_EQ(screen.Cells[24][79].Attr & 0x0F, 0x0E);
  // Cell 24,79 was the last one sent: n = 1999 gives attribute 2798 - 2560 = 0xEE, so the terminal
  // is still bold. This cell goes from 0x1E to 0x6E, bold both times.
  screen.Cells[4][0].Attr = 0x6E;
  EXPECT_EQ(Count(Frame(screen), "m"), 0);
  StartFrame(frame, ScreenRows, ScreenColumns);
  TerminalModel fresh(ScreenRows, ScreenColumns);
  std::string again;
  BuildFrame(frame, screen, again);
  fresh.Feed(again);
  EXPECT_EQ(fresh.Foreground(4, 1), -1);
  EXPECT_TRUE(fresh.Bold(4, 0));
  EXPECT_FALSE(fresh.Bold(4, 1));
}

TEST_F(Renderer, CursorHiddenShownAndMoved) {
  CellScreen screen = BlankScreen();
  Frame(screen);
  screen.CursorVisible = false;
  // Hiding sends no move, since the position has not changed.
  EXPECT_EQ(Frame(screen), "\x1b[?25l");
  EXPECT_FALSE(terminal.CursorVisible());
  screen.CursorVisible = true;
  screen.CursorRow = 6;
  screen.CursorColumn = 6;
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
  // The changed cell leaves the terminal's cursor behind the Q, so the frame has to move it back
  // to row 19, column 30. That move is eight bytes long and comes last.
  EXPECT_EQ(bytes.substr(bytes.size() - 8), "\x1b[20;31H");
  ExpectShows(terminal, screen);
}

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

// The terminal shows the screen's cells from (top, left) on, and the cursor
// at its place in that view.
void ExpectShowsView(const TerminalModel& terminal, const CellScreen& screen, int top, int left) {
  // The view has to lie within the screen, as these sums index its cells directly. The cursor
  // check expects a screen whose CursorVisible is set, as in the pattern screen.
  for (int row = 0; row < terminal.Rows(); ++row) {
    for (int column = 0; column < terminal.Columns(); ++column) {
      const Cell& cell = screen.Cells[top + row][left + column];
      ASSERT_EQ(terminal.Char(row, column), Cp437CodePoint(cell.Char))
          << "row " << row << " column " << column;
      ASSERT_EQ(terminal.Attr(row, column), cell.Attr) << "row " << row << " column " << column;
    }
  }
  // A cursor outside the view is not shown.
  const int row = screen.CursorRow - top;
  const int column = screen.CursorColumn - left;
  const bool inView = row >= 0 && row < terminal.Rows() && column >= 0 && column < terminal.Columns();
  EXPECT_EQ(terminal.CursorVisible(), inView);
  if (!inView) return;
  EXPECT_EQ(terminal.CursorRow(), row);
  EXPECT_EQ(terminal.CursorColumn(), column);
}

struct ViewStep {
  int cursorRow, cursorColumn;  // on the screen
  int top, left;                // the screen cell the terminal then shows at its top-left
};

struct ViewCase {
  const char* name;
  int rows, columns;
  std::vector<ViewStep> steps;
};

class RendererView : public ::testing::TestWithParam<ViewCase> {};

// A terminal smaller than the screen that holds the work window's inside
// shows the view centred on the work window; along a side too small for
// that, the part that holds the cursor, with as much as fits before it: a
// prompt on row 19 of an 80x12 terminal, one ending in column 74 of a 60x20
// one. That view moves back when the cursor does, and every move paints the
// view whole.
TEST_P(RendererView, FollowsTheCursor) {
  const ViewCase& view = GetParam();
  TerminalFrame frame{};
  StartFrame(frame, view.rows, view.columns);
  TerminalModel terminal(view.rows, view.columns);
  CellScreen screen = PatternScreen();
  for (const ViewStep& step : view.steps) {
    screen.CursorRow = static_cast<std::uint8_t>(step.cursorRow);
    screen.CursorColumn = static_cast<std::uint8_t>(step.cursorColumn);
    std::string bytes;
    BuildFrame(frame, screen, bytes);
    terminal.Feed(bytes);
    SCOPED_TRACE("cursor at row " + std::to_string(step.cursorRow) + " column " +
                 std::to_string(step.cursorColumn));
    ExpectShowsView(terminal, screen, step.top, step.left);
    if (::testing::Test::HasFatalFailure()) return;
    // A cell changed within the view is sent alone.
    screen.Cells[step.top][step.left].Char ^= 0x01;
    bytes.clear();
    BuildFrame(frame, screen, bytes);
    terminal.Feed(bytes);
    // Even the smallest view here, 5 by 20, has 100 cells and would need at least 100 bytes whole,
    // so a length below 40 shows that the view was not painted again.
    EXPECT_LT(bytes.size(), 40u);
    ExpectShowsView(terminal, screen, step.top, step.left);
  }
}

// Rows and columns are worked out apart. Where the view follows the cursor, it starts at the
// cursor's place less the size minus 1, or at 0: with 12 rows, row 19 gives 19 - 11 = 8; with 60
// columns, column 74 gives 74 - 59 = 15. The centred starts equal (27 - rows) / 2 and (82 -
// columns) / 2 in whole numbers, held to 25 - rows and 80 - columns: 17 rows give 5, 69 columns
// give 6, 25 rows give 0.
INSTANTIATE_TEST_SUITE_P(
    Sizes, RendererView,
    ::testing::Values(
        ViewCase{"Rows12", 12, 80, {{0, 0, 0, 0}, {11, 40, 0, 0}, {12, 6, 1, 0}, {19, 32, 8, 0},
                                    {6, 6, 0, 0}, {24, 79, 13, 0}}},
        // 20 rows hold the work window: they stay centred on it, rows 3 to 22.
        ViewCase{"Columns60Rows20", 20, 60, {{19, 32, 3, 0}, {19, 74, 3, 15}, {19, 59, 3, 0},
                                             {20, 60, 3, 1}, {24, 79, 3, 20}, {0, 0, 3, 0}}},
        // Where the work window's inside fits, the view stays centred on it
        // wherever the cursor goes.
        ViewCase{"Centred80x16", 16, 80, {{19, 32, 5, 0}, {0, 0, 5, 0}, {24, 79, 5, 0}}},
        ViewCase{"Centred80x17", 17, 80, {{19, 32, 5, 0}, {24, 79, 5, 0}}},
        ViewCase{"Centred80x24", 24, 80, {{19, 32, 1, 0}, {0, 0, 1, 0}}},
        ViewCase{"Centred80x15", 15, 80, {{19, 32, 6, 0}, {24, 79, 6, 0}}},
        ViewCase{"Centred69x14", 14, 69, {{19, 32, 6, 6}, {0, 0, 6, 6}, {24, 79, 6, 6}}},
        ViewCase{"Centred70x14", 14, 70, {{19, 32, 6, 6}}},
        ViewCase{"Centred71x25", 25, 71, {{19, 74, 0, 5}, {0, 0, 0, 5}}},
        ViewCase{"Centred75x25", 25, 75, {{19, 74, 0, 3}}},
        ViewCase{"Centred79x25", 25, 79, {{19, 74, 0, 1}, {0, 79, 0, 1}}},
        ViewCase{"Tiny", 5, 20, {{19, 32, 15, 13}, {19, 33, 15, 14}, {5, 5, 1, 0}}}),
    [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

struct BelowCase {
  const char* name;
  int rows, columns;
  int cursorRow;    // of the last frame
  int row;          // the screen row asked for
  const char* bytes;
  int terminalRow;  // where the terminal's cursor then stands
};

class RendererCursorToRow : public ::testing::TestWithParam<BelowCase> {};

// The cursor left for what runs after the program: the row asked for, in the
// view; below the terminal's last row, a new line there instead.
TEST_P(RendererCursorToRow, GoesToColumnOneOfTheRow) {
  const BelowCase& below = GetParam();
  TerminalFrame frame{};
  StartFrame(frame, below.rows, below.columns);
  TerminalModel terminal(below.rows, below.columns);
  CellScreen screen = PatternScreen();
  screen.CursorRow = static_cast<std::uint8_t>(below.cursorRow);
  std::string bytes;
  // A frame has to be built first, because the view in which AppendCursorToRow counts follows from
  // the cursor of the last frame.
  BuildFrame(frame, screen, bytes);
  terminal.Feed(bytes);
  bytes.clear();
  AppendCursorToRow(frame, below.row, bytes);
  EXPECT_EQ(bytes, below.bytes);
  terminal.Feed(bytes);
  EXPECT_EQ(terminal.CursorRow(), below.terminalRow);
  EXPECT_EQ(terminal.CursorColumn(), 0);
}

// With 12 rows and the cursor on row 19 the view starts at row 8, so row 21 would be the
// terminal's row 13, past its last, 11. The move goes to 12;1 instead, and the line feed scrolls
// while the cursor stays on row 11.
INSTANTIATE_TEST_SUITE_P(
    Rows, RendererCursorToRow,
    ::testing::Values(BelowCase{"BelowTheWorkWindow", 25, 80, 9, 21, "\x1b[22;1H", 21},
                      BelowCase{"BelowTheScreenOnALargerTerminal", 40, 100, 9, 25, "\x1b[26;1H", 25},
                      BelowCase{"BelowTheWholeScreen", 25, 80, 9, 25, "\x1b[25;1H\r\n", 24},
                      BelowCase{"InASmallView", 12, 80, 5, 10, "\x1b[11;1H", 10},
                      BelowCase{"BelowASmallView", 12, 80, 19, 21, "\x1b[12;1H\r\n", 11}),
    [](const ::testing::TestParamInfo<BelowCase>& info) { return std::string(info.param.name); });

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
      if (row < ScreenRows && column < ScreenColumns) continue;
      ASSERT_EQ(terminal.Char(row, column), U' ') << "row " << row << " column " << column;
    }
  }
}

// Many small changes in a row, as the window service makes them: after each
// frame the terminal shows exactly the screen.
TEST_F(Renderer, ASequenceOfChangesKeepsTheTerminalInStep) {
  // The fixed seed gives the same changes on each run, so a failure can be repeated.
  std::mt19937 random(437);
  CellScreen screen = BlankScreen();
  Frame(screen);
  for (int step = 0; step < 300; ++step) {
    const int changes = static_cast<int>(random() % 40);
    for (int i = 0; i < changes; ++i) {
      const int row = static_cast<int>(random() % ScreenRows);
      const int column = static_cast<int>(random() % ScreenColumns);
      const int run = 1 + static_cast<int>(random() % 12);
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
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace kolv
