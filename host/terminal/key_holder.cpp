#include "host/terminal/key_holder.h"

#include <algorithm>

#include "host/run/pc_keys.h"

namespace host {

namespace {

void Append(std::string_view name, KeyTransition transition, std::vector<PcKeyEvent>& out) {
  const std::optional<PcKey> key = FindPcKey(name);
  if (key) out.push_back({*key, transition});
}

}  // namespace

void KeyHolder::Event(const TerminalKeyEvent& event, std::uint64_t frame,
                      std::vector<PcKeyEvent>& out) {
  if (releases_reported_) {
    Append(event.key, event.transition, out);
    return;
  }
  // Typed again while still down: the terminal's own repeat, or a quick second press.
  const auto held =
      std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.key == event.key; });
  if (held != held_.end()) {
    Append(event.key, KeyTransition::kRepeat, out);
    held->release_after = frame + kHoldFrames;
    return;
  }
  Held added{event.key, {}, frame + kHoldFrames};
  const std::pair<bool, std::string_view> modifiers[] = {
      {event.ctrl, "lctrl"}, {event.alt, "lalt"}, {event.shift, "lshift"}};
  for (const auto& modifier : modifiers) {
    if (!modifier.first) continue;
    // A plain name, not a structured binding: lambdas capture those only from C++20 compilers
    // newer than clang 14.
    const std::string_view name = modifier.second;
    // A modifier held with another key is down already.
    const bool already = std::any_of(held_.begin(), held_.end(), [&](const Held& h) {
      return std::find(h.modifiers.begin(), h.modifiers.end(), name) != h.modifiers.end();
    });
    if (!already) Append(name, KeyTransition::kPress, out);
    added.modifiers.push_back(name);
  }
  Append(event.key, KeyTransition::kPress, out);
  held_.push_back(added);
}

void KeyHolder::Tick(std::uint64_t frame, std::vector<PcKeyEvent>& out) {
  for (std::size_t i = 0; i < held_.size();) {
    if (held_[i].release_after > frame) {
      ++i;
      continue;
    }
    const Held done = held_[i];
    held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
    Release(done, out);
  }
}

void KeyHolder::Release(const Held& held, std::vector<PcKeyEvent>& out) {
  Append(held.key, KeyTransition::kRelease, out);
  for (auto it = held.modifiers.rbegin(); it != held.modifiers.rend(); ++it) {
    // Up only when no other key still down holds it too.
    const bool still = std::any_of(held_.begin(), held_.end(), [&](const Held& h) {
      return std::find(h.modifiers.begin(), h.modifiers.end(), *it) != h.modifiers.end();
    });
    if (!still) Append(*it, KeyTransition::kRelease, out);
  }
}

}  // namespace host
