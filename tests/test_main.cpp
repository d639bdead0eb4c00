// The entry of every test binary: GoogleTest, and the one tuning word
// --read-ahead=N (0 to 16), which the host file services of in-process runs
// and every launch of the program binary then take, so that the suite runs
// each host and end-to-end test both with and without read-ahead.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/host/files/host_files.h"
#include "support/pty_harness.h"

int main(int argc, char** argv) {
  static const char word[] = "--read-ahead=";
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], word, sizeof word - 1) == 0) {
      kolv::SetReadAheadThreads(std::stoi(argv[i] + sizeof word - 1));
      kolv::SetProgramTuning({argv[i]});
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
