#include "driver/program.h"

#include <new>
#include <string>
#include <string_view>

#include "common/command_line.h"
#include "common/program_state.h"
#include "driver/usage.h"
#include "platform/outcome.h"
#include "platform/platform.h"
#include "platform/record.h"
#include "platform/termination.h"
#include "platform/utf8.h"
#include "screen/screen_layout.h"
#include "search/file_list.h"
#include "search/search_driver.h"
#include "verify/list_verification.h"
#include "verify/verify_and_delete.h"

namespace kolv {
namespace {

// The files found: made empty by OpenScreen, handed to each step.
FileList files;

// --dry-run: the list is recorded where the verification would ask.
bool dryRun = false;

// The cells of a row of the work window: nothing reaches its last column.
constexpr std::size_t RowCells = 68;
// Of a report too long for its row, the cells kept at its end (the end of
// the word it names), after '»' in code page 437.
constexpr std::size_t KeptEnd = 12;
constexpr char LeftOutMark = '\xAF';

// A refusal as its row shows it: one cell a character, '?' for one the
// screen's code page may lack (the closing line has it whole); cut with '»'
// between its start and its end when it does not fit.
std::string RefusalAsShown(std::string_view report) {
  std::string cells;
  for (std::size_t at = 0; at < report.size();) {
    char32_t point = 0;
    const std::size_t length = Utf8Character(report, at, point);
    const bool plain = length == 1 && point >= 0x20 && point < 0x7F;
    cells += plain ? report[at] : '?';
    at += length == 0 ? 1 : length;
  }
  if (cells.size() <= RowCells) return cells;
  return cells.substr(0, RowCells - KeptEnd - 1) + LeftOutMark + cells.substr(cells.size() - KeptEnd);
}

void MainFlow() {
  OpenScreen(files);
  if (const char* refusal = CommandLineRefusal()) {
    NoteCommandLineRefused();
    FatalError(refusal, RefusalAsShown(refusal).c_str());
  }
  if (!CommandLineFits()) {
    NoteCommandLineRefused();
    FatalError("Command line : too long");
  }
  bool usage = CommandWordCount() == 0;
  if (!usage) {
    // The lower-case key is looked up only when the upper-case one is absent.
    usage = SwitchPresent("H");
    if (!usage) usage = SwitchPresent("h");
    // "/?" asks for the same screen, as it does of DOS programs.
    if (!usage) usage = SwitchPresent("?");
  }
  if (usage) {
    // A dry run has no screen: the usage as --help gives it.
    if (dryRun)
      RecordLines(UsageText());
    else
      ShowUsage();
  } else {
    OptionFlags& options = Program().Options;
    ReadOptions(options.IncludeSubdirs, options.StartAtRoot, options.IndividualVerify,
                options.NoVerify);
    SearchAll(files);
    NoteSearchEnded(FileCount(files));
    // The list a declined verification records, whatever the switches say.
    if (dryRun)
      RecordList(files);
    else
      VerifyAndDelete(files);
  }
  CloseScreen(files);
}

}  // namespace

void SetDryRun(bool on) { dryRun = on; }

void RunKolv() {
  BuildSwitchList();
  MainFlow();
  EndProcess(0);
}

void StartAndRunKolv(const PlatformSetup& setup) {
  StartPlatform(setup);
  // The host's own tables share the address space with the heap pool, which
  // takes what the host gives.
  std::set_new_handler([] {
    // A backend's thread gives up what it was doing; the program's own thread
    // makes the report.
    if (!OnPlatformThread()) throw std::bad_alloc();
    std::set_new_handler(nullptr);
    FatalError("Storage, Fatal error : Heap overflow");
  });
  RunKolv();
}

}  // namespace kolv
