#include "platform/windows/console_keys.h"

namespace kolv {
namespace {

// A cursor or function key's PC codes: plain, with Shift, Ctrl and Alt.
struct KeyCodes {
  WORD VirtualKey;
  std::uint8_t Plain, Shift, Ctrl, Alt;
};

constexpr KeyCodes Keys[] = {
    {VK_UP, 0x48, 0x48, 0x8D, 0x98},     {VK_DOWN, 0x50, 0x50, 0x91, 0xA0},
    {VK_LEFT, 0x4B, 0x4B, 0x73, 0x9B},   {VK_RIGHT, 0x4D, 0x4D, 0x74, 0x9D},
    {VK_HOME, 0x47, 0x47, 0x77, 0x97},   {VK_END, 0x4F, 0x4F, 0x75, 0x9F},
    {VK_PRIOR, 0x49, 0x49, 0x84, 0x99},  {VK_NEXT, 0x51, 0x51, 0x76, 0xA1},
    {VK_INSERT, 0x52, 0x52, 0x92, 0xA2}, {VK_DELETE, 0x53, 0x53, 0x93, 0xA3},
    {VK_F11, 0x85, 0x87, 0x89, 0x8B},    {VK_F12, 0x86, 0x88, 0x8A, 0x8C},
};

// F1 to F10: 3Bh on, with Shift 54h on, Ctrl 5Eh on, Alt 68h on.
constexpr std::uint8_t F1Plain = 0x3B, F1Shift = 0x54, F1Ctrl = 0x5E, F1Alt = 0x68;

constexpr DWORD AltKeys = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD CtrlKeys = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;

PcKey Nothing() { return PcKey{{0, 0}, 0}; }
PcKey Character(std::uint8_t c) { return PcKey{{c, 0}, 1}; }
PcKey Extended(std::uint8_t scan) { return scan == 0 ? Nothing() : PcKey{{0, scan}, 2}; }

bool IsModifierOnly(WORD key) {
  switch (key) {
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_CAPITAL: case VK_NUMLOCK:
    case VK_SCROLL: case VK_LWIN: case VK_RWIN: case VK_APPS: case VK_LSHIFT: case VK_RSHIFT:
    case VK_LCONTROL: case VK_RCONTROL: case VK_LMENU: case VK_RMENU:
      return true;
    default:
      return false;
  }
}

// The strongest modifier with a code of its own wins.
std::uint8_t Modified(DWORD state, std::uint8_t plain, std::uint8_t shift, std::uint8_t ctrl,
                      std::uint8_t alt) {
  if (state & CtrlKeys) return ctrl;
  if (state & AltKeys) return alt;
  if (state & SHIFT_PRESSED) return shift;
  return plain;
}

// Alt with a character key: the PC's code for it, from the key's scan code
// (letters are their scan code, the top row 1 to = is 78h to 83h); 0 where
// the PC has none.
std::uint8_t AltCode(WORD scan) {
  if ((scan >= 0x10 && scan <= 0x19) || (scan >= 0x1E && scan <= 0x26) ||
      (scan >= 0x2C && scan <= 0x32))
    return static_cast<std::uint8_t>(scan);
  if (scan >= 0x02 && scan <= 0x0D) return static_cast<std::uint8_t>(scan + 0x76);
  return 0;
}

// The character as a code page byte; 0 when the code page has none.
std::uint8_t OemByte(WCHAR c) {
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  char out = 0;
  BOOL lost = FALSE;
  int n = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, &c, 1, &out, 1, nullptr, &lost);
  return n == 1 && !lost ? static_cast<std::uint8_t>(out) : 0;
}

}  // namespace

PcKey PcKeyOf(const KEY_EVENT_RECORD& key) {
  const WORD vk = key.wVirtualKeyCode;
  const DWORD state = key.dwControlKeyState;
  if (IsModifierOnly(vk)) return Nothing();
  for (const KeyCodes& entry : Keys)
    if (entry.VirtualKey == vk)
      return Extended(Modified(state, entry.Plain, entry.Shift, entry.Ctrl, entry.Alt));
  if (vk >= VK_F1 && vk <= VK_F10) {
    const auto n = static_cast<std::uint8_t>(vk - VK_F1);
    return Extended(static_cast<std::uint8_t>(
        Modified(state, F1Plain, F1Shift, F1Ctrl, F1Alt) + n));
  }
  const WCHAR c = key.uChar.UnicodeChar;
  // AltGr is Ctrl and right Alt together, and types a character.
  const bool altGr = (state & RIGHT_ALT_PRESSED) && (state & LEFT_CTRL_PRESSED);
  if ((state & AltKeys) && !altGr) return Extended(AltCode(key.wVirtualScanCode));
  if (vk == VK_TAB && (state & SHIFT_PRESSED)) return Extended(0x0F);
  // Some consoles give these keys without their character.
  if (c == 0) {
    if (vk == VK_ESCAPE) return Character(0x1B);
    if (vk == VK_RETURN) return Character(0x0D);
    if (vk == VK_BACK) return Character(0x08);
    if (vk == VK_TAB) return Character(0x09);
    // Ctrl-@ has no character: the PC gives 00h and 03h.
    if ((state & CtrlKeys) && (vk == '2' || vk == VK_OEM_3)) return Extended(0x03);
    return Nothing();
  }
  // Ctrl-C is the break key, and breaks are switched off: swallowed, as
  // DOS does when its break handler returns.
  if (c == 0x03) return Nothing();
  const std::uint8_t byte = OemByte(c);
  return byte == 0 ? Nothing() : Character(byte);
}

ConsoleKeys::ConsoleKeys(const ConsoleDisplay* display)
    : input_(GetStdHandle(STD_INPUT_HANDLE)), display_(display) {
  DWORD mode = 0;
  console_ = input_ != nullptr && input_ != INVALID_HANDLE_VALUE && GetConsoleMode(input_, &mode);
  if (console_) {
    // Keys one at a time, no echo, Ctrl-C a key; no mouse or window events,
    // no selection by mouse that would hold the output.
    mode &= ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT | ENABLE_QUICK_EDIT_MODE);
    SetConsoleMode(input_, mode | ENABLE_EXTENDED_FLAGS);
  }
}

bool ConsoleKeys::ReadMore() {
  if (!console_) {
    unsigned char bytes[512];
    DWORD read = 0;
    if (!ReadFile(input_, bytes, sizeof bytes, &read, nullptr) || read == 0) return false;
    codes_.insert(codes_.end(), bytes, bytes + read);
    return true;
  }
  INPUT_RECORD record;
  DWORD read = 0;
  if (!ReadConsoleInputW(input_, &record, 1, &read) || read == 0) return false;
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return true;
  if (display_ != nullptr && !display_->ShowsWorkWindow()) return true;
  const PcKey key = PcKeyOf(record.Event.KeyEvent);
  const WORD repeats = record.Event.KeyEvent.wRepeatCount == 0 ? 1 : record.Event.KeyEvent.wRepeatCount;
  for (WORD i = 0; i < repeats; ++i) codes_.insert(codes_.end(), key.Codes, key.Codes + key.Count);
  return true;
}

bool ConsoleKeys::ReadKey(std::uint8_t& code) {
  while (codes_.empty()) {
    if (ended_ || !ReadMore()) {
      ended_ = true;
      return false;
    }
  }
  code = codes_.front();
  codes_.pop_front();
  return true;
}

void ConsoleKeys::DiscardTypedKeys() {
  // From a pipe every byte is an answer, in order.
  if (!console_) return;
  FlushConsoleInputBuffer(input_);
  codes_.clear();
}

}  // namespace kolv
