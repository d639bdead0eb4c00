// A terminal that takes nothing more: the renderer keeps the host's error of
// the write that found it gone, for the closing lines to say.

#include "platform/linux/terminal/renderer_thread.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kolv {
namespace {

TEST(RendererGone, KeepsTheErrorOfTheWriteThatFailed) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  {
    RendererThread renderer;
    renderer.Open(full, false, 25, 80, false);
    EXPECT_EQ(renderer.GoneWith(), 0);
    renderer.Write("kolv: no files found\n");
    EXPECT_EQ(renderer.GoneWith(), ENOSPC);
    // Gone, it sends nothing more and keeps the first error.
    renderer.Write("kolv: no files found\n");
    EXPECT_EQ(renderer.GoneWith(), ENOSPC);
  }
  close(full);
}

}  // namespace
}  // namespace kolv
