#pragma once
// Test doubles for the screen, keyboard and console-output seams: a display
// that only counts what it is asked to do, keys from a script, and standard
// output kept in memory.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/backends.h"

namespace kolv {

// Draws nothing. A test can look at the cell screen at every flush, that is
// at every wait for a key.
class VirtualDisplay : public Display {
 public:
  void Changed(const CellScreen& screen) override;
  void Flush(const CellScreen& screen) override;
  void Beep() override;
  void LeaveCursorAt(int row) override;
  void Restore() override;
  bool WriteClosingLines(const std::string& lines) override;
  bool ShowsStandardOutput() const override;

  int changes = 0;
  int flushes = 0;
  int beeps = 0;
  int restores = 0;
  int leftAtRow = -1;              // LeaveCursorAt's row; -1 until it is called
  std::string closingLines;        // every closing line written, in order
  bool closingLinesFail = false;   // WriteClosingLines keeps lines and says they failed
  int restoresBeforeClosingLines = -1;  // how many Restores came before them; -1: none written
  bool onStandardOutput = false;   // what ShowsStandardOutput says
  std::function<void(const CellScreen&)> onFlush;
};

// Keystrokes from a byte string, as the keyboard gives them: a character, or
// 00h and a scan code for a cursor or function key. Ends when used up. Like a
// pipe it keeps every byte when a wait begins; it notes where each began.
class ScriptedKeys : public KeySource {
 public:
  explicit ScriptedKeys(std::string script = "");
  bool ReadKey(std::uint8_t& code) override;
  void DiscardTypedKeys() override;

  // The keystroke bytes not read yet.
  std::size_t Unread() const;
  // For each wait begun so far, how many bytes had been read before it.
  const std::vector<std::size_t>& WaitStarts() const { return waitStarts_; }

 private:
  std::string script_;
  std::size_t next_ = 0;
  std::vector<std::size_t> waitStarts_;
};

// Standard output into a string.
class CapturedOutput : public StandardOutput {
 public:
  void Write(const char* text, std::size_t length) override;

  std::string text;
};

}  // namespace kolv
