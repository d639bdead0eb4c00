/*
 * Checks the program's opening and closing of its two-window screen together with the file list
 * that goes with it. Opening must draw banner and work window, make the work window current, store
 * both handles in the shared program state and empty the list head; closing must undo all of it
 * and give back the storage. The tests read the outcome from the in-memory screen, from Program()
 * and from the count of storage in use. The platform has to be started before the screen is
 * opened, and the fixture does that for each test.
 */
#include "screen/screen_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "common/program_state.h"
#include "platform/cell_screen.h"
#include "platform/storage.h"
#include "platform/virtual/virtual_screen.h"
#include "support/in_process.h"
#include "support/screen_dump.h"

namespace kolv {
namespace {

class ScreenLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { StartTestPlatform(1 << 20, "", nullptr, nullptr, &display); }

  VirtualDisplay display;
};

const char OpenedScreen[] = R"(

     ┌─────────────────────────────────────────────────────────────────────┐
     │      Kolv - Quindle                                                 │
     └─────────────────────────────────────────────────────────────────────┘

     ┌─────────────────────────────────────────────────────────────────────┐
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     │                                                                     │
     └─────────────────────────────────────────────────────────────────────┘




)";

// All four edges belong to the window, matching how window definitions count them.
bool InWindow(int column, int row, int left, int top, int right, int bottom) {
  return column >= left && column <= right && row >= top && row <= bottom;
}

// The attribute every cell should have with both windows open.
std::uint8_t OpenedAttr(int column, int row) {
  // The inside has to be tested before the frame, because the frame's rectangle contains it: cell
  // (6,6) lies in both and must give 0x1F, while (5,5) falls through to 0x1E.
  if (InWindow(column, row, 6, 6, 74, 19)) return 0x1F;  // work window inside
  if (InWindow(column, row, 5, 1, 75, 3)) return 0x1E;   // banner: frame and inside
  if (InWindow(column, row, 5, 5, 75, 20)) return 0x1E;  // work window frame
  return 0x0F;                                           // the background
}

TEST_F(ScreenLayoutTest, OpenScreenShowsTheBannerAndAnEmptyCurrentWorkWindow) {
  FileList list;
  DirNode leftOver{};  // whatever the head held before
  // Both ends point at a node that was never allocated from the heap. OpenScreen has to overwrite
  // them without following or releasing what they hold.
  list.FirstDir = list.LastDir = &leftOver;
  OpenScreen(list);

  EXPECT_EQ(DumpScreen(Screen()), ScreenText(OpenedScreen));
  for (int row = 0; row < ScreenRows; ++row)
    for (int column = 0; column < ScreenColumns; ++column)
      ASSERT_EQ(AttrAt(Screen(), column, row), OpenedAttr(column, row)) << column << "," << row;
  EXPECT_EQ(DumpRegion(Screen(), 6, 2, 25, 2), "      Kolv - Quindle\n");

  // The work window is current and holds the cursor at its (1,1).
  EXPECT_TRUE(Screen().CursorVisible);
  EXPECT_EQ(Screen().CursorColumn, 6);
  EXPECT_EQ(Screen().CursorRow, 6);
  // No window is named here, so the text shows which one is current.
  WriteText("into the work window");
  EXPECT_EQ(DumpRegion(Screen(), 6, 6, 74, 6), "into the work window\n");

  EXPECT_NE(Program().BannerWindow, nullptr);
  EXPECT_NE(Program().WorkWindow, nullptr);
  EXPECT_EQ(list.FirstDir, nullptr);
  EXPECT_EQ(list.LastDir, nullptr);
}

TEST_F(ScreenLayoutTest, CloseScreenLeavesABlankScreenWithTheCursorTopLeft) {
  // Measured before OpenScreen, so the comparison at the end covers the windows as well as the
  // list.
  std::size_t before = StorageInUse();
  FileList list;
  OpenScreen(list);
  char path[PathSize] = "D:\\WORK\\";
  AddDirectory(list, path);
  SearchRecord record{};
  CopyText(record.Name, "A.BAK");
  // Files go to the directory added last. LastDir is null after OpenScreen, so AddDirectory has to
  // come first.
  AddFile(list.LastDir->Files, record);
  AddFile(list.LastDir->Files, record);
  AddDirectory(list, path);
  AddFile(list.LastDir->Files, record);
  SetWindowTitle(Program().WorkWindow, " Deleting ... ");
  WriteText("D:\\WORK\\A.BAK");

  CloseScreen(list);

  EXPECT_EQ(DumpScreen(Screen()), std::string(ScreenRows, '\n'));
  // The dump shows characters only. A blank left in the work window's 0x1F would pass it, so the
  // colours are checked cell by cell.
  for (int row = 0; row < ScreenRows; ++row)
    for (int column = 0; column < ScreenColumns; ++column)
      ASSERT_EQ(AttrAt(Screen(), column, row), 0x0F) << column << "," << row;
  EXPECT_TRUE(Screen().CursorVisible);
  EXPECT_EQ(Screen().CursorColumn, 0);
  EXPECT_EQ(Screen().CursorRow, 0);
  EXPECT_EQ(Program().BannerWindow, nullptr);
  EXPECT_EQ(Program().WorkWindow, nullptr);
  // Windows, save-unders and every node of the list are back in the heap.
  EXPECT_EQ(StorageInUse(), before);
}

}  // namespace
}  // namespace kolv
