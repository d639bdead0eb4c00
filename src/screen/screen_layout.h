#pragma once
// The program's two windows: the banner at the top and the work window below
// it, into which everything else is written. Opened once at the start of the
// main flow and closed once at its end.

#include <cstdint>

#include "platform/window.h"
#include "search/file_list.h"

namespace kolv {

// The colours of the program's windows.
constexpr std::uint8_t Blue = 0x01;
constexpr std::uint8_t Yellow = 0x0E;
constexpr std::uint8_t BrightWhite = 0x0F;

// Both windows span columns 5 to 75 inside a yellow single-line frame on
// blue; they differ in their rows and in the colour of their text.
constexpr WindowDef ProgramWindow(std::uint16_t top, std::uint16_t bottom, std::uint8_t textFg) {
  return WindowDef{
      .Left = 5,
      .Top = top,
      .Right = 75,
      .Bottom = bottom,
      .TextFg = textFg,
      .TextBg = Blue,
      .CursorShown = true,
      .WrapLines = true,
      .StartHidden = false,
      .Framed = true,
      .FrameGlyphs = "\xDA\xC4\xBF\xB3\xB3\xC0\xC4\xD9",
      .FrameFg = Yellow,
      .FrameBg = Blue,
  };
}

// Rows 1 to 3.
inline constexpr WindowDef BannerWindowDef = ProgramWindow(1, 3, Yellow);
// Rows 5 to 20.
inline constexpr WindowDef WorkWindowDef = ProgramWindow(5, 20, BrightWhite);

inline constexpr char BannerText[] = "      Kolv - Quindle";

// The banner, then the work window, which is current from here on; the list
// is emptied.
void OpenScreen(FileList& list);

// The banner window, open and showing the banner text.
void OpenBanner();

// The list released, both windows closed, the cursor shown again on the
// blank background.
void CloseScreen(FileList list);

void CloseBanner();

}  // namespace kolv
