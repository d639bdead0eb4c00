#pragma once
// The shell's completion: the DOS names that complete a word of the command
// line, found by the file services the program itself searches with.

#include "driver/kolv_words.h"
#include "platform/backends.h"

namespace kolv {

// `kolv --complete WORD`: writes to `out`, one a line, each name of the
// directory the word names (its text up to the last backslash or colon; the
// current directory when it names none) whose short name begins with the rest of the word, in either
// case: the word's directory part as typed followed by the name, a
// directory's with its closing backslash. Only what the command line could
// hold as one filespec is written. `.` and `..` only when the rest is not
// empty; hidden and system entries like any other, since a search finds them.
// A word that begins with "--" is completed with Kolv's own words instead.
// `kolv --complete WORD described`, for a shell that shows a description
// beside each name: a tail name's line goes on with a tab and the host name
// it stands for (none with a control code); a word holding a tab or another
// control code gets no lines.
void WriteCompletions(FileServices& files, const KolvWords& request, StandardOutput& out);

}  // namespace kolv
