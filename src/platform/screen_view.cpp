#include "platform/screen_view.h"

#include "platform/cell_screen.h"

namespace kolv {
namespace {

// The work window: its inside is screen rows 6 to 19 and columns 6 to 74,
// its frame one cell around.
constexpr int InsideRows = 14;
constexpr int InsideColumns = 69;
constexpr int InsideTop = 6;
constexpr int InsideLeft = 6;

// The view's first row (or column) on a terminal of `size` rows (columns)
// out of the screen's `whole` (FixedViewTop): `inside` cells from
// `insideFirst`, `framed` with its frame from `framedFirst`.
int Centred(int size, int whole, int inside, int insideFirst, int framed, int framedFirst) {
  if (size >= whole) return 0;
  if (size < inside) return -1;
  if (size < framed) return insideFirst;
  int first = framedFirst - (size - framed) / 2;
  if (first > whole - size) first = whole - size;
  return first < 0 ? 0 : first;
}

}  // namespace

bool ViewHoldsWorkWindow(int rows, int columns) {
  return rows >= InsideRows && columns >= InsideColumns;
}

int FixedViewTop(int rows) {
  return Centred(rows, ScreenRows, InsideRows, InsideTop, InsideRows + 2, InsideTop - 1);
}

int FixedViewLeft(int columns) {
  return Centred(columns, ScreenColumns, InsideColumns, InsideLeft, InsideColumns + 2,
                 InsideLeft - 1);
}

int FollowingViewFirst(int at, int size) { return size <= 0 || at < size ? 0 : at - size + 1; }

std::string TooSmallRefusal(int rows, int columns) {
  return "kolv: this terminal is too small for the screen (" + std::to_string(columns) + "x" +
         std::to_string(rows) + "; it needs " + std::to_string(InsideColumns) + "x" +
         std::to_string(InsideRows) + ")";
}

}  // namespace kolv
