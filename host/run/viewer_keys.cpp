/*
 * Keeps the viewer's key combinations in one table and answers from it both what a key press means
 * and how the keys are described to the user. Because the look-up and the help text walk the same
 * entries, a new combination added to the table appears in both. The spelling of a combination is
 * worked out from the entry's modifier and key name rather than stored.
 */
#include "host/run/viewer_keys.h"

#include <algorithm>
#include <array>

namespace host {

namespace {

// The order is that of the help text, and it also settles which entry wins when both modifiers are
// held. F5 and F6 each stand here twice, once with Ctrl and once with Alt, so an entry is
// identified by modifier and key together.
constexpr std::array kViewerKeys = {
    // Ctrl+F1, not F1 alone: every plain key is the program's (bannershow ends on any).
    ViewerKey{ViewerAction::kKeysHelp, ViewerModifier::kCtrl, "f1",
              "these keys over the picture, on or off (the window only)"},
    ViewerKey{ViewerAction::kStepBack, ViewerModifier::kCtrl, "f7",
              "while paused, one frame back, by a fresh run as for Ctrl+Left"},
    ViewerKey{ViewerAction::kStepOperation, ViewerModifier::kCtrl, "f6",
              "while paused, one operation of the machine on (a wait, a move, a DAC write, a key "
              "read), by a fresh run"},
    ViewerKey{ViewerAction::kRunUntil, ViewerModifier::kCtrl, "f5",
              "while paused, on to the next operation of the kind Alt+F5 chose"},
    ViewerKey{ViewerAction::kChooseUntil, ViewerModifier::kAlt, "f5",
              "the kind Ctrl+F5 runs to: DAC write, move into video memory, move into the "
              "inspector's block, pinned byte change, key read, retrace wait"},
    ViewerKey{ViewerAction::kExplainPinned, ViewerModifier::kAlt, "f6",
              "where the inspector's pinned byte got its value: the operation that wrote it, "
              "its source or its reads, and a filter's inputs, by fresh runs (a click on the panel's "
              "pinned byte too)"},
    ViewerKey{ViewerAction::kInspector, ViewerModifier::kCtrl, "f8", "inspector on or off"},
    ViewerKey{ViewerAction::kPauseResume, ViewerModifier::kCtrl, "f9", "pause or resume"},
    ViewerKey{ViewerAction::kStepFrame, ViewerModifier::kCtrl, "f10",
              "while paused, run one frame"},
    ViewerKey{ViewerAction::kFastForward, ViewerModifier::kCtrl, "f11",
              "fast-forward while held (no waiting for deadlines)"},
    ViewerKey{ViewerAction::kScreenshot, ViewerModifier::kCtrl, "f12",
              "screenshot: 320 x 200 PNG and a 4:3 one (1600 x 1200) in --screenshots DIR"},
    ViewerKey{ViewerAction::kSeekForward, ViewerModifier::kCtrl, "right", "5 s forward"},
    ViewerKey{ViewerAction::kSeekBack, ViewerModifier::kCtrl, "left",
              "5 s back: the run again from the start, with the keys typed before then (not "
              "while --dump, --png or --video take the frames)"},
    // Ctrl+Up and Ctrl+Down, as an editor's keys to the previous and the next paragraph: no
    // browser keeps them from a page (Ctrl+PageUp, Ctrl+PageDown and Alt+Left are its own).
    ViewerKey{ViewerAction::kNextPart, ViewerModifier::kCtrl, "down",
              "on to where the next part of the show begins (a step, a message, a scene), "
              "found by running on, an hour at most"},
    ViewerKey{ViewerAction::kPreviousPart, ViewerModifier::kCtrl, "up",
              "back to where this part of the show began, or at its first frame the one before, "
              "by a fresh run"},
    ViewerKey{ViewerAction::kRestart, ViewerModifier::kCtrl, "home", "back to the start"},
    ViewerKey{ViewerAction::kRunToEnd, ViewerModifier::kCtrl, "end",
              "run on to where the program ends or its picture stands still for 3 s (at most "
              "10 minutes on); again to stop"},
    ViewerKey{ViewerAction::kFullscreen, ViewerModifier::kAlt, "enter", "fullscreen on or off"},
};

}  // namespace

std::span<const ViewerKey> AllViewerKeys() {
  return kViewerKeys;
}

ViewerAction ViewerActionFor(std::string_view pc_key_name, bool ctrl_down, bool alt_down) {
  for (const ViewerKey& key : kViewerKeys) {
    // Only the entry's own modifier is looked at. With Ctrl and Alt both down, F5 gives kRunUntil,
    // since the Ctrl entry comes before the Alt one.
    const bool modifier_down = key.modifier == ViewerModifier::kCtrl ? ctrl_down : alt_down;
    if (modifier_down && key.key == pc_key_name) return key.action;
  }
  // Reached for a plain key as well as for an unlisted combination, so the caller can tell by
  // kNone that the press is not the viewer's.
  return ViewerAction::kNone;
}

std::string ViewerKeyCombination(const ViewerKey& key) {
  std::string combination = key.modifier == ViewerModifier::kCtrl ? "Ctrl+" : "Alt+";
  std::string name(key.key);
  // Names that are words get one capital, "right" becoming "Right"; the others are raised whole,
  // "f10" becoming "F10". A new entry whose key is a word must be added to this list, or it would
  // be shown all in capitals.
  if (name == "enter" || name == "right" || name == "left" || name == "up" || name == "down" ||
      name == "home" || name == "end") {
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
  } else {
    // Digits pass through unchanged, as only a to z are shifted.
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return combination + name;
}

std::string ViewerKeyHelp() {
  std::string text;
  for (const ViewerKey& key : kViewerKeys) {
    std::string combination = ViewerKeyCombination(key);
    // Pads to ten characters, the length of "Ctrl+Right", so that the descriptions line up:
    // "Ctrl+F9" gets three spaces. Taking the larger of the two sizes means a longer combination
    // would push its description right instead of being cut off.
    combination.resize(std::max<std::size_t>(combination.size(), 10), ' ');
    text += "  " + combination + "  " + std::string(key.what) + "\n";
  }
  return text;
}

}  // namespace host
