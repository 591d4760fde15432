// The keys of the PC keyboard by plain name, with their set-1 scan codes. The command line's
// --keys and the window's key mapping both name keys through this one table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace host {

struct PcKey {
  std::string_view name;  // lower case: "esc", "a", "lshift", "kpenter", "up", ...
  std::uint8_t make;      // set-1 make code; the break code is make | 80h
  bool extended;          // sent after an E0h prefix
};

std::span<const PcKey> AllPcKeys();
std::optional<PcKey> FindPcKey(std::string_view name);
// Where the key of that lower-case name stands in AllPcKeys().
std::optional<std::size_t> PcKeyIndex(std::string_view name);

// The bytes the keyboard sends when the key goes down or comes up.
std::vector<std::uint8_t> MakeBytes(const PcKey& key);
std::vector<std::uint8_t> BreakBytes(const PcKey& key);

enum class KeyTransition { kPress, kRepeat, kRelease };

// The bytes the keyboard sends: the make code on a press and on each repeat of a held key, the
// break code on a release. Pause sends its six bytes on the press alone, as it never repeats
// and has no break code.
std::vector<std::uint8_t> KeyEventBytes(const PcKey& key, KeyTransition transition);

// The same bytes without an allocation, for the events of a key script, which can be millions.
struct ScanCodes {
  std::array<std::uint8_t, 6> bytes{};
  std::size_t size = 0;
  const std::uint8_t* begin() const { return bytes.data(); }
  const std::uint8_t* end() const { return bytes.data() + size; }
  bool empty() const { return size == 0; }
};
ScanCodes KeyScanCodes(const PcKey& key, bool down);

// A key going down, repeating or coming up, as a front-end hands it to the machine.
struct PcKeyEvent {
  PcKey key;
  KeyTransition transition;
};

// Pause is special: it sends E1 1D 45 E1 9D C5 on press and nothing on release.
inline constexpr std::string_view kPauseKeyName = "pause";

}  // namespace host
