#pragma once
// The terminal's screen drawn from a thread of its own, so that what the
// program writes is on the terminal within a frame's interval (30 ms)
// whatever the program's own thread does next: a slow erase, a slow
// directory read, a write that waits. The program's thread publishes the
// cell screen as it changes; the renderer takes the latest one published and
// sends what changed. The program's thread waits for the terminal only when
// it flushes (before a key read, at exit).
//
// Publishing never waits for the renderer and takes no lock: the screens go
// through three slots, one the program's thread fills, one the renderer
// draws, and the newest handed between them. A signal handler on the
// program's thread can therefore have the last frame drawn whatever that
// thread was doing when the signal came.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/cell_screen.h"
#include "platform/linux/quiet_thread.h"
#include "platform/linux/terminal/terminal_renderer.h"

namespace kolv {

// The size of the terminal on `fd`; the screen's own where it says none.
void TerminalSize(int fd, int& rows, int& columns);

class RendererThread {
 public:
  RendererThread() = default;
  ~RendererThread() { Stop(); }
  RendererThread(const RendererThread&) = delete;
  RendererThread& operator=(const RendererThread&) = delete;

  // Before Start: the terminal on `fd` (written without blocking when
  // `nonBlocking`), `rows` by `columns`; a terminal larger than the screen
  // is cleared before the first frame; `monochrome`: sent without colour.
  void Open(int fd, bool nonBlocking, int rows, int columns, bool monochrome);
  // The renderer's thread started; where it cannot be, frames are drawn on
  // the caller's thread, as they come.
  void Start();

  // The program's thread. The screen changed: on the terminal within a
  // frame's interval. Never waits.
  void Publish(const CellScreen& screen);
  // The screen as it stands on the terminal before this returns.
  void Flush(const CellScreen& screen);
  // A beep with the next frame.
  void Beep();
  // The renderer's thread ended; from here the caller writes (Write).
  void Stop();

  // With the renderer's thread stopped or never started: bytes for the
  // terminal, sent whole unless it has gone away; and the terminal's cursor
  // to column 1 of screen row `row`.
  void Write(const std::string& bytes);
  void CursorToRow(int row);
  // The host's error of the write that found the terminal gone, after which
  // nothing more is sent; 0 while it takes what it is sent.
  int GoneWith() const { return goneWith_; }

  // From the SIGWINCH handler: the terminal's size is read again and the
  // screen repainted whole.
  void Resized();

  // From a signal handler that ends the process, on the program's thread:
  // the frame under way finished and the latest screen drawn, each where the
  // terminal takes it within a moment. Then the renderer sends nothing more.
  void DrawLastFrameOnSignal();
  // The same, after that: `bytes` (NUL-terminated, at most 63) sent where the
  // terminal takes them within a moment, a frame cut short ended first by a
  // CAN so that they do not land inside a sequence.
  void SendOnSignal(const char* bytes);

 private:
  struct Slot {
    CellScreen Screen;
    std::uint64_t Serial;  // 0: never filled
  };
  static constexpr int Fresh = 4;  // with a slot's index in middle_: not taken yet
  static constexpr int IndexMask = 3;

  void Run();
  // True when there is something to draw now; the time to wait otherwise
  // in `waitMs` (-1: until woken).
  bool Due(int& waitMs);
  // Sleeps while no wake-up came since `seen`, at most `waitMs`.
  void Sleep(std::uint32_t seen, int waitMs, bool untilPublished);
  void Draw();
  // Sends what is pending; false when a signal's end came in between.
  bool SendPending();
  // Sends what is pending, waiting at most `wait` nanoseconds for the
  // terminal; true when all went.
  bool SendWithin(long long wait);
  void EndOnSignal();
  // Wakes the renderer (a signal handler may call it).
  void Wake();

  int fd_ = -1;
  bool nonBlocking_ = false;
  std::atomic<bool> started_{false};  // the renderer's thread runs

  Slot slots_[3] = {};
  std::atomic<int> middle_{1};
  int back_ = 0;   // the program's thread's slot
  int front_ = 2;  // the renderer's slot
  std::uint64_t serial_ = 0;

  std::atomic<std::uint64_t> drawn_{0};  // the serial of the last screen sent whole
  std::atomic<bool> flushWanted_{false};
  std::atomic<bool> stop_{false};
  std::atomic<bool> ending_{false};
  std::atomic<std::uint32_t> ended_{0};  // 1: the renderer sent its last and stopped
  std::atomic<bool> resized_{false};
  std::atomic<int> beeps_{0};
  std::atomic<bool> idle_{false};       // the renderer sleeps until woken
  std::atomic<std::uint32_t> wakeups_{0};  // counts the wake-ups of the renderer
  std::atomic<std::uint32_t> framesSent_{0};  // counts the frames sent, for Flush to wait on

  TerminalFrame frame_{};
  std::string pending_;
  std::size_t sent_ = 0;
  bool gone_ = false;
  int goneWith_ = 0;
  bool clearFirst_ = false;
  long long lastDrawn_ = 0;
  QuietThread thread_;
};

}  // namespace kolv
