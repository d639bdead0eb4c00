#pragma once
// Terminal input bytes to PC keystrokes: a character, or 00h followed by the
// scan code of a cursor or function key. Fed one byte at a time; escape
// sequences may arrive split over several reads.

#include <cstdint>

namespace kolv {

// Longest parameter text of an escape sequence that is still decoded.
constexpr int KeyParameterSize = 8;

struct KeyDecoder {
  std::uint8_t State;                       // where in an escape sequence the input is
  char Parameters[KeyParameterSize];        // the parameter bytes of a CSI or SS3 sequence
  std::uint8_t ParameterLength;
  bool Unknown;                             // no key has this sequence: dropped at its end
};

// The codes one input byte completes: none, a character, 00h and a scan code,
// or an ESC that began no sequence followed by what the next byte gives.
struct KeyCodes {
  std::uint8_t Codes[3];
  std::uint8_t Count;
};

void StartKeyDecoder(KeyDecoder& decoder);

// Decodes the next input byte.
KeyCodes DecodeKeyByte(KeyDecoder& decoder, std::uint8_t byte);

// True while an escape sequence has begun and not yet ended: the caller waits
// briefly for its next byte before calling EndKeyWait.
bool KeyDecoderPending(const KeyDecoder& decoder);

// No byte came in time (or the input ended): a lone ESC is the Esc key; a
// sequence cut short is dropped.
KeyCodes EndKeyWait(KeyDecoder& decoder);

}  // namespace kolv
