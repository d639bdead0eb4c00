#pragma once
// Reading a prompt's answer: keys are taken until one of the accepted letters
// comes (in either case); a key without a character (00h and its code) is
// dropped whole. At end of input the answer is `atEnd`, the one that keeps
// files.

namespace kolv {

// `accepted` holds upper-case letters, NUL-terminated.
char ReadAnswer(const char* accepted, char atEnd);

}  // namespace kolv
