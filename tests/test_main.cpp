// The entry of every test binary: GoogleTest, and one tuning word. With
// --read-ahead=N (0 to MostReadAheadThreads) the host file services of
// in-process runs and every launch of the program binary take that many
// read-ahead threads; with --growing-read-ahead the in-process services start
// with one thread that grows up to MostReadAheadThreads on the walk's waits,
// and the program binary chooses for itself. So the suite runs each host and
// end-to-end test with a fixed pool, without read-ahead, and with a pool that
// grows.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/linux/files/host_files.h"
#include "platform/read_ahead_threads.h"
#include "support/pty_harness.h"

int main(int argc, char** argv) {
  static const char word[] = "--read-ahead=";
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], word, sizeof word - 1) == 0) {
      kolv::SetReadAheadThreads(std::stoi(argv[i] + sizeof word - 1));
      kolv::SetProgramTuning({argv[i]});
    } else if (std::strcmp(argv[i], "--growing-read-ahead") == 0) {
      kolv::SetGrowingReadAhead(1, kolv::MostReadAheadThreads);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
