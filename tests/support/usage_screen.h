/*
 * Holds one full 25-row screen as a raw string, in the form DumpScreen gives: UTF-8 frame glyphs,
 * no trailing blanks, and a line end after every row.
 */
#pragma once
// The usage screen as it stands while the program waits for its key.

namespace kolv {

// The line end right after the opening parenthesis is not a screen row; ScreenText drops it before
// a comparison. What follows is rows 0 to 24: the title box in rows 1 to 3, the large window in
// rows 5 to 20, and four empty rows at the bottom, which must stay for the count to come to 25.
inline constexpr const char UsageScreen[] = R"(

     ┌─────────────────────────────────────────────────────────────────────┐
     │      Kolv - Quindle                                                 │
     └─────────────────────────────────────────────────────────────────────┘

     ┌─────────────────────────────────────────────────────────────────────┐
     │                                                                     │
     │ Command line usage:                                                 │
     │                                                                     │
     │    KOLV [options] [filespec1] [filespec2] ... [filespecN]           │
     │                                                                     │
     │    options :  /S - include Subdirectories in search                 │
     │               /R - start at Root directory [only if /S]             │
     │               /I - Individual verify                                │
     │               /N - No verify (be careful!)                          │
     │               /H - This screen                                      │
     │                                                                     │
     │    filespec:  specification of files to delete                      │
     │                                                                     │
     │                                                                     │
     └─────────────────────────────────────────────────────────────────────┘




)";

}  // namespace kolv
