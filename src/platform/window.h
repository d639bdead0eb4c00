#pragma once
// The text-window service: framed, stacked windows over the cell screen, each
// keeping a copy of the cells it covers so that closing it shows again what
// lies beneath. Console output, cursor moves and clearing go to the current
// window. Every operation on a nil or closed handle is fatal:
// "Window, Fatal error : Invalid window".

#include <cstddef>
#include <cstdint>

namespace kolv {

// A window's definition: absolute screen coordinates from 0, frame included.
#pragma pack(push, 1)
struct WindowDef {
  std::uint16_t Left;
  std::uint16_t Top;
  std::uint16_t Right;
  std::uint16_t Bottom;
  std::uint8_t TextFg;
  std::uint8_t TextBg;
  bool CursorShown;
  bool WrapLines;
  bool StartHidden;
  bool Framed;
  char FrameGlyphs[9];  // TL, top, TR, left, right, BL, bottom, BR, NUL
  std::uint8_t FrameFg;
  std::uint8_t FrameBg;
};
#pragma pack(pop)
static_assert(sizeof(WindowDef) == 25);

struct WindowRecord;
using WindowHandle = WindowRecord*;

// Drawn on top of everything: inside blank in the text colours, frame from
// FrameGlyphs in the frame colours, no title. It becomes the current window
// with output position (1,1), and shows the cursor there when CursorShown.
// Every window is shown at once (StartHidden is not acted on). Coordinates
// beyond the screen are cut to it; a window too small for a frame around an
// inside has no frame. The record and the copy of the cells beneath come from
// the heap.
//
// The hardware cursor stands at the output position of the window that got
// the cursor last (opened with CursorShown, or ShowCursor) and still has it
// (no HideCursor, not closed), and only while no window above covers that
// cell; else it is off.
WindowHandle OpenWindow(WindowDef def);

// Off the screen, the cells beneath shown again; the topmost remaining window
// becomes current if this one was; the handle becomes nil.
void CloseWindow(WindowHandle& window);

// The top frame row becomes: corner, the title (cut to the inside width),
// top-edge characters for the rest, corner; in the frame colours. Top-left,
// right after the corner, is the one placement the program uses, so there is
// no other. A window without a frame has no title. A covered window's title
// shows once the windows above it are closed.
void SetWindowTitle(WindowHandle window, const char* title, std::size_t size);

template <std::size_t N>
void SetWindowTitle(WindowHandle window, const char (&title)[N]) {
  SetWindowTitle(window, title, N);
}

// The current window's output position; 0 counts as 1, beyond the inside as
// the last column or row.
void MoveCursorTo(std::uint16_t column, std::uint16_t row);

void ClearWindow();
void ClearToLineEnd();
void HideCursor();
void ShowCursor();

// Console output into the current window: wraps at its right edge, scrolls at
// its last row; 07h beeps, 08h, 0Ah, 0Ch and 0Dh act, every other code is
// shown as its glyph.
void WriteText(const char* text, std::size_t size);

template <std::size_t N>
void WriteText(const char (&text)[N]) {
  WriteText(text, N);
}

// WriteText of 0Dh 0Ah.
void WriteNewLine();

// The screen row just below the current window, frame included (25 for the
// background, which covers the whole screen).
int RowBelowCurrentWindow();

}  // namespace kolv
