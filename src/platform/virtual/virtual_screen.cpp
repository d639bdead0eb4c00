/*
 * Display calls leave their trace in counters and strings that nothing here resets, while key
 * reads advance one index that Unread and the wait marks share.
 */
#include "platform/virtual/virtual_screen.h"

#include <utility>

namespace kolv {

void VirtualDisplay::Changed(const CellScreen&) { ++changes; }

void VirtualDisplay::Flush(const CellScreen& screen) {
  ++flushes;
  if (onFlush) onFlush(screen);
}

void VirtualDisplay::Beep() { ++beeps; }

void VirtualDisplay::LeaveCursorAt(int row) { leftAtRow = row; }

void VirtualDisplay::Restore() { ++restores; }

bool VirtualDisplay::WriteClosingLines(const std::string& lines) {
  closingLines += lines;
  // Overwritten by each call; 0 means no Restore came before the latest one.
  restoresBeforeClosingLines = restores;
  // Empty lines succeed even with closingLinesFail set.
  return lines.empty() || !closingLinesFail;
}

bool VirtualDisplay::ShowsStandardOutput() const { return onStandardOutput; }

ScriptedKeys::ScriptedKeys(std::string script) : script_(std::move(script)) {}

bool ScriptedKeys::ReadKey(std::uint8_t& code) {
  // At the end code stays untouched and next_ stops at the size, so Unread cannot wrap below zero.
  if (next_ >= script_.size()) return false;
  code = static_cast<std::uint8_t>(script_[next_++]);
  return true;
}

void ScriptedKeys::DiscardTypedKeys() { waitStarts_.push_back(next_); }

std::size_t ScriptedKeys::Unread() const { return script_.size() - next_; }

void CapturedOutput::Write(const char* text, std::size_t length) { this->text.append(text, length); }

}  // namespace kolv
