#pragma once
// A check of the bytes a program sends to a terminal: that hostile names
// never reach it as they stand.

#include <string>

namespace kolv {

// Checks the bytes sent to a terminal: only the renderer's own sequences
// (cursor moves, SGR in colour or plain and bold, cursor shown or hidden, one clear, mouse and focus
// reports switched off) and well-formed
// UTF-8 of printable characters; no other control byte, no C1 control, no
// other escape sequence. Gives "" when they pass, else where and why not.
std::string TerminalBytesProblem(const std::string& bytes);

// True when `bytes` end inside an escape sequence or a UTF-8 character: what
// a terminal has read so far may be cut anywhere, and the rest is still to
// come. The check above is made on bytes that do not.
bool EndsCutShort(const std::string& bytes);

}  // namespace kolv
