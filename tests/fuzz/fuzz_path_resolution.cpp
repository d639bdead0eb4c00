// Path resolution of any filespec against in-memory drives whose
// current directory the input chooses too (also longer than any DOS path).
// The results must keep their forms whatever is typed; a drive without a
// current directory is the only report.

#include <cstring>
#include <stdexcept>
#include <string>

#include "base/text.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos.h"
#include "platform/virtual/virtual_drives.h"
#include "search/path_resolution.h"
#include "support/file_service_doubles.h"

namespace kolv {
namespace {

char spec[PathSize];

// Passes every call on, counting the questions for a current directory.
class CountedFiles : public ForwardingFiles {
 public:
  explicit CountedFiles(FileServices& files) : ForwardingFiles(files) {}
  int GetDir(std::uint8_t drive, char* dir, std::size_t size) override {
    ++getDirCalls;
    return ForwardingFiles::GetDir(drive, dir, size);
  }

  int getDirCalls = 0;
};

CountedFiles* files;

// An absolute filespec needs no current directory: the part after the
// drive begins with '\'.
bool IsAbsolute() {
  std::size_t length = TextLength(spec);
  const void* colon = std::memchr(spec, ':', length);
  std::size_t after = colon == nullptr ? 0 : static_cast<const char*>(colon) - spec + 1;
  return after < length && spec[after] == '\\';
}

// The entries a probe can meet: plain, hidden and system directories, a
// file without an extension, names with dots.
void AddEntries(VirtualDrives& drives, const std::string& dir) {
  const char* files[] = {"A.BAK", "REPORT", "NAME.LON", "TE.X", "X"};
  const char* dirs[] = {"SUB", "SUB.DIR", "TEMP", "OLD"};
  for (const char* file : files) {
    try {
      drives.AddFile(dir + file);
    } catch (const std::logic_error&) {
      // the current directory made an entry of that name already
    }
  }
  for (const char* name : dirs) {
    try {
      drives.AddDirectory(dir + name);
    } catch (const std::logic_error&) {
    }
  }
  try {
    drives.AddDirectory(dir + "HID", AttrHidden);
    drives.AddDirectory(dir + "SYS", AttrSystem);
  } catch (const std::logic_error&) {
  }
}

// A current directory as GetDir could give it: components of name
// characters, no drive, no wildcard, none beginning with a dot.
bool UsableDirectory(const std::string& dir) {
  if (dir.empty() || dir[0] != '\\') return false;
  std::size_t start = 1;
  for (std::size_t i = 1; i < dir.size(); ++i) {
    if (dir[i] == '\\') {
      if (i == start) return false;  // an empty component
      start = i + 1;
      continue;
    }
    auto code = static_cast<unsigned char>(dir[i]);
    if (code <= 0x20 || std::strchr(":*?/", dir[i]) != nullptr) return false;
    if (i == start && dir[i] == '.') return false;
  }
  return true;
}

bool HasLowerCase(const char* text, std::size_t size) {
  std::size_t length = TextLength(text, size);
  for (std::size_t i = 0; i < length; ++i)
    if (text[i] >= 'a' && text[i] <= 'z') return true;
  return false;
}

bool Holds(const char* text, std::size_t size, char c) {
  return std::memchr(text, c, TextLength(text, size)) != nullptr;
}

void Body() {
  SearchRecord* location = FindResultLocation();
  char fullSpec[PathSize], dirPath[PathSize], namePart[PathSize], extPart[ExtPartSize];
  char driveLetter = 0;
  ResolveFileSpec(spec, fullSpec, dirPath, namePart, extPart, driveLetter);

  FuzzCheck(FindResultLocation() == location, "the find-result location was not put back");
  std::size_t dirLength = TextLength(dirPath);
  FuzzCheck(dirLength > 0 && dirPath[0] == '\\', "DirPath does not begin with '\\'");
  FuzzCheck(dirLength == PathSize || dirPath[dirLength - 1] == '\\',
            "DirPath does not end with '\\'");
  FuzzCheck(!HasLowerCase(dirPath, PathSize) && !HasLowerCase(namePart, PathSize) &&
                !HasLowerCase(extPart, ExtPartSize),
            "a result is not upper case");
  FuzzCheck(!Holds(namePart, PathSize, '\\') && !Holds(extPart, ExtPartSize, '\\'),
            "a name or extension holds a '\\'");
  FuzzCheck(!Holds(namePart, PathSize, '.'), "a name pattern holds a '.'");
  FuzzCheck(TextLength(namePart) > 0 || TextLength(extPart) > 0 || Holds(spec, PathSize, '.'),
            "an empty pattern from a filespec without a dot");
  FuzzCheck(fullSpec[0] == driveLetter && fullSpec[1] == ':',
            "FullSpec does not begin with the drive");
  FuzzCheck(driveLetter < 'a' || driveLetter > 'z', "a lower-case drive letter");
  FuzzCheck(!IsAbsolute() || files->getDirCalls == 0,
            "an absolute filespec asked for a current directory");
}

}  // namespace
}  // namespace kolv

// The first byte: bit 0 makes D: the current drive, bit 1 gives D: a current
// directory below its root. Then the current directory of C: up to a NUL
// (a '\' put in front when missing), then the filespec (PathSize bytes at
// most; shorter ones end with a NUL).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kolv;
  FuzzInput input{data, size, 0};
  std::uint8_t choice = TakeByte(input);
  std::string current;
  while (InputLeft(input)) {
    char c = static_cast<char>(TakeByte(input));
    if (c == '\0') break;
    current.push_back(c);
  }
  if (current.empty() || current[0] != '\\') current.insert(current.begin(), '\\');
  if (!UsableDirectory(current)) return 0;
  std::string typed = TakeBytes(input, PathSize);
  std::memset(spec, 0, sizeof spec);
  std::memcpy(spec, typed.data(), typed.size());
  if (spec[0] == '\0') return 0;  // the search driver skips empty words

  VirtualDrives drives;
  drives.AddDrive('C', current);
  drives.AddDrive('D', (choice & 2) != 0 ? "\\WORK\\DATA" : "\\");
  if ((choice & 1) != 0) drives.SetCurrentDrive('D');
  AddEntries(drives, "C:\\");
  AddEntries(drives, "C:" + current + (current.size() > 1 ? "\\" : ""));
  AddEntries(drives, "D:\\");
  AddEntries(drives, "D:\\WORK\\DATA\\");

  CountedFiles counted(drives);
  files = &counted;
  FuzzRun run{"", &counted, 1 << 16};
  int code = RunInPlatform(run, Body);
  if (code != -1)
    FuzzCheck(code == 1 && FuzzOutput() == "GetDir : invalid drive\n",
              "resolution ended the run other than on a missing drive");
  if (code != -1) FuzzCheck(!IsAbsolute(), "an absolute filespec ended the run");
  return 0;
}
