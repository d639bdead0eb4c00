#include "search/search_driver.h"

#include "base/text.h"
#include "common/command_line.h"
#include "common/program_state.h"
#include "platform/window.h"
#include "search/directory_walk.h"
#include "search/path_resolution.h"

namespace kolv {
namespace {

// A title is cut at the window's width, whatever the paths hold.
constexpr std::size_t TitleSize = 64;

}  // namespace

void SearchAll(FileList& list) {
  const std::uint32_t count = CommandWordCount();
  const OptionFlags& options = Program().Options;
  for (std::uint32_t i = 1; i <= count; ++i) {
    // A filespec fits a path whole (CommandLineFits); what is cut here is
    // switches only.
    char word[PathSize];
    CommandWord(i, word);
    StripSwitches(word);
    if (TextLength(word) == 0) continue;

    char fullSpec[PathSize], dirPath[PathSize], namePart[PathSize], extPart[ExtPartSize];
    char driveLetter;
    ResolveFileSpec(word, fullSpec, dirPath, namePart, extPart, driveLetter);

    char start[PathSize];
    JoinText(start, driveLetter, ':');
    AppendText(namePart, ".");
    AppendText(namePart, extPart);
    if (options.IncludeSubdirs && options.StartAtRoot) {
      AppendText(start, "\\");
      SearchSpec(namePart, start, namePart, list);
    } else {
      AppendText(start, dirPath);
      SearchSpec(fullSpec, start, namePart, list);
    }
  }
}

void SearchSpec(const char (&shown)[PathSize], const char (&dir)[PathSize],
                const char (&pattern)[PathSize], FileList& list) {
  const OptionFlags& options = Program().Options;
  char title[TitleSize];
  JoinText(title, " Searching for ", shown);
  if (options.IncludeSubdirs && options.StartAtRoot)
    AppendText(title, " in all directories");
  else if (options.IncludeSubdirs)
    AppendText(title, " in current and subdirectories");
  AppendText(title, " ");
  SetWindowTitle(Program().WorkWindow, title);
  WalkDirectory(dir, pattern, list);
}

}  // namespace kolv
