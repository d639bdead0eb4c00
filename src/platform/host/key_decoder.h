#pragma once
// Terminal input bytes to PC keystrokes: a character, or 00h followed by the
// scan code of a cursor, function or Alt key. Fed one byte at a time; escape
// sequences may arrive split over several reads. What the terminal reports
// on its own (mouse, focus, replies) gives no key.

#include <cstdint>

namespace kolv {

// Longest parameter text of an escape sequence that is still decoded.
constexpr int KeyParameterSize = 8;

struct KeyDecoder {
  std::uint8_t State;                       // where in an escape sequence the input is
  char Parameters[KeyParameterSize];        // the parameter bytes of a CSI or SS3 sequence
  std::uint8_t ParameterLength;
  bool Unknown;                             // no key has this sequence: dropped at its end
  std::uint8_t PayloadLeft;                 // characters of a mouse report still to come
  bool PayloadLead;                         // the last one goes on in a second UTF-8 byte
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

// What was typed so far is thrown away. A sequence begun is dropped whole:
// the rest of it, coming in before the input pauses (EndKeyWait), gives no
// key either.
void DiscardKeyInput(KeyDecoder& decoder);

}  // namespace kolv
