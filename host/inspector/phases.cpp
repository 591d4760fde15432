#include "host/inspector/phases.h"

#include <array>

namespace host {

namespace {

constexpr std::uint64_t kSmokeSteps = 200;  // a cycle of the position
constexpr std::uint64_t kFireMessages = 16;
constexpr std::uint64_t kFadePasses = 64;  // each of the two fades

// The kinds of operation a frame of bannershow holds, as bits.
enum : unsigned {
  kReads = 1,     // video memory read (a move within it, a burn's or a stretch's read)
  kWrites = 2,    // video memory stored by the CPU
  kMoves = 4,     // block moves into video memory
  kDac = 8,       // colour registers written
  kWaitsBegun = 16,
};

unsigned KindsOf(const platform::FrameCounts& c) {
  return (c.video_bytes_read > 0 ? kReads : 0u) | (c.video_bytes_written > 0 ? kWrites : 0u) |
         (c.block_bytes_moved > 0 ? kMoves : 0u) | (c.dac_writes > 0 ? kDac : 0u) |
         (c.waits > 0 ? kWaitsBegun : 0u);
}

// bannershow's script, part by part, each with the kinds of operation its frames hold (all of
// `with`, none of `without`). A frame that fits the part in progress stays in it; one that does
// not moves the run on to the next part it fits, so a part is found only after the ones before.
struct ScriptPart {
  const char* name;
  unsigned with;
  unsigned without;
};
constexpr std::array<ScriptPart, 9> kScript = {{
    {"the banner scrolls in", kReads | kMoves | kWrites, kDac},
    {"the banner rises", kReads | kMoves, kWrites | kDac},
    {"typing the titles and credits", kWrites | kWaitsBegun, kReads | kMoves | kDac},
    {"the burns: credits, then titles", kReads | kWrites | kWaitsBegun, kMoves | kDac},
    {"typing two more lines", kWrites | kWaitsBegun, kReads | kMoves | kDac},
    {"the colour morph", kDac, kMoves},
    {"the squeeze, 37 stretches", kReads | kWrites, kMoves | kDac | kWaitsBegun},
    {"the greetings fade in and out", kWrites | kWaitsBegun, kReads | kMoves | kDac},
    {"the closing line, waiting for a key", 0, kReads | kWrites | kMoves | kDac},
}};

bool Fits(const ScriptPart& part, unsigned kinds) {
  return (kinds & part.with) == part.with && (kinds & part.without) == 0;
}

}  // namespace

PhaseTracker::PhaseTracker(std::string_view program)
    : program_(program == "blocksmoke"   ? Program::kBlocksmoke
               : program == "cheerfire"  ? Program::kCheerfire
               : program == "bannershow" ? Program::kBannershow
                                         : Program::kNone) {}

void PhaseTracker::Reset() {
  started_ = false;
  phase_.clear();
  marks_.clear();
  steps_ = 0;
  fade_passes_ = 0;
  fade_ = 0;
  script_part_ = 0;
}

void PhaseTracker::Take(const platform::Frame& frame) {
  if (program_ == Program::kNone || frame.events == nullptr) return;
  if (started_ && frame.number <= last_frame_) {
    if (frame.number == last_frame_) return;
    Reset();
  }
  started_ = true;
  last_frame_ = frame.number;
  std::string phase;
  if (frame.mode == platform::VideoMode::kText80x25 && frame.number > 0) {
    phase = "back in text mode";
  } else {
    switch (program_) {
      case Program::kBlocksmoke: phase = BlocksmokePhase(frame); break;
      case Program::kCheerfire: phase = CheerfirePhase(frame); break;
      case Program::kBannershow: phase = BannershowPhase(frame); break;
      case Program::kNone: break;
    }
  }
  // A new mark where the part changes, and for every new step or message: the phase's first
  // words name the part ("step 3 of 200", "message 2 of 16"); what follows a comma is a stage.
  const auto part = [](const std::string& words) { return words.substr(0, words.find(',')); };
  if (marks_.empty() || part(marks_.back().name) != part(phase)) {
    marks_.push_back({frame.number, phase});
  }
  phase_ = std::move(phase);
}

std::string PhaseTracker::BlocksmokePhase(const platform::Frame& frame) {
  // Each step begins with the loop's one read of the keyboard port; before the first, the
  // still start frame (drawn in frame 0) is held for 144 retraces.
  if (frame.events->counts.keyboard_reads > 0) ++steps_;
  if (steps_ == 0) return "the start frame, held still";
  const std::uint64_t step = (steps_ - 1) % kSmokeSteps + 1;
  const std::uint64_t cycle = (steps_ - 1) / kSmokeSteps + 1;
  std::string words = "step " + std::to_string(step) + " of 200";
  if (cycle > 1) words += " (cycle " + std::to_string(cycle) + ")";
  return words;
}

std::string PhaseTracker::CheerfirePhase(const platform::Frame& frame) {
  const platform::FrameCounts& c = frame.events->counts;
  // The fades read (to white) or only write (to black) all 256 colour registers a pass and
  // copy no canvas; the fire copies its display canvas to the screen once a frame.
  if (c.block_bytes_moved == 0 && c.dac_writes > 0 && (fade_ > 0 || steps_ > 0)) {
    const int fade = c.dac_reads > 0 ? 1 : 2;
    if (fade != fade_) fade_passes_ = 0;
    fade_ = fade;
    ++fade_passes_;
    return std::string(fade == 1 ? "fade to white" : "fade to black") + ", pass " +
           std::to_string(fade_passes_) + " of " + std::to_string(kFadePasses);
  }
  if (fade_ > 0) return fade_ == 1 ? "fade to white" : "fade to black";
  if (c.block_bytes_moved > 0) ++steps_;
  if (steps_ == 0) return "start-up: the palette and the two canvases";
  // The picture copied in this frame was composed with the frame counter at `steps_`: its
  // upper four bits the message, its lower four the stage. Stages 0-8 overlay the message
  // crisp; the frame that leaves it off (stage 9) has stamped it into the fire.
  const auto counter = static_cast<std::uint8_t>(steps_);
  const unsigned message = (counter >> 4) % kFireMessages;
  const unsigned stage = counter & 0x0Fu;
  std::string words = "message " + std::to_string(message + 1) + " of 16, ";
  if (stage < 9) return words + "crisp";
  if (stage == 9) return words + "stamped into the fire";
  return words + "burning away";
}

std::string PhaseTracker::BannershowPhase(const platform::Frame& frame) {
  // Frame 0 holds the set-up (mode, the blue ramp, the banner drawn off screen) and the
  // scroll's first moves.
  if (frame.number == 0) return "setting up, the banner scrolls in";
  const unsigned kinds = KindsOf(frame.events->counts);
  if (!Fits(kScript[script_part_], kinds)) {
    for (std::size_t next = script_part_ + 1; next < kScript.size(); ++next) {
      if (Fits(kScript[next], kinds)) {
        script_part_ = next;
        break;
      }
    }
  }
  return kScript[script_part_].name;
}

std::optional<std::uint64_t> PreviousPartStart(const std::vector<PhaseMark>& marks,
                                               std::uint64_t frame) {
  std::optional<std::uint64_t> start;
  for (const PhaseMark& mark : marks) {
    if (mark.first_frame >= frame) break;
    start = mark.first_frame;
  }
  return start;
}

}  // namespace host
