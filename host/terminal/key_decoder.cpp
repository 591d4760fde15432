/*
 * Turns a terminal's byte stream into named key events, holding back a sequence that was cut short
 * until more bytes or a timeout settle it. Feed puts new bytes at the end of pending_ and has
 * DecodeOne take one key, sequence or string at a time from the front, with the lookup functions
 * naming the key. When bytes are left waiting, the caller is to call Expire once deadline() is
 * reached, which forces them out. Feed and Expire need times from the same clock, since Expire
 * subtracts the time that Feed stored.
 */
#include "host/terminal/key_decoder.h"

#include <array>
#include <charconv>
#include <cstddef>

namespace host {

namespace {

constexpr char kEsc = '\x1b';

// One typed character, the key that carries it, and whether Shift must be down to type it.
struct CharKey {
  char ch;
  std::string_view key;
  bool shift;
};

// The characters of a US keyboard and the keys that type them.
constexpr std::array kCharKeys = {
    CharKey{' ', "space", false},     CharKey{'-', "minus", false},
    CharKey{'_', "minus", true},      CharKey{'=', "equals", false},
    CharKey{'+', "equals", true},     CharKey{'[', "lbracket", false},
    CharKey{'{', "lbracket", true},   CharKey{']', "rbracket", false},
    CharKey{'}', "rbracket", true},   CharKey{'\\', "backslash", false},
    CharKey{'|', "backslash", true},  CharKey{';', "semicolon", false},
    CharKey{':', "semicolon", true},  CharKey{'\'', "apostrophe", false},
    CharKey{'"', "apostrophe", true}, CharKey{'`', "grave", false},
    CharKey{'~', "grave", true},      CharKey{',', "comma", false},
    CharKey{'<', "comma", true},      CharKey{'.', "period", false},
    CharKey{'>', "period", true},     CharKey{'/', "slash", false},
    CharKey{'?', "slash", true},      CharKey{')', "0", true},
    CharKey{'!', "1", true},          CharKey{'@', "2", true},
    CharKey{'#', "3", true},          CharKey{'$', "4", true},
    CharKey{'%', "5", true},          CharKey{'^', "6", true},
    CharKey{'&', "7", true},          CharKey{'*', "8", true},
    CharKey{'(', "9", true},
};

// Events hold views, not copies, of key names. These point at string literals, so an event stays
// valid after its bytes are erased from pending_.
constexpr std::string_view kLetters[26] = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                           "j", "k", "l", "m", "n", "o", "p", "q", "r",
                                           "s", "t", "u", "v", "w", "x", "y", "z"};
constexpr std::string_view kDigits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr std::string_view kKeypadDigits[10] = {"kp0", "kp1", "kp2", "kp3", "kp4",
                                                "kp5", "kp6", "kp7", "kp8", "kp9"};

// The key of one byte as a terminal sends it without any protocol.
std::optional<TerminalKeyEvent> KeyOfByte(unsigned char byte) {
  TerminalKeyEvent event;
  if (byte >= 'a' && byte <= 'z') {
    event.key = kLetters[byte - 'a'];
  } else if (byte >= 'A' && byte <= 'Z') {
    event.key = kLetters[byte - 'A'];
    event.shift = true;
  } else if (byte >= '0' && byte <= '9') {
    event.key = kDigits[byte - '0'];
  } else if (byte == '\r' || byte == '\n') {
    event.key = "enter";
  } else if (byte == '\t') {
    event.key = "tab";
  } else if (byte == 0x7F || byte == 0x08) {
    event.key = "backspace";
  } else if (byte == kEsc) {
    event.key = "esc";
  } else if (byte == 0) {
    // Ctrl+Space arrives as a zero byte, so it is a key here and not an end of text.
    event.key = "space";
    event.ctrl = true;
  } else if (byte < 0x1B) {
    // Control bytes count from Ctrl+A as 1, so byte 3 gives kLetters[2], "c", with ctrl. Tab,
    // Enter, Backspace and Esc share this range and must be tested first: byte 9 is "tab", not
    // Ctrl+I.
    event.key = kLetters[byte - 1];
    event.ctrl = true;
  } else {
    for (const CharKey& c : kCharKeys) {
      if (static_cast<unsigned char>(c.ch) == byte) {
        event.key = c.key;
        event.shift = c.shift;
        return event;
      }
    }
    // Bytes 0x1C to 0x1F and those from 0x80 up have no entry and give no key.
    return std::nullopt;
  }
  return event;
}

// A kitty keyboard protocol key number: a Unicode code point, or one of its functional keys.
std::optional<std::string_view> KeyOfCodePoint(unsigned code) {
  if (code < 0x80) {
    // Only the key's name is returned, so 'A' and 'a' both give "a"; Shift comes from the
    // sequence's modifier field instead.
    if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
    const std::optional<TerminalKeyEvent> plain = KeyOfByte(static_cast<unsigned char>(code));
    // A result with ctrl means the number was a control byte, not a key's code point. This also
    // turns away 0, which is what a missing number parses to.
    if (plain && !plain->ctrl) return plain->key;
    return std::nullopt;
  }
  // Different numbers can name the same key: 57409 and 57426 both give "kpperiod", and 57403,
  // through the range below, gives "kp4" as 57417 does.
  switch (code) {
    case 57358:
      return "capslock";
    case 57359:
      return "scrolllock";
    case 57360:
      return "numlock";
    case 57361:
      return "printscreen";
    case 57362:
      return "pause";
    case 57363:
      return "menu";
    case 57409:
      return "kpperiod";
    case 57410:
      return "kpdivide";
    case 57411:
      return "kpmultiply";
    case 57412:
      return "kpminus";
    case 57413:
      return "kpplus";
    case 57414:
      return "kpenter";
    case 57417:
      return "kp4";
    case 57418:
      return "kp6";
    case 57419:
      return "kp8";
    case 57420:
      return "kp2";
    case 57421:
      return "kp9";
    case 57422:
      return "kp3";
    case 57423:
      return "kp7";
    case 57424:
      return "kp1";
    case 57425:
      return "kp0";
    case 57426:
      return "kpperiod";
    case 57427:
      return "kp5";
    case 57441:
      return "lshift";
    case 57442:
      return "lctrl";
    case 57443:
      return "lalt";
    case 57444:
      return "lwin";
    case 57447:
      return "rshift";
    case 57448:
      return "rctrl";
    case 57449:
      return "ralt";
    case 57450:
      return "rwin";
    default:
      break;
  }
  if (code >= 57399 && code <= 57408) return kKeypadDigits[code - 57399];
  return std::nullopt;
}

// The key of CSI <number> ~.
std::optional<std::string_view> KeyOfTilde(unsigned number) {
  // The numbering has gaps: 10, 16 and 22 name no key, so f6 is 17 and f11 is 23.
  switch (number) {
    case 1:
    case 7:
      return "home";
    case 2:
      return "insert";
    case 3:
      return "delete";
    case 4:
    case 8:
      return "end";
    case 5:
      return "pageup";
    case 6:
      return "pagedown";
    case 11:
      return "f1";
    case 12:
      return "f2";
    case 13:
      return "f3";
    case 14:
      return "f4";
    case 15:
      return "f5";
    case 17:
      return "f6";
    case 18:
      return "f7";
    case 19:
      return "f8";
    case 20:
      return "f9";
    case 21:
      return "f10";
    case 23:
      return "f11";
    case 24:
      return "f12";
    default:
      return std::nullopt;
  }
}

// The key of CSI or SS3 with a letter at the end.
std::optional<std::string_view> KeyOfFinal(char final) {
  // Shared by CSI and SS3, so Esc [ A and Esc O A both give "up".
  switch (final) {
    case 'A':
      return "up";
    case 'B':
      return "down";
    case 'C':
      return "right";
    case 'D':
      return "left";
    case 'E':
      return "kp5";
    case 'H':
      return "home";
    case 'F':
      return "end";
    case 'P':
      return "f1";
    case 'Q':
      return "f2";
    case 'R':
      return "f3";
    case 'S':
      return "f4";
    case 'M':
      return "kpenter";
    default:
      return std::nullopt;
  }
}

// Up to three ';'-separated fields, each with up to two ':'-separated numbers; absent ones 0.
struct Fields {
  std::array<std::array<unsigned, 2>, 3> value{};
};

// Reads "97;5:3" as value[0][0] = 97, value[1][0] = 5 and value[1][1] = 3. Fields or numbers past
// the array's bounds are still walked over but not stored.
Fields ParseFields(std::string_view params) {
  Fields fields;
  std::size_t field = 0, sub = 0;
  for (std::size_t i = 0; i < params.size();) {
    const char c = params[i];
    if (c == ';') {
      ++field;
      sub = 0;
      ++i;
    } else if (c == ':') {
      ++sub;
      ++i;
    } else {
      unsigned number = 0;
      const auto [end, error] =
          std::from_chars(params.data() + i, params.data() + params.size(), number);
      const std::size_t used = static_cast<std::size_t>(end - (params.data() + i));
      // A number too large for unsigned reports an error and leaves its place at 0.
      if (field < 3 && sub < 2 && error == std::errc{}) fields.value[field][sub] = number;
      // At a byte that is no digit from_chars uses nothing; stepping over one byte keeps the loop
      // moving.
      i += used == 0 ? 1 : used;
    }
  }
  return fields;
}

// Modifiers and event type as the protocols give them: 1 + a bit mask, and 1, 2 or 3.
void ApplyModifiers(TerminalKeyEvent& event, unsigned modifiers, unsigned type) {
  // A missing field is 0 and means no modifiers, as 1 does; testing for it keeps the subtraction
  // from wrapping round. 6 gives bits 5: Shift (1) and Ctrl (4).
  const unsigned bits = modifiers > 0 ? modifiers - 1 : 0;
  event.shift = (bits & 1) != 0;
  event.alt = (bits & 2) != 0;
  event.ctrl = (bits & 4) != 0;
  // Any type but 2 and 3 is a press, including the 0 of a sequence that gives no type.
  event.transition = type == 3   ? KeyTransition::kRelease
                     : type == 2 ? KeyTransition::kRepeat
                                 : KeyTransition::kPress;
}

// `params` is what stands between "Esc [" and the final byte. For Esc [ 1;5A it is "1;5" with
// final 'A': "up" with ctrl, the leading 1 being unused for letter finals.
void DecodeCsi(std::string_view params, char final, std::vector<TerminalKeyEvent>& out) {
  // Answers to queries: "?..." (device attributes, the protocol's flags), ">..." and "=...".
  if (!params.empty() && (params[0] == '?' || params[0] == '>' || params[0] == '=')) return;
  const Fields fields = ParseFields(params);
  std::optional<std::string_view> key;
  if (final == 'u') {
    key = KeyOfCodePoint(fields.value[0][0]);
  } else if (final == '~') {
    key = KeyOfTilde(fields.value[0][0]);
  } else if (final == 'Z') {
    // CSI Z is Shift+Tab; it has no modifier field to read, so shift is set here.
    out.push_back(TerminalKeyEvent{"tab", KeyTransition::kPress, true, false, false});
    return;
  } else {
    key = KeyOfFinal(final);
  }
  // An unknown sequence gives no event; DecodeOne still removes its bytes.
  if (!key) return;
  TerminalKeyEvent event;
  event.key = *key;
  ApplyModifiers(event, fields.value[1][0], fields.value[1][1]);
  out.push_back(event);
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, Nanoseconds now, std::vector<TerminalKeyEvent>& out) {
  pending_.append(bytes);
  // Each true from DecodeOne means at least one byte was removed, so the loop ends at an empty
  // buffer or at the start of an incomplete sequence.
  while (!pending_.empty() && DecodeOne(out, false)) {
  }
  // The wait is timed from the oldest byte still waiting.
  if (pending_.size() <= bytes.size()) pending_since_ = now;
}

void KeyDecoder::Expire(Nanoseconds now, std::vector<TerminalKeyEvent>& out) {
  // With timed_out set DecodeOne never asks for more bytes, so the loop that follows always
  // empties pending_.
  if (pending_.empty() || now - pending_since_ < kEscapeTimeout) return;
  while (!pending_.empty()) DecodeOne(out, true);
}

std::optional<Nanoseconds> KeyDecoder::deadline() const {
  if (pending_.empty()) return std::nullopt;
  // At exactly this time Expire's test lets it through, so a caller that sleeps until then need
  // not wait longer.
  return pending_since_ + kEscapeTimeout;
}

bool KeyDecoder::DecodeOne(std::vector<TerminalKeyEvent>& out, bool timed_out) {
  // A view into pending_, which take() changes: nothing may read `all` after take(), so each path
  // returns with it.
  const std::string_view all(pending_);
  std::size_t used = 1;
  const auto take = [&](std::size_t count) {
    pending_.erase(0, count);
    return true;
  };
  const auto first = static_cast<unsigned char>(all[0]);
  if (first != static_cast<unsigned char>(kEsc)) {
    // A character beyond ASCII, in UTF-8: its continuation bytes go with it.
    if (first >= 0x80) {
      while (used < all.size() && (static_cast<unsigned char>(all[used]) & 0xC0) == 0x80) ++used;
      // If the character was split between two reads, its later bytes come first next time, are
      // also 0x80 or above, and are dropped the same way.
      return take(used);
    }
    if (const auto event = KeyOfByte(first)) out.push_back(*event);
    return take(1);
  }
  // Esc alone may be the key or the start of a sequence; only the timeout tells.
  if (all.size() == 1) {
    if (!timed_out) return false;
    out.push_back(TerminalKeyEvent{"esc"});
    return take(1);
  }
  const char second = all[1];
  if (second == '[') {
    // CSI: parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, one final byte.
    std::size_t at = 2;
    while (at < all.size() && all[at] >= 0x20 && all[at] <= 0x3F) ++at;
    if (at == all.size()) {
      if (!timed_out) return false;
      // Only the Esc is taken, so the rest is decoded as typed characters: Esc [ 1 gives "esc",
      // "lbracket" and "1".
      out.push_back(TerminalKeyEvent{"esc"});
      return take(1);
    }
    if (all[at] >= 0x40 && all[at] <= 0x7E) DecodeCsi(all.substr(2, at - 2), all[at], out);
    return take(at + 1);
  }
  if (second == 'O') {
    if (all.size() == 2) {
      if (!timed_out) return false;
      // With nothing after it, Esc O is Alt with a capital O, hence both shift and alt.
      out.push_back(TerminalKeyEvent{"o", KeyTransition::kPress, true, false, true});
      return take(2);
    }
    if (const auto key = KeyOfFinal(all[2])) out.push_back(TerminalKeyEvent{*key});
    return take(3);
  }
  if (second == '_' || second == 'P' || second == ']') {
    // A string (a graphics protocol's reply): up to ST (Esc \) or BEL, all of it left out.
    for (std::size_t at = 2; at < all.size(); ++at) {
      if (all[at] == '\a') return take(at + 1);
      // An Esc that is the last byte so far may be half of ST, so it does not end the string yet.
      if (all[at] == kEsc && at + 1 < all.size() && all[at + 1] == '\\') return take(at + 2);
    }
    if (!timed_out) return false;
    return take(all.size());
  }
  if (second == kEsc) {
    // The first Esc is a key of its own; the second stays, since it may begin a sequence.
    out.push_back(TerminalKeyEvent{"esc"});
    return take(1);
  }
  // Esc before a character: that character with Alt, as terminals send Alt+key.
  if (auto event = KeyOfByte(static_cast<unsigned char>(second))) {
    // Shift and ctrl from the byte are kept: Esc then byte 1 is Ctrl+Alt+A.
    event->alt = true;
    out.push_back(*event);
  }
  return take(2);
}

}  // namespace host
