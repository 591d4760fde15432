/*
 * Checks the way from a terminal's input bytes to the bytes of a PC keyboard, one half at a time.
 * The first tests feed KeyDecoder and compare the named key events it gives; the others hand such
 * events to KeyHolder and compare the scan codes that KeyEventBytes makes of its output. Both
 * classes get the time from the caller, as an argument of Feed and Expire or as a frame number, so
 * the tests step the clock by hand and never wait.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/key_decoder.h"
#include "host/terminal/key_holder.h"

namespace host {
namespace {

using Events = std::vector<TerminalKeyEvent>;
constexpr auto kPress = KeyTransition::kPress;
constexpr auto kRepeat = KeyTransition::kRepeat;
constexpr auto kRelease = KeyTransition::kRelease;

// The defaults describe a plain press, so an expectation spells out only what differs from it. The
// flags go by position: shift, ctrl, alt.
TerminalKeyEvent Key(std::string_view name, KeyTransition t = kPress, bool shift = false,
                     bool ctrl = false, bool alt = false) {
  return {name, t, shift, ctrl, alt};
}

// What the bytes decode to once the Esc timeout has passed.
Events DecodeAll(std::string_view bytes) {
  KeyDecoder decoder;
  Events events;
  decoder.Feed(bytes, 0, events);
  // Without this call a lone Esc would still be pending and missing from the events.
  decoder.Expire(KeyDecoder::kEscapeTimeout, events);
  return events;
}

TEST(KeyDecoder, DecodesWhatTerminalsSend) {
  struct Case {
    const char* what;
    std::string bytes;
    Events want;
  };
  // In the escape sequences the modifier parameter is 1 plus a bit mask, with shift 1, alt 2 and
  // ctrl 4, and a kitty event type may follow a colon: 2 for repeat, 3 for release. So 57448;5:3
  // is right ctrl with mask 4, released. Shifted characters are expected as the unshifted key plus
  // the shift flag, as with ? and slash.
  const Case cases[] = {
      {"letters, shifted letters, digits", "aZ7", {Key("a"), Key("z", kPress, true), Key("7")}},
      {"shifted punctuation",
       "?_\"",
       {Key("slash", kPress, true), Key("minus", kPress, true), Key("apostrophe", kPress, true)}},
      {"enter, tab, backspace", "\r\t\x7f", {Key("enter"), Key("tab"), Key("backspace")}},
      {"control letters",
       std::string("\x01\x1a"),
       {Key("a", kPress, false, true), Key("z", kPress, false, true)}},
      {"a lone Esc", "\x1b", {Key("esc")}},
      {"Esc twice", "\x1b\x1b", {Key("esc"), Key("esc")}},
      {"Alt and a letter", "\x1bx", {Key("x", kPress, false, false, true)}},
      {"arrows", "\x1b[A\x1b[D\x1bOB", {Key("up"), Key("left"), Key("down")}},
      {"function keys", "\x1bOP\x1b[15~\x1b[24~", {Key("f1"), Key("f5"), Key("f12")}},
      {"Ctrl+F9 as xterm sends it", "\x1b[20;5~", {Key("f9", kPress, false, true)}},
      {"Shift+Up", "\x1b[1;2A", {Key("up", kPress, true)}},
      {"editing keys",
       "\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[H\x1b[F",
       {Key("insert"), Key("delete"), Key("pageup"), Key("pagedown"), Key("home"), Key("end")}},
      {"Shift+Tab", "\x1b[Z", {Key("tab", kPress, true)}},
      {"kitty: a down, repeat, up",
       "\x1b[97u\x1b[97;1:2u\x1b[97;1:3u",
       {Key("a"), Key("a", kRepeat), Key("a", kRelease)}},
      {"kitty: Esc down and up", "\x1b[27u\x1b[27;1:3u", {Key("esc"), Key("esc", kRelease)}},
      {"kitty: Ctrl+C", "\x1b[99;5u", {Key("c", kPress, false, true)}},
      {"kitty: left shift and right ctrl",
       "\x1b[57441;2u\x1b[57448;5:3u",
       {Key("lshift", kPress, true), Key("rctrl", kRelease, false, true)}},
      {"kitty: arrow released", "\x1b[1;1:3B", {Key("down", kRelease)}},
      {"kitty: keypad 7, enter", "\x1b[57406u\x1b[57414u", {Key("kp7"), Key("kpenter")}},
      {"answers to queries are no keys",
       "\x1b[?1;2;4c\x1b[?15u\x1b_Gi=31;OK\x1b\\\x1bP1$r0m\x1b\\",
       {}},
      {"UTF-8 beyond ASCII is no key", "\xC3\xA9q", {Key("q")}},
      {"an unknown sequence is no key", "\x1b[99~x", {Key("x")}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeAll(c.bytes), c.want) << c.what;
}

TEST(KeyDecoder, EscWaitsForWhatFollowsUntilTheTimeout) {
  KeyDecoder decoder;
  Events events;
  decoder.Feed("\x1b", 1000, events);
  ASSERT_TRUE(decoder.deadline().has_value());
  EXPECT_EQ(*decoder.deadline(), 1000 + KeyDecoder::kEscapeTimeout);
  decoder.Expire(1000 + KeyDecoder::kEscapeTimeout - 1, events);
  EXPECT_TRUE(events.empty()) << "an Esc is not a key before the timeout";
  // The rest of the sequence in a later read: an arrow, not Esc and two letters.
  decoder.Feed("[", 2000, events);
  // No Expire comes between these reads, so the pending bytes must join up across three Feed
  // calls. Once the arrow is complete nothing is pending, hence no deadline.
  decoder.Feed("C", 3000, events);
  EXPECT_EQ(events, Events{Key("right")});
  EXPECT_FALSE(decoder.deadline().has_value());

  events.clear();
  decoder.Feed("\x1b", 5000, events);
  decoder.Expire(5000 + KeyDecoder::kEscapeTimeout, events);
  EXPECT_EQ(events, Events{Key("esc")});
  // A cut sequence gives Esc, and its bytes after that are read as typed.
  events.clear();
  decoder.Feed("\x1b[1;", 9000, events);
  decoder.Expire(9000 + KeyDecoder::kEscapeTimeout, events);
  EXPECT_EQ(events, (Events{Key("esc"), Key("lbracket"), Key("1"), Key("semicolon")}));
}

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> bytes;
  for (const int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
  return bytes;
}

// The bytes the keyboard sends for the holder's events.
std::vector<std::uint8_t> Flat(const std::vector<PcKeyEvent>& events) {
  std::vector<std::uint8_t> bytes;
  for (const PcKeyEvent& event : events) {
    // One event can be several bytes: up is 0xE0 0x48 when pressed and 0xE0 0xC8 when released.
    const auto codes = KeyEventBytes(event.key, event.transition);
    bytes.insert(bytes.end(), codes.begin(), codes.end());
  }
  return bytes;
}

TEST(KeyHolder, WithoutReleasesAKeyIsHeldForOneBlocksmokeStepThenReleased) {
  KeyHolder holder(false);
  std::vector<PcKeyEvent> bytes;
  holder.Event(Key("esc"), 100, bytes);
  EXPECT_EQ(Flat(bytes), Bytes({0x01}));
  // A step of blocksmoke is 7 frames; the key is still down after 7 and after 10.
  for (std::uint64_t frame = 101; frame < 100 + KeyHolder::kHoldFrames; ++frame) {
    // The vector is never cleared in this test, so each expectation covers all the bytes since the
    // press.
    holder.Tick(frame, bytes);
  }
  EXPECT_EQ(Flat(bytes), Bytes({0x01})) << "released too early";
  // At 70 frames a second, with integer division, 10 frames give 142 ms and fail; 11 give 157 and
  // are the fewest that pass.
  EXPECT_GE(KeyHolder::kHoldFrames * 1000 / 70, 150u) << "shorter than 150 ms";
  holder.Tick(100 + KeyHolder::kHoldFrames, bytes);
  EXPECT_EQ(Flat(bytes), Bytes({0x01, 0x81}));
  EXPECT_FALSE(holder.holding());
}

TEST(KeyHolder, RepeatsExtendTheHoldAndModifiersWrapTheKey) {
  KeyHolder holder(false);
  std::vector<PcKeyEvent> bytes;
  // Shift+Up typed, then typed again (the terminal's auto-repeat) 5 frames later.
  holder.Event(Key("up", kPress, true), 10, bytes);
  holder.Event(Key("up", kPress, true), 15, bytes);
  // The first press alone would run out at this frame. Nothing new may appear, because the second
  // press restarted the hold at frame 15.
  holder.Tick(10 + KeyHolder::kHoldFrames, bytes);
  EXPECT_EQ(Flat(bytes), Bytes({0x2A, 0xE0, 0x48, 0xE0, 0x48}));
  holder.Tick(15 + KeyHolder::kHoldFrames, bytes);
  // Shift goes down once (0x2A) before both presses of up and comes up (0xAA) only after the key's
  // own release, so the program never sees up without Shift.
  EXPECT_EQ(Flat(bytes), Bytes({0x2A, 0xE0, 0x48, 0xE0, 0x48, 0xE0, 0xC8, 0xAA}));

  // Two shifted keys together share one Shift, which comes up after the last.
  bytes.clear();
  holder.Event(Key("a", kPress, true), 100, bytes);
  holder.Event(Key("b", kPress, true), 102, bytes);
  holder.Tick(100 + KeyHolder::kHoldFrames, bytes);
  holder.Tick(102 + KeyHolder::kHoldFrames, bytes);
  // The a is released two frames before the b, yet 0xAA waits for 0xB0: Shift must stay down while
  // a key that needs it is held.
  EXPECT_EQ(Flat(bytes), Bytes({0x2A, 0x1E, 0x30, 0x9E, 0xB0, 0xAA}));
}

TEST(KeyHolder, WithReleasesTheTerminalSaysWhen) {
  KeyHolder holder(true);
  std::vector<PcKeyEvent> bytes;
  holder.Event(Key("lshift", kPress, true), 1, bytes);
  holder.Event(Key("a", kPress, true), 1, bytes);
  holder.Event(Key("a", kRepeat, true), 2, bytes);
  // Far past any hold time, yet this adds no bytes: with releases reported, only the release event
  // lets the key up.
  holder.Tick(1000, bytes);
  holder.Event(Key("a", kRelease, true), 1000, bytes);
  holder.Event(Key("lshift", kRelease), 1001, bytes);
  // Shift has its own events here, so the shift flag on a must not add a second 0x2A; the repeat
  // sends 0x1E again.
  EXPECT_EQ(Flat(bytes), Bytes({0x2A, 0x1E, 0x1E, 0x9E, 0xAA}));
}

}  // namespace
}  // namespace host
