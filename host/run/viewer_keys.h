// The viewer's own keys: they steer the window and never reach the machine. Each is a key the
// programs never need (they look only for Esc and for any keystroke at all) held with a
// modifier, so the plain key still goes to the machine.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace host {

enum class ViewerAction {
  kNone,
  kKeysHelp,
  kPauseResume,
  kStepFrame,
  kStepBack,
  kStepOperation,
  kRunUntil,
  kChooseUntil,
  kExplainPinned,
  kInspector,
  kFastForward,
  kScreenshot,
  kFullscreen,
  kSeekForward,
  kSeekBack,
  kRestart,
  kRunToEnd,
  kNextPart,
  kPreviousPart,
};

enum class ViewerModifier { kCtrl, kAlt };

struct ViewerKey {
  ViewerAction action;
  ViewerModifier modifier;
  std::string_view key;   // a name from pc_keys.h
  std::string_view what;  // for --help
};

std::span<const ViewerKey> AllViewerKeys();

// The action of `pc_key_name` pressed while the given modifiers are down; other modifiers held
// as well do not matter.
ViewerAction ViewerActionFor(std::string_view pc_key_name, bool ctrl_down, bool alt_down);

// "Ctrl+F9", "Alt+Enter".
std::string ViewerKeyCombination(const ViewerKey& key);

// One line per key, for the README.
std::string ViewerKeyHelp();

}  // namespace host
