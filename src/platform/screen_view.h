#pragma once
// What a terminal or a console smaller than the 80x25 screen shows of it: a
// view that holds the work window's inside whole (69 by 14: screen columns
// 6 to 74, rows 6 to 19) and is centred on the work window, or, on one too
// small for that, a view that follows the cursor. Arithmetic only, shared by
// every backend that draws the screen.

#include <string>

namespace kolv {

// True when a view of `rows` by `columns` shows the work window's inside
// whole: what is asked about can be seen.
bool ViewHoldsWorkWindow(int rows, int columns);

// The first screen row of a view of `rows` rows where it stays put whatever
// the cursor does: 0 where the whole screen fits; where the work window's
// inside fits, centred on the work window, frame and all where there is
// room (for 16 rows or more 5 - (rows - 16) / 2, kept within 0 and
// 25 - rows; for 14 or 15, row 6); else -1: the view follows the cursor.
int FixedViewTop(int rows);
// The same for the first column: 71 columns and 5 in place of 16 and 5,
// column 6 for 69 or 70.
int FixedViewLeft(int columns);

// The first row (or column) of a view of `size` that follows the cursor at
// `at`: the screen's first where that holds the cursor, else the one that
// puts it on the view's last, so that the most of what was written before
// the cursor is in view.
int FollowingViewFirst(int at, int size);

// The refusal of a terminal too small at start: "kolv: this terminal is too
// small for the screen (60x10; it needs 69x14)".
std::string TooSmallRefusal(int rows, int columns);

}  // namespace kolv
