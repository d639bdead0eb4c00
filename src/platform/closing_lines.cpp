#include "platform/closing_lines.h"

namespace kolv {
namespace {

std::string Counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + (count == 1 ? one : many);
}

}  // namespace

std::string ClosingLines(const RunOutcome& outcome, const char* report) {
  std::string lines;
  if (report != nullptr) {
    lines += report;
    lines += '\n';
  }
  // A refused command line searched nothing: its report is all there is.
  if (outcome.CommandLineRefused) return lines;
  const std::string done = outcome.Trashing ? "trashed" : "deleted";
  if (outcome.FilesDeleted > 0) {
    lines += "kolv: " + done + ' ' + Counted(outcome.FilesDeleted, " file\n", " files\n");
  } else if (outcome.FilesFound > 0 || report != nullptr) {
    lines += "kolv: no files " + done + '\n';
  } else if (outcome.SearchEnded) {
    lines += "kolv: no files found\n";
  }
  if (outcome.NotSearched > 0)
    lines += "kolv: not searched, path too long: " +
             Counted(outcome.NotSearched, " directory\n", " directories\n");
  if (outcome.Unreadable > 0)
    lines += "kolv: not searched, access denied: " +
             Counted(outcome.Unreadable, " directory\n", " directories\n");
  // A fatal error's host reason, never only in a record the user did not keep.
  if (report != nullptr) lines += outcome.EraseRefusal;
  // Last, where the user reads on: how what went to the trash comes back.
  if (outcome.Trashing && outcome.FilesDeleted > 0)
    lines += "kolv: restore with trash-restore, gio trash --restore, or the file manager\n";
  return lines;
}

}  // namespace kolv
