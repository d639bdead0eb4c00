#include "driver/usage.h"

#include <cstdint>
#include <string>

#include "common/wait_for_key.h"
#include "driver/kolv_words.h"
#include "platform/window.h"

namespace kolv {
namespace {

struct UsageLine {
  std::uint16_t Row;
  // The syntax line on row 4 has 57 characters and with its NUL fills this exactly; a longer text
  // does not compile.
  char Text[58];
};

// The switches and the word after "filespec:" all stand in the 15th column.
constexpr UsageLine UsageLines[] = {
    {2, "Command line usage:"},
    {4, "   KOLV [options] [filespec1] [filespec2] ... [filespecN]"},
    {6, "   options :  /S - include Subdirectories in search"},
    {7, "              /R - start at Root directory [only if /S]"},
    {8, "              /I - Individual verify"},
    {9, "              /N - No verify (be careful!)"},
    {10, "              /H - This screen"},
    {12, "   filespec:  specification of files to delete"},
};

constexpr std::uint16_t UsageColumn = 2;

}  // namespace

std::string UsageText() {
  std::string text;
  std::uint16_t row = UsageLines[0].Row;
  for (const UsageLine& line : UsageLines) {
    for (; row < line.Row; ++row) text += '\n';
    text += line.Text;
    text += '\n';
    ++row;
  }
  // The words only a Linux user types, after the screen's lines.
  text += '\n';
  text += KolvWordLines();
  return text;
}

void ShowUsage() {
  for (const UsageLine& line : UsageLines) {
    MoveCursorTo(UsageColumn, line.Row);
    WriteText(line.Text);
  }
  WaitForKey();
}

}  // namespace kolv
