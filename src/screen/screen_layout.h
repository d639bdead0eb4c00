#pragma once
// The program's two windows: the banner at the top and the work window below
// it, into which everything else is written. Opened once at the start of the
// main flow and closed once at its end.

#include "platform/window.h"
#include "search/file_list.h"

namespace kolv {

inline constexpr WindowDef BannerWindowDef{
    5,    1,    75,    3,    0x0E, 0x01, true, true, false, true,
    "\xDA\xC4\xBF\xB3\xB3\xC0\xC4\xD9",   0x0E, 0x01};

inline constexpr WindowDef WorkWindowDef{
    5,    5,    75,    20,   0x0F, 0x01, true, true, false, true,
    "\xDA\xC4\xBF\xB3\xB3\xC0\xC4\xD9",   0x0E, 0x01};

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
