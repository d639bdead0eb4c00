#pragma once
// Keystrokes from standard input on Windows: console key events as the PC
// keyboard gives them (a character, or 00h and the PC scan code of a cursor,
// function or Alt key); a pipe or a file gives its bytes as they stand.

#include <windows.h>

#include <cstdint>
#include <deque>

#include "platform/backends.h"
#include "platform/windows/console_display.h"

namespace kolv {

class ConsoleKeys : public KeySource {
 public:
  // Standard input; a console is read key by key, without echo and with
  // Ctrl-C as a key (which the keyboard then swallows). Made after
  // ConsoleDisplay::Open, which keeps the input's mode to put it back. A key
  // typed while `display` does not show the work window's inside whole is
  // dropped, as type-ahead is, so that nothing unseen is answered.
  explicit ConsoleKeys(const ConsoleDisplay* display = nullptr);

  bool ReadKey(std::uint8_t& code) override;
  void DiscardTypedKeys() override;

 private:
  // Reads input until it gives codes; false at its end.
  bool ReadMore();

  HANDLE input_;
  const ConsoleDisplay* display_;
  bool console_;
  bool ended_ = false;
  std::deque<std::uint8_t> codes_;
};

// The codes one key-down event gives: none, a character, or 00h and a scan
// code. For the console reader and its tests.
struct PcKey {
  std::uint8_t Codes[2];
  std::uint8_t Count;
};
PcKey PcKeyOf(const KEY_EVENT_RECORD& key);

}  // namespace kolv
