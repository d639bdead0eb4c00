// What the program writes is on the terminal at once, whatever it does next:
// here the deletion is held in the middle of an erase (the record's line of
// the file just erased waits for a pipe nobody reads yet), and the terminal
// shows that file's line all the same.

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

// The last file row of the work window as the terminal shows it, its name
// alone; empty when there is none.
std::string LastFileRow(const TerminalModel& terminal) {
  for (int row = 19; row >= 6; --row) {
    const std::string text = terminal.RowText(row);
    const std::size_t at = text.find("   F");
    if (at != std::string::npos) return text.substr(at + 3, 9);
  }
  return "";
}

TEST(OutputAtOnce, AFilesLineIsShownWhileItsEraseIsHeld) {
  TempTree tree;
  for (int i = 0; i < 3000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "WORK/F%04d.BAK", i);
    tree.AddFile(name, "x");
  }
  const std::string work = RealPath(tree.Path("WORK"));

  // The order of the list: the record of a look without deleting.
  PtyLaunch look;
  look.workingDirectory = work;
  look.arguments = {"*.BAK"};
  look.input = KeyInput::Pipe;
  look.pipedKeys = "n";
  look.errorFile = tree.Path("listed.txt");
  {
    PtyProgram program(look);
    ASSERT_EQ(program.StartError(), "");
    ASSERT_TRUE(program.WaitForExit());
  }
  std::vector<std::string> order;
  const std::string listed = FileBytes(look.errorFile);
  for (std::size_t at = listed.find('\n') + 1, end; (end = listed.find('\n', at)) != std::string::npos;
       at = end + 1)
    order.push_back(listed.substr(end - 10, 9));  // F0123.BAK of '/…/F0123.BAK'
  ASSERT_EQ(order.size(), 3000u) << listed.substr(0, 200);

  PtyLaunch launch;
  launch.workingDirectory = work;
  launch.arguments = {"*.BAK", "/N"};
  launch.errorPipe = true;
  PtyProgram program(launch);
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntilErrorPipeFull()) << program.Screen().Text();
  // Held in the write of the record's line of the last file erased.
  std::size_t gone = 0;
  for (const std::string& name : order) gone += access((work + "/" + name).c_str(), F_OK) != 0;
  ASSERT_GT(gone, 0u);
  ASSERT_LT(gone, order.size());
  const std::string held = order[gone - 1];
  EXPECT_TRUE(program.WaitUntil([&held](const TerminalModel& t) { return LastFileRow(t) == held; }))
      << "held at " << held << "\n" << program.Screen().Text();
  ASSERT_TRUE(program.ReadErrorPipe());
  EXPECT_EQ(program.ExitCode(), 0);
}

}  // namespace
}  // namespace kolv
