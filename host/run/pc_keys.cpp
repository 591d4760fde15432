/*
 * Turns a key name into a table entry and an entry into the bytes of a key event. A name is hashed
 * and probed through an index built at compile time, which gives the key's place in the one key
 * table; the byte functions then work from the entry alone. Nothing here changes at run time, so
 * the functions can be called in any order.
 */
#include "host/run/pc_keys.h"

#include <array>

namespace host {

namespace {

// The make code alone does not identify a key: "enter" and "kpenter" are both 1Ch and differ only
// in the prefix flag, while "pause" matches "numlock" in both fields. That is why the byte
// functions recognise pause by its name. An entry's position is the index that PcKeyIndex returns,
// so reordering the table changes those indexes.
constexpr std::array kKeys = {
    PcKey{"esc", 0x01, false},        PcKey{"1", 0x02, false},
    PcKey{"2", 0x03, false},          PcKey{"3", 0x04, false},
    PcKey{"4", 0x05, false},          PcKey{"5", 0x06, false},
    PcKey{"6", 0x07, false},          PcKey{"7", 0x08, false},
    PcKey{"8", 0x09, false},          PcKey{"9", 0x0A, false},
    PcKey{"0", 0x0B, false},          PcKey{"minus", 0x0C, false},
    PcKey{"equals", 0x0D, false},     PcKey{"backspace", 0x0E, false},
    PcKey{"tab", 0x0F, false},        PcKey{"q", 0x10, false},
    PcKey{"w", 0x11, false},          PcKey{"e", 0x12, false},
    PcKey{"r", 0x13, false},          PcKey{"t", 0x14, false},
    PcKey{"y", 0x15, false},          PcKey{"u", 0x16, false},
    PcKey{"i", 0x17, false},          PcKey{"o", 0x18, false},
    PcKey{"p", 0x19, false},          PcKey{"lbracket", 0x1A, false},
    PcKey{"rbracket", 0x1B, false},   PcKey{"enter", 0x1C, false},
    PcKey{"lctrl", 0x1D, false},      PcKey{"a", 0x1E, false},
    PcKey{"s", 0x1F, false},          PcKey{"d", 0x20, false},
    PcKey{"f", 0x21, false},          PcKey{"g", 0x22, false},
    PcKey{"h", 0x23, false},          PcKey{"j", 0x24, false},
    PcKey{"k", 0x25, false},          PcKey{"l", 0x26, false},
    PcKey{"semicolon", 0x27, false},  PcKey{"apostrophe", 0x28, false},
    PcKey{"grave", 0x29, false},      PcKey{"lshift", 0x2A, false},
    PcKey{"backslash", 0x2B, false},  PcKey{"z", 0x2C, false},
    PcKey{"x", 0x2D, false},          PcKey{"c", 0x2E, false},
    PcKey{"v", 0x2F, false},          PcKey{"b", 0x30, false},
    PcKey{"n", 0x31, false},          PcKey{"m", 0x32, false},
    PcKey{"comma", 0x33, false},      PcKey{"period", 0x34, false},
    PcKey{"slash", 0x35, false},      PcKey{"rshift", 0x36, false},
    PcKey{"kpmultiply", 0x37, false}, PcKey{"lalt", 0x38, false},
    PcKey{"space", 0x39, false},      PcKey{"capslock", 0x3A, false},
    PcKey{"f1", 0x3B, false},         PcKey{"f2", 0x3C, false},
    PcKey{"f3", 0x3D, false},         PcKey{"f4", 0x3E, false},
    PcKey{"f5", 0x3F, false},         PcKey{"f6", 0x40, false},
    PcKey{"f7", 0x41, false},         PcKey{"f8", 0x42, false},
    PcKey{"f9", 0x43, false},         PcKey{"f10", 0x44, false},
    PcKey{"numlock", 0x45, false},    PcKey{"scrolllock", 0x46, false},
    PcKey{"kp7", 0x47, false},        PcKey{"kp8", 0x48, false},
    PcKey{"kp9", 0x49, false},        PcKey{"kpminus", 0x4A, false},
    PcKey{"kp4", 0x4B, false},        PcKey{"kp5", 0x4C, false},
    PcKey{"kp6", 0x4D, false},        PcKey{"kpplus", 0x4E, false},
    PcKey{"kp1", 0x4F, false},        PcKey{"kp2", 0x50, false},
    PcKey{"kp3", 0x51, false},        PcKey{"kp0", 0x52, false},
    PcKey{"kpperiod", 0x53, false},   PcKey{"sysrq", 0x54, false},
    PcKey{"nonus", 0x56, false},      PcKey{"f11", 0x57, false},
    PcKey{"f12", 0x58, false},        PcKey{"kpenter", 0x1C, true},
    PcKey{"rctrl", 0x1D, true},       PcKey{"kpdivide", 0x35, true},
    PcKey{"printscreen", 0x37, true}, PcKey{"ralt", 0x38, true},
    PcKey{"home", 0x47, true},        PcKey{"up", 0x48, true},
    PcKey{"pageup", 0x49, true},      PcKey{"left", 0x4B, true},
    PcKey{"right", 0x4D, true},       PcKey{"end", 0x4F, true},
    PcKey{"down", 0x50, true},        PcKey{"pagedown", 0x51, true},
    PcKey{"insert", 0x52, true},      PcKey{"delete", 0x53, true},
    PcKey{"lwin", 0x5B, true},        PcKey{"rwin", 0x5C, true},
    PcKey{"menu", 0x5D, true},        PcKey{"pause", 0x45, false},
};
// A key event keeps its key's place in seven bits.
static_assert(kKeys.size() <= 128);

}  // namespace

std::span<const PcKey> AllPcKeys() {
  return kKeys;
}

namespace {

// FNV-1a, for the table below.
constexpr std::uint32_t NameHash(std::string_view name) {
  // The 32-bit product wraps by design. The cast to unsigned char keeps a character above 7Fh from
  // being sign-extended into the upper bits.
  std::uint32_t hash = 2166136261u;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

// The keys' places by the hashes of their names, open addressing: a key file's millions of
// look-ups take a hash and a comparison or two each.
constexpr std::size_t kNameSlots = 512;
// Marks a free slot. It cannot be mistaken for a key, because the table holds at most 128 entries
// and so their indexes end at 127.
constexpr std::uint8_t kNoKey = 0xFF;
constexpr std::array<std::uint8_t, kNameSlots> kKeysByName = [] {
  std::array<std::uint8_t, kNameSlots> slots{};
  // Zero is a real index, that of "esc", so the zeroed slots must be marked free before any key
  // goes in.
  for (std::uint8_t& slot : slots) slot = kNoKey;
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    // For example "a" hashes to E40C292Ch, whose remainder by 512 is 300, so its search begins at
    // slot 300 and moves on by one, wrapping at the end, while slots are taken. With at most 128
    // keys in 512 slots a free one is always found.
    std::size_t at = NameHash(kKeys[i].name) % kNameSlots;
    while (slots[at] != kNoKey) at = (at + 1) % kNameSlots;
    slots[at] = static_cast<std::uint8_t>(i);
  }
  return slots;
}();

}  // namespace

std::optional<std::size_t> PcKeyIndex(std::string_view name) {
  // Follows the same path as the filling of the table, so the first free slot proves that the name
  // is absent. This holds for an empty or unknown name too.
  for (std::size_t at = NameHash(name) % kNameSlots; kKeysByName[at] != kNoKey;
       at = (at + 1) % kNameSlots) {
    // A slot on the path may belong to another key, so the full name decides. The comparison is
    // exact: "Esc" is not found.
    if (kKeys[kKeysByName[at]].name == name) return kKeysByName[at];
  }
  return std::nullopt;
}

std::optional<PcKey> FindPcKey(std::string_view name) {
  const std::optional<std::size_t> index = PcKeyIndex(name);
  // Tests whether there is an index, not its value: "esc" stands at 0 and is still found.
  if (!index) return std::nullopt;
  return kKeys[*index];
}

// With only down or up to go by, this cannot tell a repeat from a press: pause gives its six bytes
// whenever `down` is true, where KeyEventBytes gives none for a repeat.
ScanCodes KeyScanCodes(const PcKey& key, bool down) {
  ScanCodes codes;
  auto put = [&codes](std::uint8_t byte) { codes.bytes[codes.size++] = byte; };
  // Handled before the general path, which would send 45h, Num Lock's code. The six bytes fill the
  // array exactly; other keys use one or two.
  if (key.name == kPauseKeyName) {
    if (down) codes = {{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, 6};
    return codes;
  }
  if (key.extended) put(0xE0);
  // "kpenter" gives E0 1C going down and E0 9C coming up: the prefix is the same both times and
  // only the code gets its top bit set.
  put(down ? key.make : static_cast<std::uint8_t>(key.make | 0x80));
  return codes;
}

std::vector<std::uint8_t> MakeBytes(const PcKey& key) {
  if (key.name == kPauseKeyName) return {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
  if (key.extended) return {0xE0, key.make};
  return {key.make};
}

std::vector<std::uint8_t> BreakBytes(const PcKey& key) {
  if (key.name == kPauseKeyName) return {};
  const auto code = static_cast<std::uint8_t>(key.make | 0x80);
  if (key.extended) return {0xE0, code};
  return {code};
}

std::vector<std::uint8_t> KeyEventBytes(const PcKey& key, KeyTransition transition) {
  // The check matters for a repeat, which would otherwise reach MakeBytes and send the whole
  // sequence again; a release would come out empty from BreakBytes anyway.
  if (key.name == kPauseKeyName && transition != KeyTransition::kPress) return {};
  return transition == KeyTransition::kRelease ? BreakBytes(key) : MakeBytes(key);
}

}  // namespace host
