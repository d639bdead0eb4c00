#include "platform/portable/host_name_cells.h"

#include <gtest/gtest.h>

#include <string>

namespace kolv {
namespace {

struct CellsCase {
  const char* name;
  std::string host;   // the host name's bytes
  std::string cells;  // code page 437 bytes, one a cell
};

void PrintTo(const CellsCase& c, std::ostream* os) { *os << c.name; }

class HostNameCellsTest : public ::testing::TestWithParam<CellsCase> {};

TEST_P(HostNameCellsTest, GivesACellForEachCharacterAndAQuestionMarkForTheRest) {
  EXPECT_EQ(HostNameCells(GetParam().host), GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostNameCellsTest,
    ::testing::Values(
        CellsCase{"plain", "Meeting Notes.bak", "Meeting Notes.bak"},
        // CP437 has these: each is its code.
        CellsCase{"accents", "caf\xC3\xA9 \xC3\x84rger \xC3\xB1", "caf\x82 \x8Erger \xA4"},
        CellsCase{"box_and_greek", "\xE2\x95\x94\xCE\xB1\xCF\x80", "\xC9\xE0\xE3"},
        CellsCase{"house_glyph", "\xE2\x8C\x82", "\x7F"},
        CellsCase{"no_break_space", "a\xC2\xA0z", "a\xFFz"},
        // Cyrillic is not in CP437: a '?' a letter, never a byte.
        CellsCase{"cyrillic", "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.bak", "?????.bak"},
        CellsCase{"wide", "\xE6\x97\xA5\xE6\x9C\xAC.txt", "??.txt"},
        CellsCase{"emoji", "\xF0\x9F\x98\x80.bak", "?.bak"},
        // No normalisation: a combining accent is a cell of its own.
        CellsCase{"decomposed_accent", "cafe\xCC\x81.bak", "cafe?.bak"},
        // Control characters, DEL and C1 controls, never sent to a terminal.
        CellsCase{"control_byte", "a\x01" "b\tc\x7F" "d", "a?b?c?d"},
        CellsCase{"c1_control", "a\xC2\x9B" "b", "a?b"},
        // A glyph CP437 shows only for a code below 20h is not taken.
        CellsCase{"low_glyph", "\xE2\x98\xBA\xE2\x99\xA5", "??"},
        // Invalid UTF-8: a '?' for each byte.
        CellsCase{"stray_bytes", "na\xFFve\x80.bak", "na?ve?.bak"},
        CellsCase{"cut_sequence", "ab\xE2\x82", "ab??"},
        CellsCase{"overlong", "\xC0\xAF\xE0\x80\xAF", "?????"},
        CellsCase{"surrogate", "\xED\xA0\x80", "???"},
        CellsCase{"past_unicode", "\xF4\x90\x80\x80", "????"},
        CellsCase{"lead_then_ascii", "\xC3" "A", "?A"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolv
