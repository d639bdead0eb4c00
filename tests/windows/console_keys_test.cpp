// Console key events to PC keystrokes: what each key gives, as the PC
// keyboard gives it.

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "platform/windows/console_keys.h"

namespace kolv {
namespace {

struct KeyCase {
  const char* name;
  WORD virtualKey;
  WORD scan;
  WCHAR character;
  DWORD state;
  // The bytes a program would read: one for a plain character, a zero and then a key code for an
  // extended key, and empty when the key gives nothing.
  std::vector<std::uint8_t> codes;
};

constexpr DWORD Shift = SHIFT_PRESSED, Ctrl = LEFT_CTRL_PRESSED, Alt = LEFT_ALT_PRESSED;

// Extended codes are not always the scan code. F1 alone gives its scan code 0x3B, but with Shift
// 0x54, and F12 with scan code 0x58 gives 0x86, or 0x8C with Alt.
const KeyCase KeyCases[] = {
    {"LowerY", 'Y', 0x15, L'y', 0, {'y'}},
    {"UpperN", 'N', 0x31, L'N', Shift, {'N'}},
    {"Enter", VK_RETURN, 0x1C, L'\r', 0, {0x0D}},
    {"Backspace", VK_BACK, 0x0E, L'\b', 0, {0x08}},
    {"EscWithItsCharacter", VK_ESCAPE, 0x01, 0x1B, 0, {0x1B}},
    {"EscWithoutACharacter", VK_ESCAPE, 0x01, 0, 0, {0x1B}},
    {"Up", VK_UP, 0x48, 0, 0, {0, 0x48}},
    {"PgDn", VK_NEXT, 0x51, 0, 0, {0, 0x51}},
    {"Del", VK_DELETE, 0x53, 0, 0, {0, 0x53}},
    {"F1", VK_F1, 0x3B, 0, 0, {0, 0x3B}},
    {"F10", VK_F10, 0x44, 0, 0, {0, 0x44}},
    {"F11", VK_F11, 0x57, 0, 0, {0, 0x85}},
    {"F12", VK_F12, 0x58, 0, 0, {0, 0x86}},
    {"ShiftF1", VK_F1, 0x3B, 0, Shift, {0, 0x54}},
    {"CtrlLeft", VK_LEFT, 0x4B, 0, Ctrl, {0, 0x73}},
    {"AltF12", VK_F12, 0x58, 0, Alt, {0, 0x8C}},
    {"ShiftTab", VK_TAB, 0x0F, L'\t', Shift, {0, 0x0F}},
    // Alt with a key is never the character: Alt-Y never answers Y.
    {"AltY", 'Y', 0x15, L'y', Alt, {0, 0x15}},
    {"AltOne", '1', 0x02, L'1', Alt, {0, 0x78}},
    {"AltWithoutAPcCode", VK_OEM_COMMA, 0x33, L',', Alt, {}},
    // AltGr types its character.
    {"AltGrCharacter", 'Q', 0x10, L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED, {'@'}},
    // Breaks are switched off: Ctrl-C is swallowed.
    {"CtrlC", 'C', 0x2E, 0x03, Ctrl, {}},
    {"CtrlZ", 'Z', 0x2C, 0x1A, Ctrl, {0x1A}},
    {"ShiftAlone", VK_SHIFT, 0x2A, 0, Shift, {}},
    {"CtrlAlone", VK_CONTROL, 0x1D, 0, Ctrl, {}},
    {"BoxGlyphInCodePage", 'A', 0x1E, L'\u00e9', 0, {0x82}},
};

class PcKeys : public ::testing::TestWithParam<KeyCase> {};

// Builds the key event by hand and passes it straight to PcKeyOf, so these cases need no console
// and also run where the console tests are skipped.
TEST_P(PcKeys, GiveThePcKeyboardsCodes) {
  const KeyCase& c = GetParam();
  KEY_EVENT_RECORD key{};
  key.bKeyDown = TRUE;
  key.wRepeatCount = 1;
  key.wVirtualKeyCode = c.virtualKey;
  key.wVirtualScanCode = c.scan;
  key.uChar.UnicodeChar = c.character;
  key.dwControlKeyState = c.state;
  PcKey got = PcKeyOf(key);
  // Only the first Count bytes are compared. A swallowed key has to report a Count of 0, which
  // makes an empty vector equal to the empty list in the table.
  EXPECT_EQ(std::vector<std::uint8_t>(got.Codes, got.Codes + got.Count), c.codes);
}

// The case name becomes part of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Keys, PcKeys, ::testing::ValuesIn(KeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolv
