/*
 * Feeds raw scan code bytes to the keyboard and checks the two things a program can see of them:
 * the port, which holds the latest byte, and the keystroke queue, which takes in only some
 * presses. The first tests use a Keyboard alone. The later ones give a Machine a sink that
 * delivers bytes at chosen frames, to show how WaitForKey works with the clock and the queue.
 */
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/machine.h"

namespace {

using platform::Keyboard;

void Send(Keyboard& keyboard, std::initializer_list<std::uint8_t> bytes) {
  for (std::uint8_t b : bytes) keyboard.ReceiveScanCode(b);
}

// Takes keystrokes, oldest first, until the queue gives none, so the keyboard is left with an
// empty queue.
std::vector<platform::Keystroke> Drain(Keyboard& keyboard) {
  std::vector<platform::Keystroke> keystrokes;
  while (auto k = keyboard.TakeKeystroke()) keystrokes.push_back(*k);
  return keystrokes;
}

TEST(PlatformKeyboard, PortHoldsTheLastByteReceived) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::uint8_t port;
  };
  const Case cases[] = {
      {"before any key", {}, 0x00},
      {"Esc held", {0x01}, 0x01},
      {"Esc tapped between two reads", {0x01, 0x81}, 0x81},
      {"a later key hides an Esc press", {0x01, 0x39}, 0x39},
      {"a release of another key hides it too", {0x01, 0xB9}, 0xB9},
      {"an extended key leaves its code, not the prefix", {0xE0, 0x48}, 0x48},
  };
  for (const Case& c : cases) {
    Keyboard keyboard;
    for (std::uint8_t b : c.bytes) keyboard.ReceiveScanCode(b);
    EXPECT_EQ(keyboard.port_value(), c.port) << c.what;
  }
}

TEST(PlatformKeyboard, OnlyPressesOfKeysWithAKeystrokeEnterTheQueue) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::vector<platform::Keystroke> queued;
  };
  // A keystroke has the scan code in its high byte and the character in its low byte: 0x1E41 is
  // key 0x1E with 'A'. Keys without a character have 0x00 there, or 0xE0 for the extended cursor
  // key. Pause sends Ctrl's code 0x1D inside its sequence, yet queues nothing.
  const Case cases[] = {
      {"Esc", {0x01, 0x81}, {0x011B}},
      {"space", {0x39, 0xB9}, {0x3920}},
      {"modifiers and locks alone",
       {0x2A, 0xAA, 0x36, 0xB6, 0x1D, 0x9D, 0x38, 0xB8, 0x3A, 0xBA, 0x45,
        0xC5, 0x46, 0xC6, 0xE0, 0x1D, 0xE0, 0x9D, 0xE0, 0x38, 0xE0, 0xB8},
       {}},
      {"shifted letter", {0x2A, 0x1E, 0x9E, 0xAA}, {0x1E41}},
      {"ctrl letter", {0x1D, 0x2E, 0xAE, 0x9D}, {0x2E03}},
      {"function key", {0x3B, 0xBB}, {0x3B00}},
      {"cursor up, extended", {0xE0, 0x48, 0xE0, 0xC8}, {0x48E0}},
      {"keypad enter", {0xE0, 0x1C, 0xE0, 0x9C}, {0x1C0D}},
      {"pause", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
      {"a held key repeats", {0x1E, 0x1E, 0x1E, 0x9E}, {0x1E61, 0x1E61, 0x1E61}},
  };
  for (const Case& c : cases) {
    // A new keyboard for each case, so that no held modifier or queued keystroke passes from one
    // case to the next.
    Keyboard keyboard;
    for (std::uint8_t b : c.bytes) keyboard.ReceiveScanCode(b);
    EXPECT_EQ(Drain(keyboard), c.queued) << c.what;
  }
}

TEST(PlatformKeyboard, AFullQueueDropsTheNewKeystroke) {
  Keyboard keyboard;
  // Sixteen letters, q to p and a to h.
  const std::uint8_t letters[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                  0x18, 0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23};
  // Setting bit 7 turns a press into its release, 0x10 into 0x90. Releases queue nothing, so
  // sixteen letters offer sixteen keystrokes.
  for (std::uint8_t make : letters) Send(keyboard, {make, static_cast<std::uint8_t>(make | 0x80)});
  const auto queued = Drain(keyboard);
  ASSERT_EQ(queued.size(), platform::kKeystrokeQueueSize);
  EXPECT_EQ(queued.front() >> 8, 0x10);
  EXPECT_EQ(queued.back() >> 8, 0x22);  // the sixteenth, h, was dropped
}

// Delivers bytes at chosen frames, like the host's --keys.
class KeysAtFrames : public platform::FrameSink {
 public:
  explicit KeysAtFrames(std::vector<std::pair<std::uint64_t, std::uint8_t>> keys)
      : keys_(std::move(keys)) {}
  Next OnFrame(const platform::Frame& frame, platform::Keyboard& keyboard) override {
    for (const auto& [at, byte] : keys_) {
      if (at == frame.number) keyboard.ReceiveScanCode(byte);
    }
    // The stop at frame 1000 keeps a wait that no key ends from running forever.
    return frame.number < 1000 ? Next::kContinue : Next::kStop;
  }

 private:
  std::vector<std::pair<std::uint64_t, std::uint8_t>> keys_;
};

TEST(PlatformKeyboard, WaitForKeyLetsTimeRunUntilAKeystrokeArrives) {
  KeysAtFrames sink({{40, 0x2A}, {50, 0xAA}, {60, 0x39}, {61, 0xB9}});
  platform::Machine pc({}, &sink);
  EXPECT_EQ(pc.WaitForKey(), 0x3920);  // Shift alone at 40 and 50 did not end the wait
  // Frames count from 0, so frame 60 is handed over at the 61st retrace. The wait ends there,
  // before the release set for frame 61 is delivered.
  EXPECT_EQ(pc.clock().retraces_begun(), 61u);
}

TEST(PlatformKeyboard, AKeystrokeTypedEarlyIsStillWaiting) {
  KeysAtFrames sink({{3, 0x1C}, {4, 0x9C}});
  platform::Machine pc({}, &sink);
  // Carries the clock well past frames 3 and 4, so that both bytes arrive before anything asks for
  // a key.
  for (int i = 0; i < 100; ++i) pc.WaitRetraceStart();
  const std::uint64_t before = pc.clock().retraces_begun();
  EXPECT_EQ(pc.WaitForKey(), 0x1C0D);
  EXPECT_EQ(pc.clock().retraces_begun(), before);
  // Taking a keystroke from the queue leaves the port alone: it still holds the release, the last
  // byte received.
  EXPECT_EQ(pc.ReadScanCode(), 0x9C);
}

}  // namespace
