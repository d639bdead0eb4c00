#include "platform/linux/terminal/key_decoder.h"

namespace kolv {
namespace {

enum State : std::uint8_t {
  Ground,
  Escape,         // after ESC
  Csi,            // after ESC [
  Ss3,            // after ESC O
  LinuxFKey,      // after ESC [ [ (the Linux console's F1-F5)
  MouseReport,    // after ESC [ M: the three characters of an X10 mouse report
  String,         // inside ESC P, ESC ], ESC X, ESC ^ or ESC _ (a terminal's reply)
  StringEscape,   // after an ESC inside such a string
  LeadC2,         // after C2h: a C1 introducer written in UTF-8, or a character
  Paste,          // a pasted text, to its end marker
};

// The end of a pasted text: CSI 201 ~.
constexpr char PasteEnd[] = "\x1b[201~";
constexpr std::uint8_t PasteEndLength = sizeof PasteEnd - 1;
constexpr int PasteStart = 200;

// The 8-bit forms of the introducers.
constexpr std::uint8_t C1Ss3 = 0x8F;
constexpr std::uint8_t C1Csi = 0x9B;
constexpr std::uint8_t C1St = 0x9C;

// A cursor or function key: how its sequence ends, and its PC scan codes
// plain and modified (0: the modified key has no code of its own).
struct KeyEntry {
  char Final;
  std::uint8_t Number;  // the first parameter of a '~' sequence; 0 for letters
  std::uint8_t Plain;
  std::uint8_t Shift;
  std::uint8_t Ctrl;
  std::uint8_t Alt;
};

constexpr KeyEntry Keys[] = {
    {'A', 0, 0x48, 0, 0x8D, 0x98},     // Up
    {'B', 0, 0x50, 0, 0x91, 0xA0},     // Down
    {'C', 0, 0x4D, 0, 0x74, 0x9D},     // Right
    {'D', 0, 0x4B, 0, 0x73, 0x9B},     // Left
    {'H', 0, 0x47, 0, 0x77, 0x97},     // Home
    {'F', 0, 0x4F, 0, 0x75, 0x9F},     // End
    {'P', 0, 0x3B, 0x54, 0x5E, 0x68},  // F1
    {'Q', 0, 0x3C, 0x55, 0x5F, 0x69},  // F2
    {'R', 0, 0x3D, 0x56, 0x60, 0x6A},  // F3
    {'S', 0, 0x3E, 0x57, 0x61, 0x6B},  // F4
    {'Z', 0, 0x0F, 0, 0, 0},           // Shift-Tab
    {'~', 1, 0x47, 0, 0x77, 0x97},     // Home
    {'~', 2, 0x52, 0, 0x92, 0xA2},     // Ins
    {'~', 3, 0x53, 0, 0x93, 0xA3},     // Del
    {'~', 4, 0x4F, 0, 0x75, 0x9F},     // End
    {'~', 5, 0x49, 0, 0x84, 0x99},     // PgUp
    {'~', 6, 0x51, 0, 0x76, 0xA1},     // PgDn
    {'~', 7, 0x47, 0, 0x77, 0x97},     // Home
    {'~', 8, 0x4F, 0, 0x75, 0x9F},     // End
    {'~', 11, 0x3B, 0x54, 0x5E, 0x68}, // F1
    {'~', 12, 0x3C, 0x55, 0x5F, 0x69}, // F2
    {'~', 13, 0x3D, 0x56, 0x60, 0x6A}, // F3
    {'~', 14, 0x3E, 0x57, 0x61, 0x6B}, // F4
    {'~', 15, 0x3F, 0x58, 0x62, 0x6C}, // F5
    {'~', 17, 0x40, 0x59, 0x63, 0x6D}, // F6
    {'~', 18, 0x41, 0x5A, 0x64, 0x6E}, // F7
    {'~', 19, 0x42, 0x5B, 0x65, 0x6F}, // F8
    {'~', 20, 0x43, 0x5C, 0x66, 0x70}, // F9
    {'~', 21, 0x44, 0x5D, 0x67, 0x71}, // F10
    {'~', 23, 0x85, 0x87, 0x89, 0x8B}, // F11
    {'~', 24, 0x86, 0x88, 0x8A, 0x8C}, // F12
};

// The Linux console's ESC [ [ A to E.
constexpr std::uint8_t LinuxFKeys[5] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// Alt with a letter: its PC scan code, a to z.
constexpr std::uint8_t AltLetters[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Alt with 1 to 9 and 0 is 78h to 81h; Alt - and Alt = follow them.
constexpr std::uint8_t AltOne = 0x78;
constexpr std::uint8_t AltZero = 0x81;
constexpr std::uint8_t AltMinus = 0x82;
constexpr std::uint8_t AltEquals = 0x83;

// The characters after ESC [ M: button, column, row.
constexpr std::uint8_t MouseReportLength = 3;

// Ctrl-@ has no character: the keyboard gives 00h and scan code 03h.
constexpr std::uint8_t CtrlAtScan = 0x03;

void Add(KeyCodes& codes, std::uint8_t code) { codes.Codes[codes.Count++] = code; }

void AddExtended(KeyCodes& codes, std::uint8_t scan) {
  Add(codes, 0x00);
  Add(codes, scan);
}

void Reset(KeyDecoder& decoder) {
  decoder.State = Ground;
  decoder.ParameterLength = 0;
  decoder.Length = 0;
  decoder.Unknown = false;
  decoder.PayloadLeft = 0;
  decoder.PayloadLead = false;
  decoder.Continuations = 0;
  decoder.AfterC2 = false;
  decoder.PasteMatch = 0;
  decoder.Dropped = false;
}

// The UTF-8 continuation bytes a lead byte announces.
std::uint8_t ContinuationsAfter(std::uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return 1;
  if (byte >= 0xE0 && byte <= 0xEF) return 2;
  if (byte >= 0xF0 && byte <= 0xF4) return 3;
  return 0;
}

// The sequence a C1 introducer (8Fh SS3, 90h DCS, 98h SOS, 9Bh CSI, 9Dh OSC,
// 9Eh PM, 9Fh APC) begins; Ground for any other byte.
std::uint8_t C1Begins(std::uint8_t byte) {
  switch (byte) {
    case C1Csi:
      return Csi;
    case C1Ss3:
      return Ss3;
    case 0x90:
    case 0x98:
    case 0x9D:
    case 0x9E:
    case 0x9F:
      return String;
    default:
      return Ground;
  }
}

// The PC code of Alt with a printable character; 0 where the PC has none.
std::uint8_t AltCode(std::uint8_t byte) {
  if (byte >= 'a' && byte <= 'z') return AltLetters[byte - 'a'];
  if (byte >= 'A' && byte <= 'Z') return AltLetters[byte - 'A'];
  if (byte == '0') return AltZero;
  if (byte >= '1' && byte <= '9') return static_cast<std::uint8_t>(AltOne + (byte - '1'));
  if (byte == '-') return AltMinus;
  if (byte == '=') return AltEquals;
  return 0;
}

bool StartsString(std::uint8_t byte) {
  return byte == 'P' || byte == ']' || byte == 'X' || byte == '^' || byte == '_';
}

// A code given only when the sequence began after the last discard.
void AddKey(const KeyDecoder& decoder, KeyCodes& codes, std::uint8_t code) {
  if (!decoder.Dropped) Add(codes, code);
}

void AddExtendedKey(const KeyDecoder& decoder, KeyCodes& codes, std::uint8_t scan) {
  if (!decoder.Dropped) AddExtended(codes, scan);
}

// Reads the parameters "n" or "n;m"; an empty number is 1. False for any
// other form.
bool ReadParameters(const KeyDecoder& decoder, int& number, int& modifier) {
  int values[2] = {1, 1};
  int index = 0;
  bool digits = false;
  for (int i = 0; i < decoder.ParameterLength; ++i) {
    const char c = decoder.Parameters[i];
    if (c == ';') {
      if (++index == 2) return false;
      digits = false;
    } else {
      if (!digits) values[index] = 0;
      digits = true;
      values[index] = values[index] * 10 + (c - '0');
    }
  }
  number = values[0];
  modifier = values[1];
  return true;
}

// The PC code of a key under a modifier parameter (1 + shift 1, alt 2, ctrl 4,
// meta 8); the strongest modifier with a code of its own wins.
std::uint8_t ModifiedCode(const KeyEntry& key, int modifier) {
  const int bits = modifier - 1;
  if ((bits & 4) != 0 && key.Ctrl != 0) return key.Ctrl;
  if ((bits & (2 | 8)) != 0 && key.Alt != 0) return key.Alt;
  if ((bits & 1) != 0 && key.Shift != 0) return key.Shift;
  return key.Plain;
}

void FinishSequence(KeyDecoder& decoder, char final, KeyCodes& codes) {
  int number = 1;
  int modifier = 1;
  const bool known = !decoder.Unknown && ReadParameters(decoder, number, modifier);
  const bool tilde = final == '~';
  if (known && decoder.State == Csi && tilde && number == PasteStart &&
      decoder.ParameterLength == 3) {
    // A paste never answers: dropped whole, however long.
    const bool dropped = decoder.Dropped;
    Reset(decoder);
    decoder.State = Paste;
    decoder.Dropped = dropped;
    return;
  }
  if (known && !(decoder.State == Ss3 && tilde)) {
    for (const KeyEntry& key : Keys) {
      if (key.Final != final) continue;
      if (tilde ? key.Number != number : number != 1) continue;
      AddExtendedKey(decoder, codes, ModifiedCode(key, modifier));
      break;
    }
  }
  Reset(decoder);
}

// Begins the sequence of an introducer, 7-bit or 8-bit.
void Begin(KeyDecoder& decoder, std::uint8_t state) {
  const bool dropped = decoder.Dropped;
  Reset(decoder);
  decoder.State = state;
  decoder.Dropped = dropped;
}

void DecodeGround(KeyDecoder& decoder, std::uint8_t byte, KeyCodes& codes) {
  if (decoder.Continuations > 0 && byte >= 0x80 && byte <= 0xBF) {
    // The rest of a UTF-8 character, never an introducer.
    --decoder.Continuations;
    AddKey(decoder, codes, byte);
    if (decoder.Continuations == 0) decoder.Dropped = false;
    return;
  }
  decoder.Continuations = 0;
  decoder.Dropped = false;
  if (const std::uint8_t state = C1Begins(byte); state != Ground) {
    Begin(decoder, state);
    return;
  }
  switch (byte) {
    case 0x1B:
      decoder.State = Escape;
      break;
    case 0xC2:
      // U+0080 to U+00BF: the C1 controls among them begin sequences too.
      decoder.State = LeadC2;
      break;
    case 0x7F:  // the terminal's Backspace
      Add(codes, 0x08);
      break;
    case 0x00:
      AddExtended(codes, CtrlAtScan);
      break;
    case 0x03:
      // Ctrl-C is the break key, and breaks are switched off: as with DOS,
      // the read goes on and the keystroke is gone.
      break;
    default:
      decoder.Continuations = ContinuationsAfter(byte);
      Add(codes, byte);
      break;
  }
}

// The byte after C2h: a C1 introducer begins its sequence; any other byte
// goes on the character C2h began.
void DecodeLeadC2(KeyDecoder& decoder, std::uint8_t byte, KeyCodes& codes) {
  if (const std::uint8_t state = C1Begins(byte); state != Ground) {
    Begin(decoder, state);
    return;
  }
  AddKey(decoder, codes, 0xC2);
  const bool dropped = decoder.Dropped;
  Reset(decoder);
  if (byte >= 0x80 && byte <= 0xBF) {
    decoder.Continuations = 1;
    decoder.Dropped = dropped;
  }
  DecodeGround(decoder, byte, codes);
}

void DecodeParameterByte(KeyDecoder& decoder, std::uint8_t byte, KeyCodes& codes) {
  if (byte < 0x20 || byte > 0x7E) {
    // Malformed: the one begun is dropped, the byte read afresh.
    Reset(decoder);
    DecodeGround(decoder, byte, codes);
    return;
  }
  if (decoder.State == Ss3) {
    // SS3 and one byte.
    FinishSequence(decoder, static_cast<char>(byte), codes);
    return;
  }
  if (byte >= 0x40 && byte <= 0x7E) {
    const bool bare = decoder.ParameterLength == 0 && !decoder.Unknown;
    if (bare && byte == '[') {
      decoder.State = LinuxFKey;
      return;
    }
    if (bare && byte == 'M') {
      // Its three characters can be any bytes, letters too: none is a key.
      decoder.State = MouseReport;
      decoder.PayloadLeft = MouseReportLength;
      return;
    }
    FinishSequence(decoder, static_cast<char>(byte), codes);
    return;
  }
  if (++decoder.Length > KeySequenceLimit) {
    // Too long for any key or report: dropped, the byte read afresh.
    Reset(decoder);
    DecodeGround(decoder, byte, codes);
    return;
  }
  const bool number = (byte >= '0' && byte <= '9') || byte == ';';
  if (!number || decoder.ParameterLength == KeyParameterSize) {
    decoder.Unknown = true;  // private markers, intermediates, overlong numbers
    return;
  }
  decoder.Parameters[decoder.ParameterLength++] = static_cast<char>(byte);
}

// One byte of an X10 mouse report. With UTF-8 coordinates a character past
// 127 comes as two bytes, so a lead byte takes the byte after it along. (A
// plain report with such a byte is a cell past column or row 161: taking one
// byte too many drops a key, never makes one.)
void DecodeMouseByte(KeyDecoder& decoder, std::uint8_t byte) {
  if (decoder.PayloadLead) {
    decoder.PayloadLead = false;
  } else {
    --decoder.PayloadLeft;
    decoder.PayloadLead = byte >= 0xC2 && byte <= 0xDF;
  }
  if (decoder.PayloadLeft == 0 && !decoder.PayloadLead) Reset(decoder);
}

void DecodeEscape(KeyDecoder& decoder, std::uint8_t byte, KeyCodes& codes) {
  if (byte == '[') {
    decoder.State = Csi;
  } else if (byte == 'O') {
    decoder.State = Ss3;
  } else if (StartsString(byte)) {
    decoder.State = String;
  } else if (byte >= 0x20 && byte <= 0x7E) {
    // Alt with a key: never the plain character.
    if (const std::uint8_t scan = AltCode(byte)) AddExtendedKey(decoder, codes, scan);
    Reset(decoder);
  } else {
    // No sequence: the ESC was a key of its own, and so is this byte.
    AddKey(decoder, codes, 0x1B);
    Reset(decoder);
    DecodeGround(decoder, byte, codes);
  }
}

// Inside a string: everything is the terminal's, to BEL or ST (ESC \, 9Ch,
// or C2h 9Ch). A 9Ch that goes on a UTF-8 character of the text is text.
void DecodeStringByte(KeyDecoder& decoder, std::uint8_t byte) {
  const bool afterC2 = decoder.AfterC2;
  decoder.AfterC2 = false;
  if (decoder.Continuations > 0 && byte >= 0x80 && byte <= 0xBF) {
    --decoder.Continuations;
    if (afterC2 && byte == C1St) Reset(decoder);
    return;
  }
  decoder.Continuations = ContinuationsAfter(byte);
  decoder.AfterC2 = byte == 0xC2;
  if (byte == 0x07 || byte == C1St) Reset(decoder);
  if (byte == 0x1B) decoder.State = StringEscape;
}

// Inside a paste: everything is dropped to its end marker.
void DecodePasteByte(KeyDecoder& decoder, std::uint8_t byte, KeyCodes& codes) {
  if (static_cast<char>(byte) == PasteEnd[decoder.PasteMatch]) {
    if (++decoder.PasteMatch == PasteEndLength) {
      Reset(decoder);
      codes.PasteEnded = true;
    }
    return;
  }
  decoder.PasteMatch = byte == 0x1B ? 1 : 0;
}

}  // namespace

void StartKeyDecoder(KeyDecoder& decoder) { Reset(decoder); }

KeyCodes DecodeKeyByte(KeyDecoder& decoder, std::uint8_t byte) {
  KeyCodes codes{};
  switch (decoder.State) {
    case Ground:
      DecodeGround(decoder, byte, codes);
      break;
    case Escape:
      DecodeEscape(decoder, byte, codes);
      break;
    case Csi:
    case Ss3:
      DecodeParameterByte(decoder, byte, codes);
      break;
    case LinuxFKey: {
      const bool dropped = decoder.Dropped;
      Reset(decoder);
      if (byte >= 'A' && byte <= 'E') {
        if (!dropped) AddExtended(codes, LinuxFKeys[byte - 'A']);
      } else if (byte < 0x20 || byte > 0x7E) {
        DecodeGround(decoder, byte, codes);
      }
      break;
    }
    case MouseReport:
      DecodeMouseByte(decoder, byte);
      break;
    case String:
      DecodeStringByte(decoder, byte);
      break;
    case StringEscape: {
      const bool dropped = decoder.Dropped;
      Reset(decoder);
      if (byte != '\\') {
        // An ESC cuts the string short and begins a sequence of its own,
        // taken whole like any other.
        decoder.State = Escape;
        decoder.Dropped = dropped;
        DecodeEscape(decoder, byte, codes);
      }
      break;
    }
    case LeadC2:
      DecodeLeadC2(decoder, byte, codes);
      break;
    case Paste:
      DecodePasteByte(decoder, byte, codes);
      break;
  }
  return codes;
}

bool KeyDecoderPending(const KeyDecoder& decoder) {
  return decoder.State != Ground || decoder.Continuations > 0;
}

bool KeyDecoderAwaitsEscape(const KeyDecoder& decoder) {
  return decoder.State == Escape || decoder.State == StringEscape ||
         (decoder.State == Paste && decoder.PasteMatch == 1);
}

void DiscardKeyInput(KeyDecoder& decoder) {
  // Its place is kept: what it has begun ends where it would have.
  decoder.Dropped = KeyDecoderPending(decoder);
}

KeyCodes EndKeyWait(KeyDecoder& decoder) {
  KeyCodes codes{};
  if (decoder.State == Escape) AddKey(decoder, codes, 0x1B);
  if (decoder.State == LeadC2) AddKey(decoder, codes, 0xC2);
  Reset(decoder);
  return codes;
}

}  // namespace kolv
