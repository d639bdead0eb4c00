// The window service under any sequence of operations: windows of any
// definition, texts of any bytes, titles, cursor moves, clearing, closing in
// any order and with handles that are nil or already closed. The cell
// screen must keep its geometry, and closing a window must show again
// exactly what lay beneath it.

#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/cell_screen.h"
#include "platform/window.h"

namespace kolv {
namespace {

// An open window, and the screen as it stood just before it was opened.
// Stale: something changed beneath it since (a title of a window below, a
// window below closed), so its snapshot no longer tells what closing shows.
struct OpenedWindow {
  WindowHandle Handle;
  CellScreen Before;
  bool Stale;
};

enum Operation : std::uint8_t {
  Open,
  Close,
  Title,
  Move,
  Clear,
  ClearLine,
  Hide,
  Show,
  Write,
  NewLine,
  OperationCount,
};

FuzzInput input;
std::vector<OpenedWindow> opened;     // bottom first
std::vector<WindowHandle> closed;     // handles no longer open
Operation last;                       // the operation under way
bool lastHandleOpen;                  // whether it was given an open handle

WindowDef TakeDefinition() {
  WindowDef def{};
  def.Left = TakeByte(input);
  def.Top = TakeByte(input);
  def.Right = TakeByte(input);
  def.Bottom = TakeByte(input);
  def.TextFg = TakeByte(input);
  def.TextBg = TakeByte(input);
  std::uint8_t flags = TakeByte(input);
  def.CursorShown = (flags & 1) != 0;
  def.WrapLines = (flags & 2) != 0;
  def.StartHidden = (flags & 4) != 0;
  def.Framed = (flags & 8) != 0;
  for (int i = 0; i < 8; ++i) def.FrameGlyphs[i] = static_cast<char>(TakeByte(input));
  def.FrameGlyphs[8] = '\0';
  def.FrameFg = TakeByte(input);
  def.FrameBg = TakeByte(input);
  return def;
}

// An open window, a closed one, or nil, as the input picks.
WindowHandle TakeHandle() {
  std::uint8_t pick = TakeByte(input);
  if (pick < opened.size()) return opened[opened.size() - 1 - pick].Handle;
  pick = static_cast<std::uint8_t>(pick - opened.size());
  if (pick < closed.size()) return closed[pick];
  return nullptr;
}

// Where the handle stands among the open windows; -1 when it is not open.
int OpenIndex(WindowHandle handle) {
  for (std::size_t i = 0; i < opened.size(); ++i)
    if (opened[i].Handle == handle) return static_cast<int>(i);
  return -1;
}

void MarkStaleAbove(int index) {
  for (std::size_t i = static_cast<std::size_t>(index) + 1; i < opened.size(); ++i)
    opened[i].Stale = true;
}

bool SameScreen(const CellScreen& a, const CellScreen& b) {
  if (std::memcmp(a.Cells, b.Cells, sizeof a.Cells) != 0) return false;
  if (a.CursorVisible != b.CursorVisible) return false;
  return !a.CursorVisible || (a.CursorColumn == b.CursorColumn && a.CursorRow == b.CursorRow);
}

void CheckScreen() {
  const CellScreen& screen = Screen();
  FuzzCheck(screen.CursorColumn < ScreenColumns && screen.CursorRow < ScreenRows,
            "the cursor is off the screen");
}

void CloseChecked(WindowHandle handle) {
  int index = OpenIndex(handle);
  lastHandleOpen = index >= 0;
  CloseWindow(handle);
  FuzzCheck(lastHandleOpen, "a handle that is not open was closed");
  FuzzCheck(handle == nullptr, "the handle is not nil after closing");
  OpenedWindow window = opened[static_cast<std::size_t>(index)];
  if (!window.Stale && static_cast<std::size_t>(index) + 1 == opened.size())
    FuzzCheck(SameScreen(Screen(), window.Before), "closing did not show what lay beneath");
  MarkStaleAbove(index);
  opened.erase(opened.begin() + index);
  closed.push_back(window.Handle);
}

void Step() {
  last = static_cast<Operation>(TakeByte(input) % OperationCount);
  lastHandleOpen = true;
  switch (last) {
    case Open: {
      WindowDef def = TakeDefinition();
      OpenedWindow window{nullptr, Screen(), false};
      window.Handle = OpenWindow(def);
      FuzzCheck(window.Handle != nullptr, "OpenWindow gave nil");
      // A window opened where a closed one was may take its place in memory.
      std::erase(closed, window.Handle);
      opened.push_back(window);
      break;
    }
    case Close:
      CloseChecked(TakeHandle());
      break;
    case Title: {
      WindowHandle handle = TakeHandle();
      std::string title = TakeBytes(input, TakeByte(input) % 96);
      int index = OpenIndex(handle);
      lastHandleOpen = index >= 0;
      SetWindowTitle(handle, title.data(), title.size());
      FuzzCheck(lastHandleOpen, "a title was set on a handle that is not open");
      MarkStaleAbove(index);
      break;
    }
    case Move: {
      std::uint16_t column = TakeWord(input);
      MoveCursorTo(column, TakeWord(input));
      break;
    }
    case Clear:
      ClearWindow();
      break;
    case ClearLine:
      ClearToLineEnd();
      break;
    case Hide:
      HideCursor();
      break;
    case Show:
      ShowCursor();
      break;
    case Write: {
      std::string text = TakeBytes(input, TakeByte(input));
      WriteText(text.data(), text.size());
      break;
    }
    case NewLine:
      WriteNewLine();
      break;
    case OperationCount:
      break;
  }
  CheckScreen();
}

// The operations, then every window still open closed from the top down.
void Body() {
  while (InputLeft(input)) Step();
  last = Close;
  while (!opened.empty()) CloseChecked(opened.back().Handle);
}

}  // namespace
}  // namespace kolv

// A heap with room for a handful of windows, so that running out of it is
// reached too; then the operations, one byte each and their arguments.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kolv;
  input = FuzzInput{data, size, 0};
  opened.clear();
  closed.clear();
  FuzzRun run{"", nullptr, 24 * 1024};
  int code = RunInPlatform(run, Body);
  if (code == -1) return 0;
  FuzzCheck(code == 1, "a report ended with an exit code other than 1");
  if (FuzzOutput() == "Storage, Fatal error : Heap overflow\n")
    FuzzCheck(last == Open, "the heap ran out outside OpenWindow");
  else
    FuzzCheck(FuzzOutput() == "Window, Fatal error : Invalid window\n" && !lastHandleOpen,
              "the window service ended the run without cause");
  return 0;
}
