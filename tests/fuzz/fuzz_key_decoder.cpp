// The key decoder: any byte stream from the terminal, with the wait for the
// next byte of a sequence running out, and the input typed so far thrown away,
// at places the input chooses. Whatever comes in, what goes out must be
// keystrokes as the PC keyboard gives them, and no printable byte inside a
// sequence ever comes out as the character it is.

#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/host/key_decoder.h"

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

// A plain byte outside any sequence is the key of that character.
bool IsPlain(std::uint8_t byte) {
  return byte != 0x00 && byte != 0x03 && byte != 0x1B && byte != 0x7F;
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
      cut = KeyDecoderPending(decoder);
    }
    bool wasPending = KeyDecoderPending(decoder);
    std::uint8_t byte = TakeByte(input);
    KeyCodes codes = DecodeKeyByte(decoder, byte);
    CheckCodes(codes);
    CheckDecoder(decoder);
    if (cut) FuzzCheck(codes.Count == 0, "the rest of a discarded sequence gave a key");
    cut = cut && KeyDecoderPending(decoder);
    if (!wasPending && IsPlain(byte))
      FuzzCheck(codes.Count == 1 && codes.Codes[0] == byte && !KeyDecoderPending(decoder),
                "a plain byte did not come through as itself");
    if (wasPending && byte >= 0x20 && byte <= 0x7E)
      FuzzCheck(OnlyExtended(codes), "a printable byte inside a sequence came through as itself");
    if (KeyDecoderPending(decoder) && (timeouts >> (i % 16) & 1) != 0) {
      KeyCodes ended = EndKeyWait(decoder);
      CheckCodes(ended);
      if (cut) FuzzCheck(ended.Count == 0, "a discarded sequence gave a key at its end");
      cut = false;
      FuzzCheck(!KeyDecoderPending(decoder), "pending after the wait ran out");
    }
  }
  KeyCodes last = EndKeyWait(decoder);
  CheckCodes(last);
  FuzzCheck(last.Count <= 1 && (last.Count == 0 || last.Codes[0] == 0x1B),
            "the end of the wait gave more than a lone ESC");
  FuzzCheck(!KeyDecoderPending(decoder), "pending after the input ended");
  return 0;
}
