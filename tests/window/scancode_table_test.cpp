/*
 * Checks the way from an SDL scancode to a BIOS keystroke, one stage at a time. The table is first
 * held against the list of PC keys in both directions, then single lookups are turned into
 * keyboard bytes for a press, a repeat and a release. The last test joins the stages: it feeds
 * those bytes to an emulated keyboard and reads back the keystrokes, so a failure there alone
 * points past the table and the byte encoding.
 */
#include "host/window/scancode_table.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/keyboard.h"

namespace host {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(WindowScancodeTable, EveryEntryNamesAPcKeyAndEveryPcKeyHasAScancode) {
  std::set<std::string_view> reached;
  std::set<int> scancodes;
  for (const ScancodeMapping& mapping : AllScancodeMappings()) {
    EXPECT_TRUE(FindPcKey(mapping.pc_key).has_value()) << mapping.pc_key;
    // insert() gives false for a scancode already seen, so two rows may share a PC key but not a
    // scancode.
    EXPECT_TRUE(scancodes.insert(static_cast<int>(mapping.scancode)).second)
        << "scancode " << mapping.scancode << " is in the table twice";
    reached.insert(mapping.pc_key);
  }
  // The reverse direction: a PC key that no row names would pass the loop above.
  for (const PcKey& key : AllPcKeys()) {
    EXPECT_TRUE(reached.contains(key.name)) << key.name << " cannot be typed in the window";
  }
}

struct KeyCase {
  SDL_Scancode scancode;
  Bytes press;
  Bytes repeat;
  Bytes release;
};

// A release is the press with the top bit of the code set: A is 0x1E, then 0x1E + 0x80 = 0x9E. An
// 0xE0 prefix stays as it is in both. Pause sends its press and release codes together on the
// press, so its repeat and release are empty.
TEST(WindowScancodeTable, PressRepeatAndReleaseSendSetOneBytes) {
  const KeyCase cases[] = {
      {SDL_SCANCODE_ESCAPE, {0x01}, {0x01}, {0x81}},
      {SDL_SCANCODE_A, {0x1E}, {0x1E}, {0x9E}},
      {SDL_SCANCODE_SPACE, {0x39}, {0x39}, {0xB9}},
      {SDL_SCANCODE_RETURN, {0x1C}, {0x1C}, {0x9C}},
      {SDL_SCANCODE_LSHIFT, {0x2A}, {0x2A}, {0xAA}},
      {SDL_SCANCODE_F10, {0x44}, {0x44}, {0xC4}},
      {SDL_SCANCODE_F11, {0x57}, {0x57}, {0xD7}},
      {SDL_SCANCODE_F12, {0x58}, {0x58}, {0xD8}},
      {SDL_SCANCODE_KP_5, {0x4C}, {0x4C}, {0xCC}},
      {SDL_SCANCODE_NONUSHASH, {0x2B}, {0x2B}, {0xAB}},
      {SDL_SCANCODE_NONUSBACKSLASH, {0x56}, {0x56}, {0xD6}},
      {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x1C}, {0xE0, 0x9C}},
      {SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x1D}, {0xE0, 0x9D}},
      {SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0x38}, {0xE0, 0xB8}},
      {SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0x35}, {0xE0, 0xB5}},
      {SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0x48}, {0xE0, 0xC8}},
      {SDL_SCANCODE_DELETE, {0xE0, 0x53}, {0xE0, 0x53}, {0xE0, 0xD3}},
      {SDL_SCANCODE_LGUI, {0xE0, 0x5B}, {0xE0, 0x5B}, {0xE0, 0xDB}},
      {SDL_SCANCODE_APPLICATION, {0xE0, 0x5D}, {0xE0, 0x5D}, {0xE0, 0xDD}},
      {SDL_SCANCODE_PAUSE, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}, {}},
  };
  for (const KeyCase& c : cases) {
    const auto key = PcKeyForScancode(c.scancode);
    // Stops the test here, since the lines below dereference the key.
    ASSERT_TRUE(key.has_value()) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(KeyEventBytes(*key, KeyTransition::kPress), c.press) << key->name;
    EXPECT_EQ(KeyEventBytes(*key, KeyTransition::kRepeat), c.repeat) << key->name;
    EXPECT_EQ(KeyEventBytes(*key, KeyTransition::kRelease), c.release) << key->name;
  }
}

TEST(WindowScancodeTable, KeysThePcKeyboardLacksSendNothing) {
  for (const SDL_Scancode scancode : {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_F13, SDL_SCANCODE_MUTE,
                                      SDL_SCANCODE_KP_EQUALS, SDL_SCANCODE_AUDIONEXT}) {
    EXPECT_FALSE(PcKeyForScancode(scancode).has_value()) << SDL_GetScancodeName(scancode);
  }
  // A number past SDL's own range must also come back as no key.
  EXPECT_FALSE(PcKeyForScancode(static_cast<SDL_Scancode>(SDL_NUM_SCANCODES + 3)).has_value());
}

// Typing through the table into the machine's keyboard: the BIOS keystrokes that come out.
TEST(WindowScancodeTable, TypedKeysReachTheBiosQueueWithTheirCharacters) {
  struct Typed {
    std::vector<std::pair<SDL_Scancode, KeyTransition>> events;
    std::vector<platform::Keystroke> keystrokes;
  };
  using enum KeyTransition;
  // A keystroke holds the scan code in its high byte and the character in its low byte: 0x1E61 is
  // key 0x1E with 'a' (0x61). With Shift held, B gives 0x3042, 'B'. Up has no character and
  // carries 0xE0 there instead.
  const Typed cases[] = {
      {{{SDL_SCANCODE_A, kPress}, {SDL_SCANCODE_A, kRelease}}, {0x1E61}},
      {{{SDL_SCANCODE_LSHIFT, kPress},
        {SDL_SCANCODE_B, kPress},
        {SDL_SCANCODE_B, kRelease},
        {SDL_SCANCODE_LSHIFT, kRelease}},
       {0x3042}},
      {{{SDL_SCANCODE_X, kPress}, {SDL_SCANCODE_X, kRepeat}, {SDL_SCANCODE_X, kRelease}},
       {0x2D78, 0x2D78}},
      {{{SDL_SCANCODE_ESCAPE, kPress}}, {0x011B}},
      {{{SDL_SCANCODE_KP_ENTER, kPress}}, {0x1C0D}},
      {{{SDL_SCANCODE_UP, kPress}}, {0x48E0}},
      // Modifiers and lock keys alone make no keystroke, nor does Pause.
      {{{SDL_SCANCODE_LCTRL, kPress},
        {SDL_SCANCODE_LCTRL, kRelease},
        {SDL_SCANCODE_RALT, kPress},
        {SDL_SCANCODE_RALT, kRelease},
        {SDL_SCANCODE_CAPSLOCK, kPress},
        {SDL_SCANCODE_CAPSLOCK, kRelease},
        {SDL_SCANCODE_CAPSLOCK, kPress},
        {SDL_SCANCODE_CAPSLOCK, kRelease},
        {SDL_SCANCODE_PAUSE, kPress},
        {SDL_SCANCODE_PAUSE, kRelease}},
       {}},
  };
  for (const Typed& c : cases) {
    // A new keyboard for each case, so that a key left down, such as Escape, cannot affect the
    // next.
    platform::Keyboard keyboard;
    for (const auto& [scancode, transition] : c.events) {
      for (const std::uint8_t byte : KeyEventBytes(*PcKeyForScancode(scancode), transition)) {
        keyboard.ReceiveScanCode(byte);
      }
    }
    // Emptying the queue makes a surplus keystroke fail the comparison as well as a lost one.
    std::vector<platform::Keystroke> got;
    while (const auto keystroke = keyboard.TakeKeystroke()) got.push_back(*keystroke);
    EXPECT_EQ(got, c.keystrokes) << "first event: " << SDL_GetScancodeName(c.events.front().first);
  }
}

}  // namespace
}  // namespace host
