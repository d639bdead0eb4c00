/*
 * Checks how AssignShortNames turns host names into DOS 8.3 names. The Assign helpers sort the
 * host names by bytes, pass them on and return the short names in that sorted order, so expected
 * lists follow the sort and not the order of the arguments. The map of names already given is the
 * state that links successive calls: a test that passes its own can see what an earlier call left
 * taken.
 */
#include "platform/portable/short_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kolv {
namespace {

// The first argument numbers the entries: the map records each short name with first plus its
// position in the sorted list.
std::vector<std::string> Assign(std::vector<std::string> hostNames, ShortNameMap& given,
                                std::uint32_t first = 0) {
  std::sort(hostNames.begin(), hostNames.end());
  std::vector<ShortName> out;
  AssignShortNames(hostNames, first, given, out);
  std::vector<std::string> names;
  for (const ShortName& name : out) names.push_back(name.Text);
  return names;
}

// Starts from an empty map, so the names can collide only with each other.
std::vector<std::string> Assign(std::vector<std::string> hostNames) {
  ShortNameMap given;
  return Assign(std::move(hostNames), given);
}

struct OneName {
  const char* Host;
  const char* Short;
};

class SingleNameTest : public ::testing::TestWithParam<OneName> {};

TEST_P(SingleNameTest, GetsItsShortName) {
  EXPECT_EQ(Assign({GetParam().Host}), std::vector<std::string>{GetParam().Short});
}

// For a tail name, blanks and all dots but the last go, other illegal bytes become '_', the
// extension is cut to three and the base to what the tail leaves of eight. "Long File Name.text"
// gives LONGFI, ~1 and TEX. The two UTF-8 bytes of an accented letter give two '_'.
INSTANTIATE_TEST_SUITE_P(
    Names, SingleNameTest,
    ::testing::Values(
        // Legal 8.3 names keep their upper-case form.
        OneName{"readme.md", "README.MD"}, OneName{"A", "A"}, OneName{"ABCDEFGH.TXT", "ABCDEFGH.TXT"},
        OneName{"$#&@!%()", "$#&@!%()"}, OneName{"{x}'^_~-.a1", "{X}'^_~-.A1"},
        OneName{"foo~1", "FOO~1"}, OneName{"com0", "COM0"}, OneName{"console", "CONSOLE"},
        // Everything else gets a tail name.
        OneName{"Long File Name.text", "LONGFI~1.TEX"}, OneName{"abcdefghi", "ABCDEF~1"},
        OneName{"x.html", "X~1.HTM"}, OneName{"my file.txt", "MYFILE~1.TXT"},
        OneName{"a.b.c", "AB~1.C"}, OneName{".bashrc", "BASHRC~1"},
        OneName{"..config.old", "CONFIG~1.OLD"}, OneName{"foo.", "FOO~1"},
        OneName{"caf\xc3\xa9.txt", "CAF__~1.TXT"}, OneName{"a+b=c.t[x", "A_B_C~1.T_X"},
        OneName{"...", "~1"}, OneName{"a b", "AB~1"},
        // Device names never keep their form, with an extension neither.
        OneName{"con", "CON~1"}, OneName{"PRN", "PRN~1"}, OneName{"aux.c", "AUX~1.C"},
        OneName{"nul.txt", "NUL~1.TXT"}, OneName{"com1", "COM1~1"}, OneName{"LPT9.log", "LPT9~1.LOG"},
        OneName{"clock$", "CLOCK$~1"}));

TEST(ShortNamesTest, CollidingNamesTakeTheSmallestFreeNumber) {
  // The whole name must be free: another extension is another name.
  EXPECT_EQ(Assign({"Long File Name.text", "Long File Name.txt2", "longfile names.tex"}),
            (std::vector<std::string>{"LONGFI~1.TEX", "LONGFI~1.TXT", "LONGFI~2.TEX"}));
}

TEST(ShortNamesTest, CaseTwinsOfALegalNameGetTails) {
  // Sorted by bytes: upper case first, so that one keeps the name.
  EXPECT_EQ(Assign({"readme.md", "README.MD", "ReadMe.md"}),
            (std::vector<std::string>{"README.MD", "README~1.MD", "README~2.MD"}));
}

// Legal names are settled before any tail is numbered: 1 and 2 are taken here, so the first entry
// gets 3.
TEST(ShortNamesTest, TailsKeepClearOfLegalNamesThatComeLater) {
  // "longfi~1.tex" sorts after "Long File Name.text" but keeps its own form.
  EXPECT_EQ(Assign({"Long File Name.text", "longfi~1.tex", "longfi~2.tex"}),
            (std::vector<std::string>{"LONGFI~3.TEX", "LONGFI~1.TEX", "LONGFI~2.TEX"}));
}

TEST(ShortNamesTest, NumbersFromTenOnCutTheBaseFurther) {
  std::vector<std::string> hosts;
  // The zero padding makes byte order the same as number order, so names[9] belongs to
  // "longname10.dat".
  for (int i = 1; i <= 12; ++i) hosts.push_back("longname" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".dat");
  std::vector<std::string> names = Assign(hosts);
  ASSERT_EQ(names.size(), 12u);
  EXPECT_EQ(names[0], "LONGNA~1.DAT");
  EXPECT_EQ(names[8], "LONGNA~9.DAT");
  // "~10" takes three of the eight characters, which leaves five for the base instead of six.
  EXPECT_EQ(names[9], "LONGN~10.DAT");
  EXPECT_EQ(names[11], "LONGN~12.DAT");
  for (const std::string& name : names) EXPECT_LE(name.find('.'), 8u) << name;
}

TEST(ShortNamesTest, ManyCollisionsStayDistinct) {
  std::vector<std::string> hosts;
  for (int i = 0; i < 2000; ++i) hosts.push_back("same prefix " + std::to_string(i) + ".text");
  ShortNameMap given;
  std::vector<std::string> names = Assign(hosts, given);
  // The map is keyed by short name, so a name given twice would leave it smaller than the host
  // list.
  ASSERT_EQ(given.size(), hosts.size());
  for (const std::string& name : names) {
    EXPECT_EQ(given.count(name), 1u);
    EXPECT_LE(name.size(), 12u);
  }
}

// The second call passes 2 as its first number, as two entries exist already. Its names are then
// recorded as 2 and 3, beside the 0 and 1 of the first call.
TEST(ShortNamesTest, LaterEntriesNeverTakeAGivenName) {
  ShortNameMap given;
  EXPECT_EQ(Assign({"Long File Name.text", "notes.txt"}, given),
            (std::vector<std::string>{"LONGFI~1.TEX", "NOTES.TXT"}));
  // The first entry has gone meanwhile: its name stays taken.
  EXPECT_EQ(Assign({"Long File Name.text", "NOTES.txt"}, given, 2),
            (std::vector<std::string>{"LONGFI~2.TEX", "NOTES~1.TXT"}));
  EXPECT_EQ(given.at("LONGFI~1.TEX"), 0u);
  EXPECT_EQ(given.at("NOTES.TXT"), 1u);
  EXPECT_EQ(given.at("LONGFI~2.TEX"), 2u);
  EXPECT_EQ(given.at("NOTES~1.TXT"), 3u);
}

}  // namespace
}  // namespace kolv
