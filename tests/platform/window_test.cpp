/*
 * Drives the window service on an in-memory screen and compares the resulting cells, colours,
 * cursor and termination reports with what is expected. The fixture starts the platform afresh for
 * a test, the test opens windows and writes to the current one, and the checks read the picture
 * back through Screen(), mostly as text dumps. Writing goes to the window current at that moment,
 * so the order of opening and closing decides where text lands. Output positions inside a window
 * count from one, while screen cells count from zero. Misuse of a handle ends the run, so those
 * cases go through RunUnwindingCaptured, which hands back the exit code and the output.
 */
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "platform/cell_screen.h"
#include "platform/storage.h"
#include "platform/termination.h"
#include "platform/virtual/virtual_screen.h"
#include "support/in_process.h"
#include "support/screen_dump.h"

namespace kolv {
namespace {

constexpr char Frame[] = "\xDA\xC4\xBF\xB3\xB3\xC0\xC4\xD9";

// The bounds are inclusive and take in the frame. An attribute holds the background in its high
// four bits and the foreground in the low four: the frame's 0x0E on 0x01 reads back as 0x1E, the
// default text as 0x1F.
WindowDef Framed(std::uint16_t left, std::uint16_t top, std::uint16_t right,
                 std::uint16_t bottom, std::uint8_t textFg = 0x0F, std::uint8_t textBg = 0x01) {
  WindowDef def{left, top, right, bottom, textFg, textBg, true, true, false, true, {}, 0x0E, 0x01};
  CopyText(def.FrameGlyphs, Frame);
  return def;
}

// The geometry of the program's work window: 69 x 14 inside, at screen
// column 6, row 6.
WindowDef WorkLike() { return Framed(5, 5, 75, 20); }
// These are WorkLike's bounds less one frame cell on each side: 6 to 74 gives 69 columns, 6 to 19
// gives 14 rows. They must change together with WorkLike.
constexpr int InsideLeft = 6, InsideTop = 6, InsideRight = 74, InsideBottom = 19;

class WindowTest : public ::testing::Test {
 protected:
  // The platform gets the addresses of both members, so these have to live as long as the run that
  // uses them.
  void SetUp() override { StartTestPlatform(1 << 20, "", nullptr, &keys, &display); }

  ScriptedKeys keys;
  VirtualDisplay display;
};

// A dump leaves out blanks at the end of a row and carries no colours, so attributes need a check
// of their own.
std::string Inside() {
  return DumpRegion(Screen(), InsideLeft, InsideTop, InsideRight, InsideBottom);
}

// Inside rows from the top; the rest of the 14 rows blank.
std::string Rows(std::vector<std::string> rows) {
  // Resizing pads a short list with empty rows, and would silently cut one of more than 14.
  rows.resize(14);
  std::string text;
  for (const std::string& row : rows) text += row + '\n';
  return text;
}

// Compares characters and attributes only; cursor position and visibility are not part of it.
bool SameCells(const CellScreen& a, const CellScreen& b) {
  for (int row = 0; row < ScreenRows; ++row)
    for (int column = 0; column < ScreenColumns; ++column)
      if (a.Cells[row][column].Char != b.Cells[row][column].Char ||
          a.Cells[row][column].Attr != b.Cells[row][column].Attr)
        return false;
  return true;
}

// Takes screen coordinates from zero, and fails for a hidden cursor even when its position is
// right.
void ExpectCursorAt(int column, int row) {
  EXPECT_TRUE(Screen().CursorVisible);
  EXPECT_EQ(Screen().CursorColumn, column);
  EXPECT_EQ(Screen().CursorRow, row);
}

TEST_F(WindowTest, StartCoversTheScreenWithBlanksAndShowsTheCursorTopLeft) {
  // Left over from an earlier run in this process.
  WindowHandle earlier = OpenWindow(WorkLike());
  // Puts characters, a frame and another colour on the screen, so that a second start which failed
  // to clear it would be noticed.
  WriteText("earlier run");
  (void)earlier;

  // The second start in the same test is the one under test; the fixture has already done the
  // first.
  StartTestPlatform(1 << 20, "", nullptr, &keys, &display);
  for (int row = 0; row < ScreenRows; ++row)
    for (int column = 0; column < ScreenColumns; ++column) {
      // ASSERT stops at the first wrong cell, where EXPECT could report every cell of the screen.
      ASSERT_EQ(CharAt(Screen(), column, row), 0x20) << column << "," << row;
      ASSERT_EQ(AttrAt(Screen(), column, row), 0x0F) << column << "," << row;
    }
  ExpectCursorAt(0, 0);
  EXPECT_EQ(Screen().CursorStart, 6);
  EXPECT_EQ(Screen().CursorEnd, 7);
  // The background takes console output from its top-left cell.
  WriteText("DOS");
  EXPECT_EQ(DumpRegion(Screen(), 0, 0, 79, 0), "DOS\n");
  EXPECT_EQ(AttrAt(Screen(), 0, 0), 0x0F);
  ExpectCursorAt(3, 0);
}

TEST_F(WindowTest, OpenDrawsFrameAndBlankInsideAndTakesTheCursor) {
  // Columns 2 to 8 and rows 1 to 4 with the frame leave an inside of columns 3 to 7 and rows 2 to
  // 3, so the cursor is expected at 3,2.
  OpenWindow(Framed(2, 1, 8, 4, 0x0F, 0x01));
  EXPECT_EQ(DumpRegion(Screen(), 0, 0, 10, 5), ScreenText(R"(

  ┌─────┐
  │     │
  │     │
  └─────┘

)"));
  EXPECT_EQ(AttrAt(Screen(), 2, 1), 0x1E);
  EXPECT_EQ(AttrAt(Screen(), 8, 4), 0x1E);
  EXPECT_EQ(AttrAt(Screen(), 3, 2), 0x1F);
  EXPECT_EQ(AttrAt(Screen(), 7, 3), 0x1F);
  // One column right of the frame the background's own colour must remain.
  EXPECT_EQ(AttrAt(Screen(), 9, 2), 0x0F);
  ExpectCursorAt(3, 2);
}

using WriteSteps = void (*)();

// The steps are a plain function pointer, which only a lambda without captures converts to. Longer
// texts shared by the cases therefore stand at namespace scope.
struct WriteCase {
  const char* name;
  WriteSteps steps;
  std::vector<std::string> rows;  // the inside, from its top row
  // Both count from one within the window's inside.
  int column, row;                // output position afterwards
};

// Exactly one full inside row of the work window.
const std::string X69(69, 'x');

// Fifteen full rows, 'a' to 'o', then "end": one text for all of them.
const std::string RowsOfLetters = [] {
  // 15 full rows and "end" need 16 rows where 14 fit, so the rows of 'a' and 'b' scroll away and
  // 'c' becomes the top row.
  std::string text;
  for (char letter = 'a'; letter <= 'o'; ++letter) text += std::string(69, letter);
  return text + "end";
}();

void WriteLines(int count) {
  for (int i = 1; i <= count; ++i) {
    if (i > 1) WriteNewLine();
    std::string line = "line " + std::to_string(i);
    WriteText(line.c_str(), line.size());
  }
}

class WindowWriteTest : public WindowTest, public ::testing::WithParamInterface<WriteCase> {};

// Opens the work window before the steps run, so a case starts at column 1, row 1 of an empty
// inside.
TEST_P(WindowWriteTest, CellsAndOutputPosition) {
  const WriteCase& c = GetParam();
  OpenWindow(WorkLike());
  c.steps();
  EXPECT_EQ(Inside(), Rows(c.rows));
  // Covers rows blanked by scrolling or clearing too: they must take the window's text colour, not
  // the background's.
  for (int row = InsideTop; row <= InsideBottom; ++row)
    for (int column = InsideLeft; column <= InsideRight; ++column)
      ASSERT_EQ(AttrAt(Screen(), column, row), 0x1F) << column << "," << row;
  // The frame is never written over.
  EXPECT_EQ(DumpRegion(Screen(), 5, 5, 75, 5), "┌" + [] {
    std::string edge;
    // The edge is built in a loop because the glyph takes several bytes in UTF-8, which the
    // repeating constructor of std::string cannot handle.
    for (int i = 0; i < 69; ++i) edge += "─";
    return edge;
  }() + "┐\n");
  for (int row = InsideTop; row <= InsideBottom; ++row) {
    EXPECT_EQ(CharAt(Screen(), 5, row), 0xB3);
    EXPECT_EQ(CharAt(Screen(), 75, row), 0xB3);
  }
  // Turns a window position counted from one into a screen cell: "Hello" ends at column 6, row 1,
  // which is screen column 11, row 6.
  ExpectCursorAt(InsideLeft + c.column - 1, InsideTop + c.row - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, WindowWriteTest,
    ::testing::Values(
        WriteCase{"PlainText", [] { WriteText("Hello"); }, {"Hello"}, 6, 1},
        WriteCase{"TextStopsAtItsNul", [] { WriteText("AB\0CD"); }, {"AB"}, 3, 1},
        WriteCase{"TextStopsAtItsSize", [] { WriteText("ABCDEF", 3); }, {"ABC"}, 4, 1},
        WriteCase{"WrapsAtTheLastColumn",
                  [] {
                    // Filling the last column wraps at once, so "yz" starts in column 1 of row 2
                    // and leaves the position at column 3.
                    WriteText(X69.c_str(), X69.size());
                    WriteText("yz");
                  },
                  {X69, "yz"}, 3, 2},
        WriteCase{"FullRowThenLineEndLeavesAnEmptyRow",
                  [] {
                    // The full row has already moved the position to row 2; the line end then
                    // moves on to row 3, and row 2 stays empty.
                    WriteText(X69.c_str(), X69.size());
                    WriteNewLine();
                    WriteText("after");
                  },
                  {X69, "", "after"}, 6, 3},
        WriteCase{"ScrollsAtTheLastRow", [] { WriteLines(16); },
                  {"line 3", "line 4", "line 5", "line 6", "line 7", "line 8", "line 9", "line 10",
                   "line 11", "line 12", "line 13", "line 14", "line 15", "line 16"},
                  8, 14},
        WriteCase{"WrapOnTheLastRowScrolls",
                  [] {
                    // Stands in row 1 only to be scrolled away.
                    WriteText("top");
                    // The last cell of the inside: 'X' fills it, the wrap scrolls its row up to
                    // 13, and 'Y' opens the new row 14.
                    MoveCursorTo(69, 14);
                    WriteText("XY");
                  },
                  {"", "", "", "", "", "", "", "", "", "", "", "", std::string(68, ' ') + "X", "Y"},
                  2, 14},
        WriteCase{"LineFeedKeepsTheColumn", [] { WriteText("AB\nCD"); }, {"AB", "  CD"}, 5, 2},
        WriteCase{"LineFeedOnTheLastRowScrolls",
                  [] {
                    WriteText("first");
                    // "last" takes columns 3 to 6. The line feed scrolls it up to row 13 and keeps
                    // the position at column 7.
                    MoveCursorTo(3, 14);
                    WriteText("last\n");
                  },
                  {"", "", "", "", "", "", "", "", "", "", "", "", "  last"}, 7, 14},
        WriteCase{"CarriageReturnOverwritesFromColumnOne",
                  [] { WriteText("long earlier text\rshort"); }, {"shortearlier text"}, 6, 1},
        WriteCase{"CarriageReturnThenClearToLineEnd",
                  [] {
                    WriteText("long earlier text\rshort");
                    // Clears from the position after "short" to the end of the row and leaves the
                    // position where it is.
                    ClearToLineEnd();
                  },
                  {"short"}, 6, 1},
        WriteCase{"BackspaceBlanksTheCellBefore", [] { WriteText("ABC\b\b"); }, {"A"}, 2, 1},
        WriteCase{"BackspaceAtColumnOneDoesNothing", [] { WriteText("\bA\r\bB"); }, {"B"}, 2, 1},
        WriteCase{"FormFeedClears", [] { WriteText("AB\r\nCD\fE"); }, {"E"}, 2, 1},
        WriteCase{"BellPlacesNothing", [] { WriteText("A\aB"); }, {"AB"}, 3, 1},
        WriteCase{"OtherControlCodesShowAsGlyphs", [] { WriteText("A\tB\x01\x1B\x7F"); },
                  {"A{09}B{01}{1B}{7F}"}, 7, 1},
        WriteCase{"ARunCrossingTheLastColumnGoesOnInTheNextRow",
                  [] {
                    // Four columns remain from 66 to 69: they take "ABCD", and "EFG" goes to the
                    // next row.
                    MoveCursorTo(66, 1);
                    WriteText("ABCDEFG");
                  },
                  {std::string(65, ' ') + "ABCD", "EFG"}, 4, 2},
        WriteCase{"ARunOverManyRowsScrolls",
                  [] { WriteText(RowsOfLetters.c_str(), RowsOfLetters.size()); },
                  {std::string(69, 'c'), std::string(69, 'd'), std::string(69, 'e'),
                   std::string(69, 'f'), std::string(69, 'g'), std::string(69, 'h'),
                   std::string(69, 'i'), std::string(69, 'j'), std::string(69, 'k'),
                   std::string(69, 'l'), std::string(69, 'm'), std::string(69, 'n'),
                   std::string(69, 'o'), "end"},
                  4, 14},
        WriteCase{"CodesThatActWithinARun", [] { WriteText("AB\bC\rD\nE\aF"); }, {"DC", " EF"},
                  4, 2},
        WriteCase{"CodesThatActRightAfterAFullRow",
                  [] {
                    // After the full row the position is column 1 of row 2. The backspace must not
                    // reach back into row 1, and the carriage return stays in row 2, where 'Z'
                    // lands.
                    const std::string text = X69 + "\b\rZ";
                    WriteText(text.c_str(), text.size());
                  },
                  {X69, "Z"}, 2, 2},
        WriteCase{"WithoutWrappingTheLastCellTakesTheRestOfARun",
                  [] {
                    // Opens a second window exactly over the one the test body opened, since
                    // wrapping is set by the definition. The later checks then see this one.
                    WindowDef def = WorkLike();
                    def.WrapLines = false;
                    OpenWindow(def);
                    // 'A' to 'C' take columns 66 to 68; 'D' to 'G' all go to column 69, where the
                    // last one remains. The position has not left row 1, so "\rZ" overwrites its
                    // first cell.
                    MoveCursorTo(66, 1);
                    WriteText("ABCDEFG\rZ");
                  },
                  {"Z" + std::string(64, ' ') + "ABCG"}, 2, 1},
        WriteCase{"MoveCursorToClampsToTheInside",
                  [] {
                    // Zero lies below the range and becomes column 1, row 1.
                    MoveCursorTo(0, 0);
                    WriteText("a");
                    // Column 500 becomes 69, so 'b' shows in the last cell of row 3.
                    MoveCursorTo(500, 3);
                    WriteText("b");
                    MoveCursorTo(2, 500);
                  },
                  {"a", "", std::string(68, ' ') + "b"}, 2, 14},
        WriteCase{"ClearWindowBlanksAndGoesHome",
                  [] {
                    WriteLines(5);
                    ClearWindow();
                    WriteText("new");
                  },
                  {"new"}, 4, 1}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, BellBeepsOnTheDisplayAndWorksWithoutOne) {
  OpenWindow(WorkLike());
  WriteText("\a\a");
  EXPECT_EQ(display.beeps, 2);
  // From here on the bell has no display to go to; the 'A' in the first inside cell shows that
  // writing goes on and the bell takes no cell.
  StartTestPlatform(1 << 20);  // no display at all
  OpenWindow(WorkLike());
  WriteText("\aA");
  EXPECT_EQ(CharAt(Screen(), InsideLeft, InsideTop), 'A');
}

TEST_F(WindowTest, EachOperationReportsOneChange) {
  OpenWindow(WorkLike());
  // Read after opening, so that changes reported by the opening itself do not count.
  int before = display.changes;
  // 5000 characters fill 72 rows of 69 and part of another, so this single write wraps and scrolls
  // many times and must still report one change.
  std::string many(5000, 'w');
  WriteText(many.c_str(), many.size());
  EXPECT_EQ(display.changes, before + 1);
  WriteNewLine();
  EXPECT_EQ(display.changes, before + 2);
}

TEST_F(WindowTest, ScrollingLeavesFrameTitleAndOtherWindowsUntouched) {
  // Has a single inside row, row 2, right above the work window, so a scroll reaching too far up
  // would damage it.
  WindowDef banner = Framed(5, 1, 75, 3, 0x0E, 0x01);
  OpenWindow(banner);
  WriteText("      Kolv - Quindle");
  WindowHandle work = OpenWindow(WorkLike());
  SetWindowTitle(work, " Searching ");
  WriteLines(20);
  EXPECT_EQ(DumpScreen(Screen()), ScreenText(R"(

     ┌─────────────────────────────────────────────────────────────────────┐
     │      Kolv - Quindle                                                 │
     └─────────────────────────────────────────────────────────────────────┘

     ┌ Searching ──────────────────────────────────────────────────────────┐
     │line 7                                                               │
     │line 8                                                               │
     │line 9                                                               │
     │line 10                                                              │
     │line 11                                                              │
     │line 12                                                              │
     │line 13                                                              │
     │line 14                                                              │
     │line 15                                                              │
     │line 16                                                              │
     │line 17                                                              │
     │line 18                                                              │
     │line 19                                                              │
     │line 20                                                              │
     └─────────────────────────────────────────────────────────────────────┘




)"));
  // The same value comes from two sources: here it is the banner's text colour, and below it is
  // the frame colour, which a title takes over.
  EXPECT_EQ(AttrAt(Screen(), 6, 2), 0x1E);
  EXPECT_EQ(AttrAt(Screen(), 7, 5), 0x1E);
}

struct TitleCase {
  const char* name;
  std::vector<std::string> titles;  // set one after another
  std::string topRow;
};

// Repeats the edge glyph a given number of times as UTF-8 text, to complete the expected top rows.
std::string Edge(int count) {
  std::string edge;
  for (int i = 0; i < count; ++i) edge += "─";
  return edge;
}

class WindowTitleTest : public WindowTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(WindowTitleTest, TopFrameRow) {
  const TitleCase& c = GetParam();
  WindowHandle window = OpenWindow(WorkLike());
  // Leaves the output position after "abc"; the "d" written later must follow directly, although
  // titles were set in between.
  WriteText("abc");
  for (const std::string& title : c.titles)
    SetWindowTitle(window, title.c_str(), title.size());
  EXPECT_EQ(DumpRegion(Screen(), 5, 5, 75, 5), c.topRow + "\n");
  // Corners, title and remaining edge all carry the frame colour.
  for (int column = 5; column <= 75; ++column) ASSERT_EQ(AttrAt(Screen(), column, 5), 0x1E);
  // Neither the inside nor the output position moves.
  WriteText("d");
  EXPECT_EQ(Inside(), Rows({"abcd"}));
}

// The edge fills what the title leaves of the 69 inside columns: " Files To Be Deleted " has 21
// characters, so 48 remain; " Deleting ... " has 14, so 55 remain.
INSTANTIATE_TEST_SUITE_P(
    Titles, WindowTitleTest,
    ::testing::Values(
        TitleCase{"StartsRightAfterTheCorner", {" Files To Be Deleted "},
                  "┌ Files To Be Deleted " + Edge(48) + "┐"},
        TitleCase{"CutToTheInsideWidth", {std::string(80, 'T')}, "┌" + std::string(69, 'T') + "┐"},
        TitleCase{"ShorterAfterLongerLeavesNoTrace",
                  {" Searching for D:\\WORK\\*.BAK in current and subdirectories ", " Deleting ... "},
                  "┌ Deleting ... " + Edge(55) + "┐"},
        TitleCase{"EmptyTitleRestoresTheEdge", {" Old ", ""}, "┌" + Edge(69) + "┐"}),
    [](const ::testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, ClosingShowsAgainWhatLayBeneath) {
  // Goes to row 0, where the lower window's top frame will hide it; it is looked for again once
  // both windows are closed.
  WriteText("background text");
  WindowHandle lower = OpenWindow(Framed(0, 0, 30, 10));
  WriteText("lower window");
  CellScreen beforeUpper = Screen();
  // Overlaps the lower window in columns 20 to 30 and rows 5 to 10, and has other text colours, so
  // a cell not restored shows in its attribute as well.
  WindowHandle upper = OpenWindow(Framed(20, 5, 60, 15, 0x00, 0x07));
  WriteText("upper");
  CloseWindow(upper);
  // CloseWindow clears the caller's handle.
  EXPECT_EQ(upper, nullptr);
  EXPECT_TRUE(SameCells(Screen(), beforeUpper));
  // The window beneath is current again, at its own output position.
  WriteText("!");
  EXPECT_EQ(DumpRegion(Screen(), 1, 1, 20, 1), "lower window!\n");
  CloseWindow(lower);
  EXPECT_EQ(DumpRegion(Screen(), 0, 0, 79, 0), "background text\n");
  EXPECT_EQ(AttrAt(Screen(), 0, 0), 0x0F);
}

TEST_F(WindowTest, ClosingACoveredWindowKeepsTheWindowAbove) {
  // Measured before either window exists, and compared at the end to show that closing in this
  // order gives back all the storage taken.
  std::size_t before = StorageInUse();
  WindowHandle lower = OpenWindow(Framed(0, 0, 30, 10));
  WriteText("lower");
  WindowHandle upper = OpenWindow(Framed(20, 5, 60, 15));
  WriteText("upper");
  // The lower window is still open here; only the cells within the upper one's bounds are used
  // from this copy.
  CellScreen upperAlone = Screen();
  CloseWindow(lower);
  EXPECT_EQ(lower, nullptr);
  // Only the cells of the lower window that lay outside the upper one change.
  for (int row = 0; row < ScreenRows; ++row)
    for (int column = 0; column < ScreenColumns; ++column) {
      // Window bounds are inclusive, so the upper window's frame belongs to it.
      bool inUpper = column >= 20 && column <= 60 && row >= 5 && row <= 15;
      const Cell& now = Screen().Cells[row][column];
      if (inUpper) {
        ASSERT_EQ(now.Char, upperAlone.Cells[row][column].Char) << column << "," << row;
        ASSERT_EQ(now.Attr, upperAlone.Cells[row][column].Attr) << column << "," << row;
      } else {
        ASSERT_EQ(now.Char, 0x20) << column << "," << row;
        ASSERT_EQ(now.Attr, 0x0F) << column << "," << row;
      }
    }
  // Beneath the upper window the background shows, not the closed window.
  CloseWindow(upper);
  // 25 empty rows: nothing of either window is left.
  EXPECT_EQ(DumpScreen(Screen()), std::string(25, '\n'));
  EXPECT_EQ(StorageInUse(), before);
}

TEST_F(WindowTest, TitleOfACoveredWindowShowsWhenUncovered) {
  WindowHandle lower = OpenWindow(Framed(0, 0, 30, 10));
  // Covers the whole screen, so setting the lower window's title must change no visible cell.
  WindowHandle upper = OpenWindow(Framed(0, 0, 79, 24));
  CellScreen covered = Screen();
  SetWindowTitle(lower, "Hidden");
  EXPECT_TRUE(SameCells(Screen(), covered));
  CloseWindow(upper);
  // The title was kept while hidden. The inside is 29 columns wide, and the six letters leave 23
  // for the edge.
  EXPECT_EQ(DumpRegion(Screen(), 0, 0, 30, 0), "┌Hidden" + Edge(23) + "┐\n");
  (void)lower;
}

TEST_F(WindowTest, CursorFollowsTheWindowThatLastGotIt) {
  WindowHandle shown = OpenWindow(Framed(0, 0, 30, 10));
  ExpectCursorAt(1, 1);
  WriteText("abc");
  ExpectCursorAt(4, 1);
  // Hiding must not lose the position: showing the cursor again brings it back after "abc".
  HideCursor();
  EXPECT_FALSE(Screen().CursorVisible);
  ShowCursor();
  ExpectCursorAt(4, 1);

  // A window without a cursor of its own leaves it where it is, unless it
  // covers that cell.
  WindowDef quiet = Framed(40, 0, 60, 5);
  quiet.CursorShown = false;
  WindowHandle aside = OpenWindow(quiet);
  ExpectCursorAt(4, 1);
  WindowDef cover = Framed(0, 0, 10, 5);
  // This window lies over cell 4,1 where the cursor stands, so the cursor has to go off until the
  // window closes.
  cover.CursorShown = false;
  WindowHandle over = OpenWindow(cover);
  EXPECT_FALSE(Screen().CursorVisible);
  CloseWindow(over);
  ExpectCursorAt(4, 1);
  CloseWindow(aside);

  // A window that still holds the cursor gets it back when the one that took
  // it later closes.
  WindowHandle later = OpenWindow(Framed(40, 10, 70, 20));
  ExpectCursorAt(41, 11);
  CloseWindow(later);
  ExpectCursorAt(4, 1);
  CloseWindow(shown);
  // Nothing was written to the background, so its cursor is still at the top left.
  ExpectCursorAt(0, 0);
}

TEST_F(WindowTest, CursorIsOffWhenNoWindowHoldsIt) {
  // Takes the cursor from the background first. The new window still shows its own, and once that
  // is hidden too, no window is left to show one.
  HideCursor();
  OpenWindow(Framed(0, 0, 30, 10));
  ExpectCursorAt(1, 1);
  HideCursor();
  EXPECT_FALSE(Screen().CursorVisible);
  // Neither moving nor writing may switch the cursor on again.
  MoveCursorTo(5, 5);
  WriteText("x");
  EXPECT_FALSE(Screen().CursorVisible);
}

TEST_F(WindowTest, DefinitionsOutsideTheScreenAreCutToIt) {
  // Cut to column 79 and row 24, the inside is 8 columns by 3 rows. The 26 letters need four rows,
  // so "abcdefgh" scrolls off.
  WindowDef wide = Framed(70, 20, 300, 200);
  OpenWindow(wide);
  WriteText("abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(DumpRegion(Screen(), 70, 20, 79, 24), ScreenText(R"(
┌────────┐
│ijklmnop│
│qrstuvwx│
│yz      │
└────────┘
)"));
  // Too small for a frame and an inside: the whole window is inside.
  WindowHandle column = OpenWindow(Framed(10, 10, 9, 12));
  // The left bound 10 lies right of the right bound 9; what remains is the single column 9 in rows
  // 10 to 12. Each letter fills a row, so 'q' wraps beneath 'p'.
  WriteText("pq");
  EXPECT_EQ(DumpRegion(Screen(), 8, 9, 10, 13), ScreenText(R"(

 p
 q


)"));
  // The text colour rather than the frame's 0x1E shows that no frame was drawn.
  EXPECT_EQ(AttrAt(Screen(), 9, 10), 0x1F);
  CloseWindow(column);
  EXPECT_EQ(DumpRegion(Screen(), 8, 9, 10, 13), std::string(5, '\n'));
}

struct InvalidCase {
  const char* name;
  void (*body)(WindowHandle stale);  // given the handle of a closed window
};

class WindowInvalidTest : public WindowTest, public ::testing::WithParamInterface<InvalidCase> {};

TEST_P(WindowInvalidTest, IsFatal) {
  OpenWindow(WorkLike());
  WriteText("kept");
  WindowHandle closed = OpenWindow(Framed(0, 0, 10, 3));
  // CloseWindow sets only the handle passed to it to null; this copy keeps the old value, now of a
  // closed window.
  WindowHandle stale = closed;
  CloseWindow(closed);
  CellScreen expected = Screen();
  // The report is console output of the work window, at its cursor after "kept".
  const std::string report = "Window, Fatal error : Invalid window";
  // Builds the expected picture from the one before the failure: "kept" fills four cells, so the
  // report starts at InsideLeft + 4, in the window's text colour.
  for (std::size_t i = 0; i < report.size(); ++i)
    expected.Cells[InsideTop][InsideLeft + 4 + i] = Cell{static_cast<std::uint8_t>(report[i]), 0x1F};
  CapturedRun run = RunUnwindingCaptured([stale] { GetParam().body(stale); });
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, std::string(report) + "\n");
  EXPECT_TRUE(SameCells(Screen(), expected)) << DumpScreen(Screen());
  // The work window's bottom frame is in row 20.
  EXPECT_EQ(display.leftAtRow, 21) << "below the work window";
  EXPECT_EQ(display.restores, 1);
  // The report again on the terminal put back, where it stays.
  EXPECT_EQ(display.restoresBeforeClosingLines, 1);
  EXPECT_EQ(display.closingLines, report + "\nkolv: no files deleted\n");
}

// Null and closed handles must give the same report, from closing as well as from setting a title.
INSTANTIATE_TEST_SUITE_P(
    Handles, WindowInvalidTest,
    ::testing::Values(
        InvalidCase{"CloseNil",
                    [](WindowHandle) {
                      // CloseWindow changes the handle it is given, so it needs a variable;
                      // SetWindowTitle takes nullptr directly.
                      WindowHandle none = nullptr;
                      CloseWindow(none);
                    }},
        InvalidCase{"CloseClosed", [](WindowHandle stale) { CloseWindow(stale); }},
        InvalidCase{"TitleNil", [](WindowHandle) { SetWindowTitle(nullptr, "T"); }},
        InvalidCase{"TitleClosed", [](WindowHandle stale) { SetWindowTitle(stale, "T"); }}),
    [](const ::testing::TestParamInfo<InvalidCase>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, HandlesOfAnEarlierRunAreInvalid) {
  WindowHandle stale = OpenWindow(WorkLike());
  // The new start must make the old handle invalid, although it was never closed in its own run.
  StartTestPlatform(1 << 20);
  CapturedRun run = RunUnwindingCaptured([&] { CloseWindow(stale); });
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "Window, Fatal error : Invalid window\n");
}

// Where the screen is drawn on standard output itself the report is drawn
// there once, as cells, and not sent again as it stands.
TEST_F(WindowTest, AReportOnTheScreensOwnOutputIsItsCellsAlone) {
  display.onStandardOutput = true;
  OpenWindow(WorkLike());
  // Columns 60 to 69 hold ten characters, "Window, Fa". The other 26 wrap from the last row, which
  // scrolls the first part up by one.
  MoveCursorTo(60, 14);
  CapturedRun run = RunUnwindingCaptured([] {
    WindowHandle none = nullptr;
    CloseWindow(none);
  });
  EXPECT_EQ(run.exitCode, 1);
  // Anything captured here would be the report sent a second time, besides its cells.
  EXPECT_EQ(run.output, "");
  // 36 characters from column 60 of the last row: wrapped, and scrolled up.
  EXPECT_EQ(DumpRegion(Screen(), InsideLeft + 59, InsideBottom - 1, InsideRight, InsideBottom - 1),
            "Window, Fa\n");
  EXPECT_EQ(DumpRegion(Screen(), InsideLeft, InsideBottom, InsideLeft + 25, InsideBottom),
            "tal error : Invalid window\n");
  for (int column = InsideLeft; column <= InsideLeft + 25; ++column)
    EXPECT_EQ(AttrAt(Screen(), column, InsideBottom), 0x1F);
  EXPECT_EQ(Screen().CursorRow, InsideBottom);
  // The cursor stands just after the 26 characters of the wrapped part.
  EXPECT_EQ(Screen().CursorColumn, InsideLeft + 26);
  EXPECT_EQ(display.leftAtRow, 21);
}

// With no window of the program open the background takes the report at its
// top-left corner; the cursor is left below the whole screen.
TEST_F(WindowTest, AReportBeforeAnyWindowStandsOnTheBackground) {
  CapturedRun run = RunUnwindingCaptured([] {
    WindowHandle none = nullptr;
    CloseWindow(none);
  });
  EXPECT_EQ(run.output, "Window, Fatal error : Invalid window\n");
  // 40 columns are enough for the report's 36 characters, so it is compared whole.
  EXPECT_EQ(DumpRegion(Screen(), 0, 0, 39, 0), "Window, Fatal error : Invalid window\n");
  EXPECT_EQ(AttrAt(Screen(), 0, 0), 0x0F);
  // Rows count from zero, so ScreenRows is the row just below the last one.
  EXPECT_EQ(display.leftAtRow, ScreenRows);
}

TEST_F(WindowTest, NoRoomForAWindowIsTheHeapsReport) {
  // The start itself gets by with a heap of 512; opening the work window does not, and the report
  // must name the storage service instead of the window service.
  StartTestPlatform(512);
  CapturedRun run = RunUnwindingCaptured([] { OpenWindow(WorkLike()); });
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "Storage, Fatal error : Heap overflow\n");
}

}  // namespace
}  // namespace kolv
