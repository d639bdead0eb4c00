// The resources of the built kolv.exe, read back the way Windows reads them:
// its version resource (Explorer's Details, PowerShell's VersionInfo) and the
// manifest the loader takes before the program starts.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kolv {
namespace {

std::wstring Widened(const std::string& text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), size);
  wide.resize(static_cast<std::size_t>(size) - 1);
  return wide;
}

// kolv.exe in the build tree, on Wine's drive Z:, the host's root.
std::wstring ExecutablePath() {
  std::string path = std::string("Z:") + KOLV_EXE;
  for (char& c : path)
    if (c == '/') c = '\\';
  return Widened(path);
}

// The copyright line of LICENSE (on drive Z:, as kolv.exe is), which the
// version resource repeats.
std::string LicenseCopyright() {
  std::ifstream license(std::string("Z:") + KOLV_SOURCE_DIR + "/LICENSE");
  for (std::string line; std::getline(license, line);)
    if (line.rfind("Copyright ", 0) == 0) return line;
  return "no copyright line in LICENSE";
}

TEST(ExecutableResources, VersionResourceNamesTheProductItsVersionAndWhatItDoes) {
  const std::wstring exe = ExecutablePath();
  DWORD unused = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &unused);
  ASSERT_GT(size, 0u) << "error " << GetLastError();
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_GE(length, sizeof *fixed);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  unsigned major = 0, minor = 0, patch = 0;
  ASSERT_EQ(std::sscanf(KOLV_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
  for (DWORD ms : {fixed->dwFileVersionMS, fixed->dwProductVersionMS}) EXPECT_EQ(ms, major << 16 | minor);
  for (DWORD ls : {fixed->dwFileVersionLS, fixed->dwProductVersionLS}) EXPECT_EQ(ls, patch << 16);

  const struct {
    const wchar_t* key;
    std::string value;
  } strings[] = {{L"ProductName", "Kolv"},
                 {L"ProductVersion", KOLV_VERSION},
                 {L"FileVersion", KOLV_VERSION},
                 {L"FileDescription", "delete files matching DOS filespecs, after verification"},
                 {L"OriginalFilename", "kolv.exe"},
                 {L"LegalCopyright", LicenseCopyright()}};
  for (const auto& entry : strings) {
    // U.S. English, Unicode: the block the translation table names.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + entry.key;
    wchar_t* value = nullptr;
    UINT characters = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &characters))
        << entry.value;
    EXPECT_TRUE(std::wstring(value) == Widened(entry.value)) << entry.value;
  }
}

// The COFF header holds no time of the link (0 where the linker would write
// one), so the same source links to the same kolv.exe.
TEST(ExecutableResources, HeaderHoldsNoLinkTime) {
  std::ifstream file(std::string("Z:") + KOLV_EXE, std::ios::binary);
  const std::string exe(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>{});
  ASSERT_GT(exe.size(), 0x40u);
  std::uint32_t header = 0;  // the PE signature's offset, at 0x3C of the DOS header
  std::memcpy(&header, exe.data() + 0x3C, sizeof header);
  ASSERT_LT(header + 12u, exe.size());
  ASSERT_EQ(exe.compare(header, 4, std::string("PE\0\0", 4)), 0);
  std::uint32_t stamp = 1;  // after the signature: machine (2), sections (2), time (4)
  std::memcpy(&stamp, exe.data() + header + 8, sizeof stamp);
  EXPECT_EQ(stamp, 0u);
}

TEST(ExecutableResources, ManifestMakesThePathsLongPathAware) {
  HMODULE module = LoadLibraryExW(ExecutablePath().c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr) << "error " << GetLastError();
  // The manifest a process is created with: CREATEPROCESS_MANIFEST_RESOURCE_ID.
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr);
  const char* text = static_cast<const char*>(LockResource(LoadResource(module, found)));
  ASSERT_NE(text, nullptr);
  const std::string manifest(text, SizeofResource(module, found));
  FreeLibrary(module);
  EXPECT_EQ(manifest.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u) << manifest;
  EXPECT_NE(manifest.find("<ws2:longPathAware>true</ws2:longPathAware>"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("xmlns:ws2=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\""),
            std::string::npos) << manifest;
}

}  // namespace
}  // namespace kolv
