#include "screen/screen_layout.h"

#include "common/program_state.h"

namespace kolv {

void OpenScreen(FileList& list) {
  // The background is current here: its cursor goes off under the windows.
  HideCursor();
  OpenBanner();
  Program().WorkWindow = OpenWindow(WorkWindowDef);
  InitFileList(list);
}

void OpenBanner() {
  Program().BannerWindow = OpenWindow(BannerWindowDef);
  WriteText(BannerText);
}

void CloseScreen(FileList list) {
  DisposeFileList(list);
  CloseWindow(Program().WorkWindow);
  CloseBanner();
  // The background is current again, its output position still top-left.
  ShowCursor();
}

void CloseBanner() { CloseWindow(Program().BannerWindow); }

}  // namespace kolv
