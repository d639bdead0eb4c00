// The manual page and the Debian package, as a user gets them.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/pty_harness.h"
#include "support/temp_tree.h"

namespace kolv {
namespace {

// Runs a shell command; its exit status and everything it printed.
struct Ran {
  int status;
  std::string output;
};

Ran RunShell(const std::string& command) {
  Ran ran{-1, ""};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return ran;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) ran.output.append(buffer, n);
  int status = pclose(pipe);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

bool Have(const char* tool) { return RunShell(std::string("command -v ") + tool).status == 0; }

TEST(ManualPage, RendersWithoutWarnings) {
  if (!Have("groff")) GTEST_SKIP() << "groff is not installed";
  const std::string page = std::string(KOLV_SOURCE_DIR) + "/doc/kolv.1";
  Ran ran = RunShell("groff -ww -z -man -Tutf8 '" + page + "'");
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.output, "");
  Ran text = RunShell("groff -man -Tutf8 -P-cbou '" + page + "'");
  for (const char* section : {"SYNOPSIS", "DESCRIPTION", "FILESPECS", "THE HOST AS DOS",
                              "EXIT STATUS", "SAFETY", "LIMITS", "CAVEATS", "EXAMPLES"})
    EXPECT_NE(text.output.find(section), std::string::npos) << section;
}

TEST(DebianPackage, InstallsAndRunsTheUsageScreenFromTheInstalledPath) {
  if (!Have("cpack") || !Have("dpkg")) GTEST_SKIP() << "cpack or dpkg is missing";
  TempTree tree;
  const std::string out = tree.Path("out");
  const std::string root = tree.Path("root");
  tree.AddDirectory("out");
  tree.AddDirectory("root/var/lib/dpkg/updates");
  tree.AddDirectory("root/var/lib/dpkg/info");
  tree.AddFile("root/var/lib/dpkg/status");

  Ran packed = RunShell("cpack -G DEB --config '" + std::string(KOLV_BUILD_DIR) +
                   "/CPackConfig.cmake' -B '" + out + "'");
  ASSERT_EQ(packed.status, 0) << packed.output;
  Ran found = RunShell("ls '" + out + "'/kolv_*_amd64.deb");
  ASSERT_EQ(found.status, 0) << found.output;
  const std::string deb = found.output.substr(0, found.output.find('\n'));

  // A private root: the package goes through dpkg without touching the system.
  Ran installed = RunShell("dpkg --root='" + root + "' --force-not-root --force-depends "
                      "--log=/dev/null -i '" + deb + "'");
  ASSERT_EQ(installed.status, 0) << installed.output;
  EXPECT_TRUE(tree.Exists("root/usr/share/man/man1/kolv.1"));

  PtyProgram program(tree.Root(), {"/H"}, 25, 80, root + "/usr/bin/kolv");
  ASSERT_EQ(program.StartError(), "");
  ASSERT_TRUE(program.WaitUntil([](const TerminalModel& screen) {
    return screen.Text().find("Command line usage:") != std::string::npos;
  })) << program.Screen().Text();
  EXPECT_TRUE(program.Screen().TextAt(2, 6, "      Kolv - Quindle"));
  program.SendKeys("x");
  ASSERT_TRUE(program.WaitForExit());
  EXPECT_EQ(program.ExitCode(), 0);
  EXPECT_TRUE(program.TerminalSettingsRestored());
}

}  // namespace
}  // namespace kolv
