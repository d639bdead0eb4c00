/*
 * Feeds bytes to the terminal key decoder and checks the PC key codes that come out, with keys,
 * reports, pastes and broken sequences as input. The decoder is a plain object passed to free
 * functions: StartKeyDecoder sets it up, DecodeKeyByte takes one byte, EndKeyWait says that no
 * more came in time, and DiscardKeyInput drops what was begun. What it remembers between bytes
 * decides how the next one is read, so the tests start it afresh for each input. Much of the
 * checking is table driven, and many inputs end in an extra letter that shows where ordinary
 * reading resumes.
 */
#include "platform/linux/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolv {
namespace {

using Codes = std::vector<int>;

// Only the first Count entries of Codes are read. An extended key adds two values, 00h and then
// its own code, so one key press may lengthen the list by two.
void Collect(const KeyCodes& codes, Codes& out) {
  for (int i = 0; i < codes.Count; ++i) out.push_back(codes.Codes[i]);
}

// The codes of the bytes fed one at a time, then the input going quiet.
Codes Decode(const std::string& bytes) {
  // A new decoder for each call, so that a case which ends inside a sequence or a paste cannot
  // affect the next one.
  KeyDecoder decoder;
  StartKeyDecoder(decoder);
  Codes out;
  // Plain char may be signed. The cast keeps a byte such as C3h at 195, where the char itself
  // could be -61.
  for (char byte : bytes) Collect(DecodeKeyByte(decoder, static_cast<std::uint8_t>(byte)), out);
  // A lone ESC yields its 1Bh only here, since until the wait ends it could still begin a
  // sequence. A sequence cut short, such as ESC [ 1 ; 5, yields nothing here.
  Collect(EndKeyWait(decoder), out);
  return out;
}

// One row of a table. The name becomes part of the test's name, so it may hold only letters,
// digits and underscores, and must be unique within its table. The bytes are a std::string because
// a row may hold a NUL or be built by concatenation.
struct KeyCase {
  const char* name;
  std::string bytes;
  Codes codes;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase. Without it a failing row would be shown as a dump of the raw object.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Carries no state of its own. Every TEST_P on this fixture runs for every row of every table
// instantiated with it, so a check that suits only some rows needs another fixture.
class KeyDecoderTable : public ::testing::TestWithParam<KeyCase> {};

// The comparison is of the entire list: a missing code, a surplus one or a wrong order fails the
// row.
TEST_P(KeyDecoderTable, GivesThePcCodes) {
  EXPECT_EQ(Decode(GetParam().bytes), GetParam().codes);
}

// A std::string built from a literal alone stops at the first NUL, so "\0" would give an empty
// input and the row would test nothing. The explicit length keeps the byte.
std::string Bytes(const char* text, std::size_t length) { return std::string(text, length); }

// Control bytes mostly pass through unchanged, with exceptions: 7Fh becomes 08h, the same as
// Ctrl-H; 03h gives no code; and NUL gives the pair 00h 03h. The last row checks that a sequence
// neither eats nor delays its neighbours: a, ESC [ B, b gives 61h, then 00h 50h, then 62h.
INSTANTIATE_TEST_SUITE_P(
    Characters, KeyDecoderTable,
    ::testing::Values(KeyCase{"letter", "y", {'y'}},
                      KeyCase{"enter", "\r", {0x0D}},
                      KeyCase{"backspace", "\x7f", {0x08}},
                      KeyCase{"ctrl_h", "\x08", {0x08}},
                      KeyCase{"lone_escape", "\x1b", {0x1B}},
                      KeyCase{"ctrl_c_is_the_break_key", "\x03", {}},
                      KeyCase{"ctrl_backslash", "\x1c", {0x1C}},
                      KeyCase{"ctrl_z", "\x1a", {0x1A}},
                      KeyCase{"ctrl_at", Bytes("\0", 1), {0x00, 0x03}},
                      KeyCase{"high_byte", "\xc3", {0xC3}},
                      KeyCase{"keys_in_a_row", "a\x1b[Bb", {'a', 0x00, 0x50, 'b'}}),
    [](const auto& info) { return std::string(info.param.name); });

// Terminals differ in what they send for the same key, and the forms must agree. Home comes as ESC
// [ H, ESC O H, ESC [ 1 ~ and ESC [ 7 ~, all giving 00h 47h. In the tilde forms the number picks
// the key; in the others the final letter does.
INSTANTIATE_TEST_SUITE_P(
    CursorKeys, KeyDecoderTable,
    ::testing::Values(KeyCase{"csi_up", "\x1b[A", {0x00, 0x48}},
                      KeyCase{"csi_down", "\x1b[B", {0x00, 0x50}},
                      KeyCase{"csi_right", "\x1b[C", {0x00, 0x4D}},
                      KeyCase{"csi_left", "\x1b[D", {0x00, 0x4B}},
                      KeyCase{"csi_home", "\x1b[H", {0x00, 0x47}},
                      KeyCase{"csi_end", "\x1b[F", {0x00, 0x4F}},
                      KeyCase{"ss3_up", "\x1bOA", {0x00, 0x48}},
                      KeyCase{"ss3_down", "\x1bOB", {0x00, 0x50}},
                      KeyCase{"ss3_right", "\x1bOC", {0x00, 0x4D}},
                      KeyCase{"ss3_left", "\x1bOD", {0x00, 0x4B}},
                      KeyCase{"ss3_home", "\x1bOH", {0x00, 0x47}},
                      KeyCase{"ss3_end", "\x1bOF", {0x00, 0x4F}},
                      KeyCase{"tilde_1_home", "\x1b[1~", {0x00, 0x47}},
                      KeyCase{"tilde_2_ins", "\x1b[2~", {0x00, 0x52}},
                      KeyCase{"tilde_3_del", "\x1b[3~", {0x00, 0x53}},
                      KeyCase{"tilde_4_end", "\x1b[4~", {0x00, 0x4F}},
                      KeyCase{"tilde_5_pgup", "\x1b[5~", {0x00, 0x49}},
                      KeyCase{"tilde_6_pgdn", "\x1b[6~", {0x00, 0x51}},
                      KeyCase{"tilde_7_home", "\x1b[7~", {0x00, 0x47}},
                      KeyCase{"tilde_8_end", "\x1b[8~", {0x00, 0x4F}},
                      KeyCase{"shift_tab", "\x1b[Z", {0x00, 0x0F}}),
    [](const auto& info) { return std::string(info.param.name); });

// The tilde numbers have gaps, so no single offset maps them to keys: F5 is 15 but F6 is 17, and
// F10 is 21 but F11 is 23. The codes jump as well, from 44h for F10 to 85h for F11. In the Linux
// console form the second bracket does not end the sequence; the letter after it picks the key.
INSTANTIATE_TEST_SUITE_P(
    FunctionKeys, KeyDecoderTable,
    ::testing::Values(KeyCase{"ss3_f1", "\x1bOP", {0x00, 0x3B}},
                      KeyCase{"ss3_f2", "\x1bOQ", {0x00, 0x3C}},
                      KeyCase{"ss3_f3", "\x1bOR", {0x00, 0x3D}},
                      KeyCase{"ss3_f4", "\x1bOS", {0x00, 0x3E}},
                      KeyCase{"csi_f1", "\x1b[11~", {0x00, 0x3B}},
                      KeyCase{"csi_f2", "\x1b[12~", {0x00, 0x3C}},
                      KeyCase{"csi_f3", "\x1b[13~", {0x00, 0x3D}},
                      KeyCase{"csi_f4", "\x1b[14~", {0x00, 0x3E}},
                      KeyCase{"csi_f5", "\x1b[15~", {0x00, 0x3F}},
                      KeyCase{"csi_f6", "\x1b[17~", {0x00, 0x40}},
                      KeyCase{"csi_f7", "\x1b[18~", {0x00, 0x41}},
                      KeyCase{"csi_f8", "\x1b[19~", {0x00, 0x42}},
                      KeyCase{"csi_f9", "\x1b[20~", {0x00, 0x43}},
                      KeyCase{"csi_f10", "\x1b[21~", {0x00, 0x44}},
                      KeyCase{"csi_f11", "\x1b[23~", {0x00, 0x85}},
                      KeyCase{"csi_f12", "\x1b[24~", {0x00, 0x86}},
                      KeyCase{"linux_f1", "\x1b[[A", {0x00, 0x3B}},
                      KeyCase{"linux_f2", "\x1b[[B", {0x00, 0x3C}},
                      KeyCase{"linux_f3", "\x1b[[C", {0x00, 0x3D}},
                      KeyCase{"linux_f4", "\x1b[[D", {0x00, 0x3E}},
                      KeyCase{"linux_f5", "\x1b[[E", {0x00, 0x3F}}),
    [](const auto& info) { return std::string(info.param.name); });

// The second parameter is one more than a sum of bits: Shift 1, Alt 2, Ctrl 4, Meta 8. So 5 is
// Ctrl, 6 is Ctrl with Shift, and 9 is Meta, which counts as Alt. For 7, Ctrl and Alt together,
// the Ctrl code is given. Shift changes the function keys (F1 goes from 3Bh to 54h) but leaves a
// cursor key or Del with its plain code.
INSTANTIATE_TEST_SUITE_P(
    Modifiers, KeyDecoderTable,
    ::testing::Values(KeyCase{"ctrl_up", "\x1b[1;5A", {0x00, 0x8D}},
                      KeyCase{"shift_up_has_no_code_of_its_own", "\x1b[1;2A", {0x00, 0x48}},
                      KeyCase{"alt_left", "\x1b[1;3D", {0x00, 0x9B}},
                      KeyCase{"ctrl_right", "\x1b[1;5C", {0x00, 0x74}},
                      KeyCase{"ctrl_shift_right", "\x1b[1;6C", {0x00, 0x74}},
                      KeyCase{"ctrl_home", "\x1b[1;5H", {0x00, 0x77}},
                      KeyCase{"ctrl_end", "\x1b[1;5F", {0x00, 0x75}},
                      KeyCase{"ctrl_pgup", "\x1b[5;5~", {0x00, 0x84}},
                      KeyCase{"ctrl_pgdn", "\x1b[6;5~", {0x00, 0x76}},
                      KeyCase{"shift_del", "\x1b[3;2~", {0x00, 0x53}},
                      KeyCase{"shift_f1", "\x1b[1;2P", {0x00, 0x54}},
                      KeyCase{"ctrl_f5", "\x1b[15;5~", {0x00, 0x62}},
                      KeyCase{"shift_f10", "\x1b[21;2~", {0x00, 0x5D}},
                      KeyCase{"alt_f12", "\x1b[24;3~", {0x00, 0x8C}},
                      KeyCase{"meta_f1_as_alt", "\x1b[1;9P", {0x00, 0x68}},
                      KeyCase{"ctrl_alt_up_ctrl_wins", "\x1b[1;7A", {0x00, 0x8D}}),
    [](const auto& info) { return std::string(info.param.name); });

// A sequence that names no key is still consumed up to its end, and the letter after it shows that
// reading resumes at the right byte. A sequence is followed for 64 bytes past ESC [: after 64
// digits a final y still closes it, but of 66 digits the last two come out as characters, then the
// n. ESC O takes exactly one byte, so ESC O 2 ~ y leaves the tilde and the y.
INSTANTIATE_TEST_SUITE_P(
    Unknown, KeyDecoderTable,
    ::testing::Values(KeyCase{"unknown_tilde", "\x1b[99~y", {'y'}},
                      KeyCase{"mouse_report", "\x1b[<0;12;5My", {'y'}},
                      KeyCase{"private_reply", "\x1b[?1;2cy", {'y'}},
                      KeyCase{"three_parameters", "\x1b[1;2;3Ay", {'y'}},
                      KeyCase{"number_before_letter", "\x1b[2Ay", {'y'}},
                      KeyCase{"overlong_number", "\x1b[1234567890123~y", {'y'}},
                      KeyCase{"intermediate_byte", "\x1b[1 qy", {'y'}},
                      KeyCase{"unknown_ss3", "\x1bOxy", {'y'}},
                      KeyCase{"ss3_takes_one_byte", "\x1bO2~y", {'~', 'y'}},
                      KeyCase{"linux_unknown", "\x1b[[xy", {'y'}},
                      KeyCase{"ss3_m_is_no_mouse_report", "\x1bOMyyy", {'y', 'y', 'y'}},
                      KeyCase{"reply_cut_by_a_cursor_key", "\x1b]11;rgb\x1b[A", {0x00, 0x48}},
                      KeyCase{"reply_cut_by_ss3", "\x1b]11;rgb\x1bOyn", {'n'}},
                      KeyCase{"csi_of_64_bytes", "\x1b[" + std::string(64, '1') + "yn", {'n'}},
                      KeyCase{"csi_past_64_bytes", "\x1b[" + std::string(66, '1') + "n",
                              {'1', '1', 'n'}},
                      KeyCase{"cut_short_at_the_end", "\x1b[1;5", {}},
                      KeyCase{"bare_csi_at_the_end", "\x1b[", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A byte that cannot continue a sequence ends it and is then handled on its own account, so it is
// not lost: ESC [ 1 CR gives 0Dh. An ESC or 9Bh there starts a new sequence instead. After a bare
// ESC, a second ESC turns the first into the Esc key. The literal "\x9b" "A" is split because a
// hex escape would otherwise take the A as another digit.
INSTANTIATE_TEST_SUITE_P(
    EscapeWithoutSequence, KeyDecoderTable,
    ::testing::Values(KeyCase{"escape_then_backspace", "\x1b\x7f", {0x1B, 0x08}},
                      KeyCase{"escape_then_sequence", "\x1b\x1b[A", {0x1B, 0x00, 0x48}},
                      KeyCase{"control_byte_ends_a_sequence", "\x1b[1\ry", {0x0D, 'y'}},
                      // A byte past 7Eh ends it too, and is read afresh.
                      KeyCase{"high_byte_ends_a_sequence", "\x1b[1\xe9y", {0xE9, 'y'}},
                      KeyCase{"high_byte_ends_a_bare_sequence", "\x1b[\x80y", {0x80, 'y'}},
                      KeyCase{"high_byte_ends_ss3", "\x1bO\xe9y", {0xE9, 'y'}},
                      KeyCase{"c1_csi_restarts_a_sequence", "\x1b[1\x9b" "A", {0x00, 0x48}},
                      KeyCase{"escape_restarts_a_sequence", "\x1b[1\x1b[B", {0x00, 0x50}},
                      KeyCase{"escape_restarts_linux_form", "\x1b[[\x1b[B", {0x00, 0x50}}),
    [](const auto& info) { return std::string(info.param.name); });

// A paste never answers: from CSI 200~ to CSI 201~, or to the end of input,
// dropped whole whatever it holds.
INSTANTIATE_TEST_SUITE_P(
    Pastes, KeyDecoderTable,
    ::testing::Values(KeyCase{"paste", "\x1b[200~y\x1b[201~n", {'n'}},
                      KeyCase{"paste_of_lines", "\x1b[200~yes\ryes\r\x1b[201~n", {'n'}},
                      KeyCase{"paste_holding_sequences", "\x1b[200~\x1b[Ay\x1b[201y\x1b[201~n",
                              {'n'}},
                      KeyCase{"paste_holding_its_start", "\x1b[200~\x1b[200~y\x1b[201~n", {'n'}},
                      KeyCase{"paste_ending_in_escape", "\x1b[200~a\x1b\x1b[201~n", {'n'}},
                      KeyCase{"paste_ending_in_escapes", "\x1b[200~\x1b\x1b\x1b[201~n", {'n'}},
                      KeyCase{"long_paste", "\x1b[200~" + std::string(100000, 'y') + "\x1b[201~n",
                              {'n'}},
                      KeyCase{"paste_to_the_end_of_input", "\x1b[200~yyy", {}},
                      KeyCase{"csi_2000_is_no_paste", "\x1b[2000~y", {'y'}}),
    [](const auto& info) { return std::string(info.param.name); });

// The 8-bit introducers, raw where they go on no UTF-8 character, and as the
// code points written in UTF-8, begin the same sequences.
INSTANTIATE_TEST_SUITE_P(
    EightBit, KeyDecoderTable,
    ::testing::Values(KeyCase{"c1_csi_up", "\x9b" "A", {0x00, 0x48}},
                      KeyCase{"c1_csi_mouse", "\x9bMyyyn", {'n'}},
                      KeyCase{"c1_ss3_f1", "\x8fP", {0x00, 0x3B}},
                      KeyCase{"c1_osc_to_st", "\x9d" "11;rgb:0/0/0\x9cn", {'n'}},
                      KeyCase{"c1_dcs_to_bel", "\x90y\x07n", {'n'}},
                      KeyCase{"c1_sos_pm_apc", "\x98y\x07\x9ey\x07\x9fy\x07n", {'n'}},
                      KeyCase{"utf8_csi_mouse", "\xc2\x9bMyyyn", {'n'}},
                      KeyCase{"utf8_ss3", "\xc2\x8fyn", {'n'}},
                      KeyCase{"utf8_osc_to_utf8_st", "\xc2\x9dy\xc2\x9cn", {'n'}},
                      KeyCase{"utf8_paste", "\xc2\x9b" "200~y\x1b[201~n", {'n'}},
                      KeyCase{"string_text_in_utf8", "\x1b]2;\xc5\x9cy\x07n", {'n'}},
                      KeyCase{"s_acute_is_a_character", "\xc5\x9b" "A", {0xC5, 0x9B, 'A'}},
                      KeyCase{"pound_is_a_character", "\xc2\xa3n", {0xC2, 0xA3, 'n'}},
                      KeyCase{"lead_c2_then_a_letter", "\xc2n", {0xC2, 'n'}},
                      KeyCase{"three_byte_character", "\xe2\x82\x9bn", {0xE2, 0x82, 0x9B, 'n'}}),
    [](const auto& info) { return std::string(info.param.name); });

// Alt with a key comes as ESC and the key's character: the PC code of Alt
// with that key, or nothing, never the character itself.
INSTANTIATE_TEST_SUITE_P(
    AltKeys, KeyDecoderTable,
    ::testing::Values(KeyCase{"alt_y", "\x1by", {0x00, 0x15}},
                      KeyCase{"alt_shift_y", "\x1bY", {0x00, 0x15}},
                      KeyCase{"alt_n", "\x1bn", {0x00, 0x31}},
                      KeyCase{"alt_q", "\x1bq", {0x00, 0x10}},
                      KeyCase{"alt_a", "\x1b" "a", {0x00, 0x1E}},
                      KeyCase{"alt_m", "\x1bm", {0x00, 0x32}},
                      KeyCase{"alt_z", "\x1bz", {0x00, 0x2C}},
                      KeyCase{"alt_1", "\x1b" "1", {0x00, 0x78}},
                      KeyCase{"alt_9", "\x1b" "9", {0x00, 0x80}},
                      KeyCase{"alt_0", "\x1b" "0", {0x00, 0x81}},
                      KeyCase{"alt_minus", "\x1b-", {0x00, 0x82}},
                      KeyCase{"alt_equals", "\x1b=", {0x00, 0x83}},
                      KeyCase{"alt_comma_has_no_code", "\x1b,y", {'y'}},
                      KeyCase{"alt_slash_has_no_code", "\x1b/y", {'y'}},
                      KeyCase{"alt_exclamation_has_no_code", "\x1b!y", {'y'}},
                      KeyCase{"alt_space_has_no_code", "\x1b y", {'y'}},
                      KeyCase{"alt_tilde_has_no_code", "\x1b~y", {'y'}},
                      KeyCase{"alt_y_then_y", "\x1byy", {0x00, 0x15, 'y'}},
                      KeyCase{"alt_bracket_alone", "\x1b[", {}},
                      KeyCase{"alt_shift_o_alone", "\x1bO", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers the whole printable range, including characters such as [ and O that open a longer
// sequence. Those are cut short by the end of the input and give nothing.
TEST(KeyDecoder, EscapeWithAnyPrintableCharacterNeverGivesThatCharacter) {
  for (int byte = 0x20; byte <= 0x7E; ++byte) {
    // The braces matter: they build a string of two characters. With parentheses the first
    // argument would be a length, and the input would be 27 copies of the second character.
    const Codes codes = Decode(std::string{'\x1b', static_cast<char>(byte)});
    // The second value must not be zero, so a pair of two zeros does not pass for an extended key.
    const bool extended = codes.size() == 2 && codes[0] == 0x00 && codes[1] != 0x00;
    EXPECT_TRUE(codes.empty() || extended) << "ESC " << static_cast<char>(byte);
  }
}

// What a terminal sends on its own: mouse reports in every encoding, focus
// changes and replies. Each is taken whole and gives no key; the key after
// it comes through.
const KeyCase Reports[] = {
    {"x10_click_at_column_57", "\x1b[M Y(", {}},
    {"x10_release", "\x1b[M#Y(", {}},
    {"x10_payload_of_letters", "\x1b[MyNq", {}},
    {"x10_high_payload", "\x1b[M\xff\xe0\x80", {}},
    {"x10_control_payload", "\x1b[M\x1b\x03\x7f", {}},
    {"x10_utf8_column", "\x1b[M \xc3\x80Y", {}},
    {"x10_utf8_row", "\x1b[M Y\xc2\xa0", {}},
    {"x10_utf8_lead_df", "\x1b[M \xdf\xbfY", {}},
    {"sgr_press", "\x1b[<0;57;5M", {}},
    {"sgr_release", "\x1b[<0;57;5m", {}},
    {"sgr_wheel_far_out", "\x1b[<64;1234;567M", {}},
    {"urxvt_press", "\x1b[32;57;5M", {}},
    {"focus_in", "\x1b[I", {}},
    {"focus_out", "\x1b[O", {}},
    {"cursor_position", "\x1b[12;40R", {}},
    {"device_attributes", "\x1b[?62;22c", {}},
    {"mode_report", "\x1b[?1000;2$y", {}},
    {"colour_reply_bel", "\x1b]11;rgb:0000/0000/0000\x07", {}},
    {"colour_reply_st", "\x1b]11;rgb:ffff/ffff/ffff\x1b\\", {}},
    {"dcs_reply", "\x1bP1$r0;1m\x1b\\", {}},
    {"apc_reply", "\x1b_Gi=1;OK\x1b\\", {}},
};

// A fixture apart from KeyDecoderTable, because its rows go through two tests, one of which
// follows the decoder byte by byte. Neither test reads the codes of a row; they are empty in the
// table.
class ReportTable : public ::testing::TestWithParam<KeyCase> {};

// The added n catches errors both ways. If the decoder stops too early, bytes of the report appear
// before the n; if it reads on too long, the n itself is swallowed.
TEST_P(ReportTable, IsTakenWholeAndGivesNoKey) {
  EXPECT_EQ(Decode(GetParam().bytes + "n"), Codes{'n'});
}

// Split anywhere by the reads: after each byte but the last the decoder waits
// for the rest and gives nothing, so no byte of it is ever read as a key.
TEST_P(ReportTable, StaysPendingAtEveryByteUntilItsEnd) {
  // The row has to hold exactly one complete report, since its last byte is expected to be the one
  // that ends the sequence.
  const std::string& bytes = GetParam().bytes;
  KeyDecoder decoder;
  StartKeyDecoder(decoder);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    EXPECT_EQ(DecodeKeyByte(decoder, static_cast<std::uint8_t>(bytes[i])).Count, 0) << i;
    // Asked after the byte has been decoded, so it tells the state that byte left behind. For the
    // seven bytes of x10_utf8_column, pending holds after indexes 0 to 5 and is gone after 6: the
    // pair C3h 80h counts as one coordinate, not two.
    EXPECT_EQ(KeyDecoderPending(decoder), i + 1 < bytes.size()) << i;
  }
  // No EndKeyWait comes before this key. The report's own last byte must have brought the decoder
  // back to reading characters, without help from a pause.
  Codes out;
  Collect(DecodeKeyByte(decoder, 'y'), out);
  EXPECT_EQ(out, Codes{'y'});
}

// ValuesIn makes one row of each array element, so a report added to the array is run through both
// tests of the fixture.
INSTANTIATE_TEST_SUITE_P(Reports, ReportTable, ::testing::ValuesIn(Reports),
                         [](const auto& info) { return std::string(info.param.name); });

// Type-ahead thrown away at a new prompt: a sequence cut by the discard is
// dropped whole, its rest included, and the input after a pause is read
// again as keys.
struct DiscardCase {
  // Used as part of the test's name, under the same limits as the name in KeyCase.
  const char* name;
  std::string before;  // decoded before the discard
  std::string after;   // arriving right after it
};

void PrintTo(const DiscardCase& c, std::ostream* os) { *os << c.name; }

// Needs its own parameter type because a discard falls between two stretches of input, which a
// single byte string could not mark.
class DiscardTable : public ::testing::TestWithParam<DiscardCase> {};

// With ESC [ M before the discard and a space, Y and ( after it, the three late bytes must still
// be taken as the report's payload. Only the y sent after the pause is a key.
TEST_P(DiscardTable, DropsTheSequenceWholeAndReadsOnAfterAPause) {
  KeyDecoder decoder;
  StartKeyDecoder(decoder);
  // The codes returned here are ignored on purpose, as they belong to the input being thrown away.
  // In the row nothing_begun they are three finished letters.
  for (char byte : GetParam().before) DecodeKeyByte(decoder, static_cast<std::uint8_t>(byte));
  // Restarting the decoder here would not do: it would forget the sequence, and the bytes still to
  // arrive would be read as typed characters.
  DiscardKeyInput(decoder);
  Codes out;
  for (char byte : GetParam().after)
    Collect(DecodeKeyByte(decoder, static_cast<std::uint8_t>(byte)), out);
  // Stands for the pause after the discarded input. It must come before the pending check, which
  // expects the decoder to be idle again.
  Collect(EndKeyWait(decoder), out);
  EXPECT_EQ(out, Codes{});
  EXPECT_FALSE(KeyDecoderPending(decoder));
  // The list is not cleared, as it was just found empty. The comparison that follows therefore
  // covers all that came out after the discard.
  Collect(DecodeKeyByte(decoder, 'y'), out);
  EXPECT_EQ(out, Codes{'y'});
}

// The cuts fall in different states of the decoder: after an introducer, among parameters, inside
// a payload, a string, a paste or a UTF-8 character. For utf8_introducer the first half, C2h, must
// be remembered through the discard, or the 9Bh after it would not be known as the start of a
// mouse report.
INSTANTIATE_TEST_SUITE_P(
    Cuts, DiscardTable,
    ::testing::Values(DiscardCase{"x10_report_before_its_payload", "\x1b[M", " Y("},
                      DiscardCase{"x10_report_inside_its_payload", "\x1b[M ", "Y("},
                      DiscardCase{"sgr_report", "\x1b[<0;5", "7;5M"},
                      DiscardCase{"cursor_key", "\x1b[", "A"},
                      DiscardCase{"escape_before_its_letter", "\x1b", "y"},
                      DiscardCase{"colour_reply", "\x1b]11;rgb:", "ffff/ffff/ffff\x07"},
                      DiscardCase{"paste", "\x1b[200~ye", "s\x1b[201~"},
                      DiscardCase{"c1_mouse_report", "\x9bM", "yyy"},
                      DiscardCase{"utf8_introducer", "\xc2", "\x9bMyyy"},
                      DiscardCase{"string_escape", "\x1b]11;\x1b", "Oy"},
                      DiscardCase{"utf8_character", "\xe2", "\x82\xac"},
                      DiscardCase{"nothing_begun", "yes", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Each form of sequence split at every byte, 100 ms apart (the caller ends a
// timed wait, EndKeyWait, wherever the decoder awaits an ESC's next byte):
// no part of it ever answers. Inside a string, a gap after its ESC ends it.
TEST(KeyDecoder, ASequenceSplitAtAnyByteNeverAnswers) {
  // The forms carry y wherever they can, so that a leaked byte would look like an answer. The last
  // one is too long to be followed to its end: past 64 of its 70 digits it is read as characters,
  // giving six digits and an A. That is allowed, as none of them answers a prompt.
  const std::string forms[] = {
      "\x1b[Myyy",           "\x9bMyyy",          "\xc2\x9bMyyy",   "\x1b[<0;57;5M",
      "\x1bOy",              "\x8fy",             "\x1b[[y",        "\x1b]11;rgb:y/y/y\x07",
      "\x1bPyes\x1b\\",      "\x9dyes\x9c",       "\xc2\x9dyes\xc2\x9c", "\x1b[200~yes\x1b[201~",
      "\x1b[1;5y",           "\x1b[" + std::string(70, '1') + "A"};
  for (const std::string& form : forms) {
    // A gap right after the first ESC makes it the Esc key, so splits of
    // ESC forms begin past their introducer.
    for (std::size_t split = form[0] == '\x1b' ? 2 : 1; split < form.size(); ++split) {
      // Each split gets its own decoder, so a failure depends on that form and that split alone.
      KeyDecoder decoder;
      StartKeyDecoder(decoder);
      Codes out;
      for (std::size_t i = 0; i < form.size(); ++i) {
        // The gap is put in before the byte at the split. If the decoder is not waiting on an ESC,
        // nothing is called: the caller sets no time limit there, and the sequence simply goes on
        // when the next byte arrives.
        if (i == split && KeyDecoderAwaitsEscape(decoder)) Collect(EndKeyWait(decoder), out);
        Collect(DecodeKeyByte(decoder, static_cast<std::uint8_t>(form[i])), out);
      }
      // The user's real answer after the sequence. It must come through, or the decoder would
      // still be stuck inside the form.
      Collect(DecodeKeyByte(decoder, 'n'), out);
      // Fatal, because calling back() on an empty vector is undefined.
      ASSERT_FALSE(out.empty());
      EXPECT_EQ(out.back(), 'n');
      // Leaves out the last code, the real n. Other characters may come before it: a gap after the
      // ESC in a paste's end marker ends the paste, and the rest, [201~, is then read as typed
      // text.
      for (std::size_t i = 0; i + 1 < out.size(); ++i)
        EXPECT_TRUE(out[i] != 'y' && out[i] != 'Y' && out[i] != 'n' && out[i] != 'N')
            << "form " << &form - forms << " split at " << split;
    }
  }
}

// A caller needs to tell two kinds of waiting apart: after an ESC a time limit applies, while in
// the middle of any other sequence the decoder just stays pending.
TEST(KeyDecoder, OnlyAnEscapeIsTimed) {
  KeyDecoder decoder;
  StartKeyDecoder(decoder);
  // These bytes open a mouse report that still lacks two payload bytes, so the decoder is pending
  // throughout, yet awaits an escape only after the first. The int{} wrappers give the list one
  // element type, without which it could not be deduced.
  for (int byte : {0x1B, int{'['}, int{'M'}, int{' '}}) {
    DecodeKeyByte(decoder, static_cast<std::uint8_t>(byte));
    EXPECT_EQ(KeyDecoderAwaitsEscape(decoder), byte == 0x1B) << int(byte);
    EXPECT_TRUE(KeyDecoderPending(decoder));
  }
  for (int byte : {0xC2, 0x9B}) {
    // Started anew for each byte, because C2h followed by 9Bh would be read as one two-byte
    // introducer. Here each is tested as the first byte of its own input.
    StartKeyDecoder(decoder);
    DecodeKeyByte(decoder, static_cast<std::uint8_t>(byte));
    EXPECT_FALSE(KeyDecoderAwaitsEscape(decoder)) << int(byte);
  }
}

// Keeps a string or paste whose end never arrives from swallowing all later keys: an ESC followed
// by silence breaks it off.
TEST(KeyDecoder, ALoneEscapeEndsAStringAndAPaste) {
  for (const std::string& begun : std::vector<std::string>{"\x1b]11;rgb", "\x1b[200~yes"}) {
    KeyDecoder decoder;
    StartKeyDecoder(decoder);
    Codes out;
    for (char byte : begun + "\x1b")
      Collect(DecodeKeyByte(decoder, static_cast<std::uint8_t>(byte)), out);
    // Inside a string or paste an ESC may be the start of the end marker, so it is timed just as
    // it is outside.
    EXPECT_TRUE(KeyDecoderAwaitsEscape(decoder));
    Collect(EndKeyWait(decoder), out);
    Collect(DecodeKeyByte(decoder, 'n'), out);
    // There is no 1Bh in the list. Outside a sequence the same ESC and pause would give the Esc
    // key, but here they are spent on ending the string or paste.
    EXPECT_EQ(out, Codes{'n'}) << begun;
  }
}

// The byte that completes a paste's end marker says so, and no other: not a
// CSI 201~ outside a paste, not a paste cut short or ended by a lone ESC.
TEST(KeyDecoder, SaysWhereAPasteEnds) {
  // The ends are zero-based indexes into the bytes, one for each tilde that closes a paste.
  struct Case {
    std::string bytes;
    std::vector<std::size_t> ends;  // the bytes that end a paste
  };
  // In the first row the start marker fills indexes 0 to 5, y is 6, and the end marker runs from 7
  // to 12. The fourth row shows that pastes do not nest: the second start marker is mere content,
  // and one end marker at 13 to 18 closes the paste.
  const Case cases[] = {
      {"\x1b[200~y\x1b[201~n", {12}},
      {"\x1b[200~x\x1b[201~y\x1b[201~", {12}},
      {"\x1b[200~a\x1b[201~\x1b[200~b\x1b[201~", {12, 25}},
      {"\x1b[200~\x1b[200~y\x1b[201~", {18}},
      {"x\x1b[201~", {}},
      {"\x1b[200~y\x1b[201", {}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    StartKeyDecoder(decoder);
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < c.bytes.size(); ++i)
      if (DecodeKeyByte(decoder, static_cast<std::uint8_t>(c.bytes[i])).PasteEnded)
        ends.push_back(i);
    // The end of a wait is no end marker, even in the last row, where the input stops one byte
    // short of it.
    EXPECT_FALSE(EndKeyWait(decoder).PasteEnded);
    EXPECT_EQ(ends, c.ends) << c.bytes;
  }
  // A lone ESC also gets out of the paste, but PasteEnded stays false both on the ESC and on the
  // wait that follows. A caller cannot take the flag as the only sign that a paste is over.
  KeyDecoder decoder;
  StartKeyDecoder(decoder);
  for (char byte : std::string("\x1b[200~yes\x1b"))
    EXPECT_FALSE(DecodeKeyByte(decoder, static_cast<std::uint8_t>(byte)).PasteEnded);
  EXPECT_FALSE(EndKeyWait(decoder).PasteEnded);
}

TEST(KeyDecoder, StaysPendingWhileASequenceArrivesInPieces) {
  KeyDecoder decoder;
  StartKeyDecoder(decoder);
  EXPECT_FALSE(KeyDecoderPending(decoder));
  // The start of Page Down, which is complete only with the tilde sent later.
  const std::string pieces = "\x1b[6";
  for (char byte : pieces) {
    EXPECT_EQ(DecodeKeyByte(decoder, static_cast<std::uint8_t>(byte)).Count, 0);
    EXPECT_TRUE(KeyDecoderPending(decoder));
  }
  const KeyCodes codes = DecodeKeyByte(decoder, '~');
  // Fatal, since the two entries read next have a meaning only if Count covers them.
  ASSERT_EQ(codes.Count, 2);
  EXPECT_EQ(codes.Codes[0], 0x00);
  EXPECT_EQ(codes.Codes[1], 0x51);
  // The final byte returns the codes and clears the pending state in the same call, so no
  // EndKeyWait is needed after a finished sequence.
  EXPECT_FALSE(KeyDecoderPending(decoder));
}

// Once the wait has turned ESC into a key, the decoder must not join it to what follows. The bytes
// 1Bh [ A without the pause would be cursor up, 00h 48h; with it they are three separate
// characters.
TEST(KeyDecoder, AnEscapeGivenUpLeavesTheNextBytesAsCharacters) {
  KeyDecoder decoder;
  StartKeyDecoder(decoder);
  Codes out;
  Collect(DecodeKeyByte(decoder, 0x1B), out);
  Collect(EndKeyWait(decoder), out);  // nothing came within the wait
  Collect(DecodeKeyByte(decoder, '['), out);
  Collect(DecodeKeyByte(decoder, 'A'), out);
  EXPECT_EQ(out, (Codes{0x1B, '[', 'A'}));
  EXPECT_FALSE(KeyDecoderPending(decoder));
}

// A caller may end a wait at any time: on a decoder just started, and again after a finished key,
// it gives nothing. The n in between shows that the first call did not disturb the reading of
// characters.
TEST(KeyDecoder, EndOfWaitOutsideASequenceGivesNothing) {
  KeyDecoder decoder;
  StartKeyDecoder(decoder);
  EXPECT_EQ(EndKeyWait(decoder).Count, 0);
  EXPECT_EQ(DecodeKeyByte(decoder, 'n').Count, 1);
  EXPECT_EQ(EndKeyWait(decoder).Count, 0);
}

}  // namespace
}  // namespace kolv
