// The key decoder: any byte stream from the terminal, with the wait for the
// byte after an ESC running out, and the input typed so far thrown away, at
// places the input chooses. Whatever comes in, what goes out must be
// keystrokes as the PC keyboard gives them, and no printable byte inside a
// sequence ever comes out as the character it is; a byte that breaks a
// sequence is read afresh, as a decoder would that saw it first.

#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/linux/terminal/key_decoder.h"

namespace kolv {
namespace {

void CheckCodes(const KeyCodes& codes) {
  FuzzCheck(codes.Count <= sizeof codes.Codes, "more codes than the array holds");
  for (int i = 0; i < codes.Count; ++i) {
    std::uint8_t code = codes.Codes[i];
    if (code == 0x00) {
      // 00h and its scan code always come together.
      FuzzCheck(i + 1 < codes.Count, "00h without its scan code");
      FuzzCheck(codes.Codes[i + 1] != 0x00, "a scan code of 00h");
      ++i;
      continue;
    }
    FuzzCheck(code != 0x03, "Ctrl-C came through as a key");
    FuzzCheck(code != 0x7F, "7Fh came through instead of Backspace");
  }
}

void CheckDecoder(const KeyDecoder& decoder) {
  FuzzCheck(decoder.ParameterLength <= KeyParameterSize, "parameters past their array");
}

// A plain ASCII byte outside any sequence is the key of that character.
bool IsPlain(std::uint8_t byte) {
  return byte < 0x80 && byte != 0x00 && byte != 0x03 && byte != 0x1B && byte != 0x7F;
}

// What the byte gives to a decoder that has seen nothing before it.
KeyCodes Afresh(std::uint8_t byte) {
  KeyDecoder fresh;
  StartKeyDecoder(fresh);
  return DecodeKeyByte(fresh, byte);
}

bool SameCodes(const KeyCodes& a, int from, const KeyCodes& b) {
  if (a.Count - from != b.Count) return false;
  for (int i = 0; i < b.Count; ++i)
    if (a.Codes[from + i] != b.Codes[i]) return false;
  return true;
}

// The byte broke the sequence and was read afresh (after the C2h lead it
// turned out not to continue, which a lead begun after a discard still gives).
bool ReadAfresh(const KeyCodes& codes, std::uint8_t byte, bool leadGiven) {
  const KeyCodes fresh = Afresh(byte);
  if (SameCodes(codes, 0, fresh)) return true;
  return leadGiven && codes.Count > 0 && codes.Codes[0] == 0xC2 && SameCodes(codes, 1, fresh);
}

// Only extended keys (00h and a scan code) or nothing.
bool OnlyExtended(const KeyCodes& codes) {
  for (int i = 0; i < codes.Count; i += 2)
    if (codes.Codes[i] != 0x00) return false;
  return true;
}

}  // namespace
}  // namespace kolv

// Two bytes of timing: bit i % 16 set means the wait after byte i runs out.
// Two bytes of discards: bit i % 16 set means a new prompt throws away what
// was typed before byte i. The rest is the terminal's input; at its end the
// wait always runs out.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kolv;
  FuzzInput input{data, size, 0};
  std::uint16_t timeouts = TakeWord(input);
  std::uint16_t discards = TakeWord(input);
  KeyDecoder decoder;
  StartKeyDecoder(decoder);
  FuzzCheck(!KeyDecoderPending(decoder), "a fresh decoder is pending");
  // The rest of a sequence cut by a discard: nothing of it is a key.
  bool cut = false;
  for (std::size_t i = 0; InputLeft(input); ++i) {
    if ((discards >> (i % 16) & 1) != 0) {
      DiscardKeyInput(decoder);
      cut = decoder.Dropped;
    }
    bool wasPending = KeyDecoderPending(decoder);
    std::uint8_t byte = TakeByte(input);
    KeyCodes codes = DecodeKeyByte(decoder, byte);
    CheckCodes(codes);
    CheckDecoder(decoder);
    if (cut)
      FuzzCheck(codes.Count == 0 || ReadAfresh(codes, byte, false),
                "the rest of a discarded sequence gave a key");
    cut = cut && decoder.Dropped;
    if (!wasPending && IsPlain(byte))
      FuzzCheck(codes.Count == 1 && codes.Codes[0] == byte && !KeyDecoderPending(decoder),
                "a plain byte did not come through as itself");
    if (wasPending && byte >= 0x20 && byte <= 0x7E)
      FuzzCheck(OnlyExtended(codes) || (!KeyDecoderPending(decoder) && ReadAfresh(codes, byte, true)),
                "a printable byte inside a sequence came through as itself");
    // The host times out only the wait after an ESC; the rest of any other
    // sequence is waited for as long as it takes.
    if (KeyDecoderAwaitsEscape(decoder) && (timeouts >> (i % 16) & 1) != 0) {
      KeyCodes ended = EndKeyWait(decoder);
      CheckCodes(ended);
      if (cut) FuzzCheck(ended.Count == 0, "a discarded sequence gave a key at its end");
      cut = false;
      FuzzCheck(!KeyDecoderPending(decoder), "pending after the wait ran out");
    }
  }
  KeyCodes last = EndKeyWait(decoder);
  CheckCodes(last);
  FuzzCheck(last.Count <= 1 && (last.Count == 0 || last.Codes[0] == 0x1B || last.Codes[0] == 0xC2),
            "the end of the wait gave more than a lone ESC or a lead byte");
  FuzzCheck(!KeyDecoderPending(decoder), "pending after the input ended");
  return 0;
}
