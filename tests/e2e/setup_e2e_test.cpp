// The README's set-up on a bare Debian machine: the run command installs what
// the build needs the same way, and from the same package line, as the test
// command installs what the tests need.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kolv {
namespace {

// The command of the one-line sh block that follows the paragraph beginning
// with `lead`; "" when there is none.
std::string CommandAfter(const std::string& lead) {
  std::ifstream in(std::string(KOLV_SOURCE_DIR) + "/README.md");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::size_t i = 0;
  while (i < lines.size() && lines[i].rfind(lead, 0) != 0) ++i;
  while (i < lines.size() && lines[i] != "```sh") ++i;
  if (i + 2 >= lines.size() || lines[i + 2] != "```") return "";
  return lines[i + 1];
}

// A command of the form `p="PACKAGES"; INSTALL; BUILD`, INSTALL ending in "}".
struct SetUpCommand {
  std::vector<std::string> packages;
  std::string install;
  std::string build;
};

SetUpCommand Split(const std::string& command) {
  SetUpCommand split;
  if (command.rfind("p=\"", 0) != 0) return split;
  const std::size_t close = command.find('"', 3);
  const std::size_t end = command.find("}; ", close);
  if (close == std::string::npos || end == std::string::npos) return split;
  std::istringstream words(command.substr(3, close - 3));
  for (std::string word; words >> word;) split.packages.push_back(word);
  split.install = command.substr(close + 1, end + 1 - (close + 1));
  split.build = command.substr(end + 3);
  return split;
}

TEST(ReadmeSetUp, TheRunCommandInstallsTheTestPackagesLessTheTestOnlyOnes) {
  const SetUpCommand run = Split(CommandAfter("Build and run Kolv"));
  const SetUpCommand test = Split(CommandAfter("Build and pass the tests"));
  ASSERT_FALSE(run.packages.empty());
  ASSERT_FALSE(test.packages.empty());

  const std::set<std::string> testOnly = {"pkg-config", "libgtest-dev", "libvterm-dev",
                                          "groff-base", "lintian",      "valgrind",
                                          "clang-14",   "libclang-rt-14-dev",
                                          "g++-mingw-w64-x86-64", "wine64", "wine", "tmux",
                                          "zsh",        "fish", "trash-cli", "e2fsprogs", "strace"};
  std::vector<std::string> expected;
  std::set<std::string> named;
  for (const std::string& package : test.packages) {
    named.insert(package);
    if (testOnly.count(package) == 0) expected.push_back(package);
  }
  EXPECT_EQ(run.packages, expected);
  for (const std::string& package : testOnly) EXPECT_EQ(named.count(package), 1u) << package;

  // Installed when missing, with sudo only when not root, in both the same way.
  EXPECT_EQ(run.install,
            "; dpkg -s $p >/dev/null 2>&1 || { s=$([ \"$(id -u)\" = 0 ] || echo sudo); "
            "$s apt-get update && $s apt-get install -y $p; }");
  EXPECT_EQ(test.install, run.install);
  EXPECT_EQ(run.build, "cmake --workflow --preset release && ./build/release/kolv /H");
  EXPECT_EQ(test.build.rfind("cmake --workflow --preset test && ", 0), 0u) << test.build;
}

}  // namespace
}  // namespace kolv
