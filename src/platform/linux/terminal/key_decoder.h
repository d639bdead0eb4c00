#pragma once
// Terminal input bytes to PC keystrokes: a character, or 00h followed by the
// scan code of a cursor, function or Alt key. Fed one byte at a time; a
// sequence begun (7-bit, 8-bit, or its introducer written in UTF-8) is taken
// to its end however its bytes are spread over reads and time. What the
// terminal reports on its own (mouse, focus, replies) and a pasted text give
// no key.

#include <cstdint>

namespace kolv {

// Longest parameter text of an escape sequence that is still decoded.
constexpr int KeyParameterSize = 8;

struct KeyDecoder {
  std::uint8_t State;                       // where in an escape sequence the input is
  char Parameters[KeyParameterSize];        // the parameter bytes of a CSI or SS3 sequence
  std::uint8_t ParameterLength;
  bool Unknown;                             // no key has this sequence: dropped at its end
  std::uint8_t Length;                      // bytes of a CSI after its introducer
  std::uint8_t PayloadLeft;                 // characters of a mouse report still to come
  bool PayloadLead;                         // the last one goes on in a second UTF-8 byte
  std::uint8_t Continuations;               // bytes of a UTF-8 character still to come
  bool AfterC2;                             // in a string, after C2h: 9Ch is then ST
  std::uint8_t PasteMatch;                  // bytes of a paste's end marker seen
  bool Dropped;                             // begun before a discard: gives no key
};

// A CSI longer than this many bytes is malformed.
constexpr int KeySequenceLimit = 64;

// The codes one input byte completes: none, a character, 00h and a scan code,
// or an ESC that began no sequence followed by what the next byte gives.
struct KeyCodes {
  std::uint8_t Codes[3];
  std::uint8_t Count;
  // The byte completed a paste's end marker. A pasted text can hold one of
  // its own, so the caller takes what comes right after as the paste's too.
  bool PasteEnded;
};

void StartKeyDecoder(KeyDecoder& decoder);

// Decodes the next input byte.
KeyCodes DecodeKeyByte(KeyDecoder& decoder, std::uint8_t byte);

// True while a sequence (or a UTF-8 character) has begun and not yet ended.
bool KeyDecoderPending(const KeyDecoder& decoder);

// True right after an ESC that may stand alone: the caller waits briefly for
// the next byte, and calls EndKeyWait when none comes. Every other sequence
// waits for its rest as long as it takes.
bool KeyDecoderAwaitsEscape(const KeyDecoder& decoder);

// No byte came in time after an ESC, or the input ended: a lone ESC is the
// Esc key (inside a string or a paste it ends them); at the end of input a
// sequence cut short is dropped.
KeyCodes EndKeyWait(KeyDecoder& decoder);

// What was typed so far is thrown away. The decoder keeps its place: the rest
// of a sequence begun before is still taken to its end, and gives no key.
void DiscardKeyInput(KeyDecoder& decoder);

}  // namespace kolv
