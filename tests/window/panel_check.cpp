// The whole inspector panel of a program held at a frame, with one of its blocks pictured and
// the frame's first block move picked on the strip, worked out here by a run of the program in
// this process, for the window's and the page's panel to be held against:
// - the block's picture, pixel for pixel, is the machine's own bytes of the block through the
//   frame's palette (no inspector code in that part);
// - every other pixel is the panel DrawInspectorPanel draws for that state.
//
// With --step last, the state is then the one Ctrl+F6 holds, one operation past the frame, and
// the strip's column where that operation ended, worked out from the operation, is the mark's.
//
//   inspector_panel_check --points PROGRAM TIME FRAME BLOCK
//       prints, in panel pixels, where to click: the block's tab, then the move on the strip
//   inspector_panel_check --write PROGRAM TIME FRAME BLOCK OUT.rgb
//       writes the panel as it should be, kPanelWidth x kPanelHeight, as raw RGB bytes
//   inspector_panel_check SHOT.png PROGRAM TIME FRAME BLOCK SCALE [DIFF.png]
//       checks the panel at the top right of a window's picture, scaled SCALE; DIFF.png marks
//       the pixels that differ
//   inspector_panel_check SHOT.png PROGRAM TIME FRAME BLOCK SCALE DIFF.png --step
// Exit code 0 when the panel reads back right, 1 when it does not, 2 on bad arguments or files.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bannershow/bannershow.h"
#include "blocksmoke/block_smoke.h"
#include "cheerfire/cheerfire.h"
#include "host/inspector/inspector.h"
#include "host/inspector/inspector_panel.h"
#include "host/inspector/operation_steps.h"
#include "host/inspector/phases.h"
#include "host/outputs/png_writer.h"
#include "host/run/option_values.h"
#include "platform/machine.h"
#include "tests/support/screenshot_files.h"

namespace {

struct HeldState {
  host::Inspector inspector;
  std::vector<std::uint8_t> block;  // the block's bytes at the frame, from the machine
  platform::Palette palette{};
  host::PanelRect tab;
  int run_x = 0, run_y = 0;  // the middle of the frame's first block move on the strip
  std::uint64_t operations = 0;  // ended by the frame's handover
  std::optional<platform::Operation> step;  // the operation a step went on to
};

// The part of the show, and whether it begins with the frame, as the front-ends tell it.
void ShowPhase(const host::PhaseTracker& phases, const platform::Frame& frame,
               host::Inspector& inspector) {
  inspector.set_phase(phases.phase(), phases.PartBeganAt(frame.number));
}

// Hands every frame to the inspector and the phases, as a window open from the start does,
// and stops at `frame`.
class Sink final : public platform::FrameSink {
 public:
  Sink(std::string_view program, std::uint64_t frame, HeldState& state)
      : phases_(program), frame_(frame), state_(state) {}
  Next OnFrame(const platform::Frame& frame, platform::Keyboard&) override {
    phases_.Take(frame);
    state_.inspector.TakeFrame(frame);
    if (frame.number < frame_) return Next::kContinue;
    ShowPhase(phases_, frame, state_.inspector);
    state_.inspector.ShowFrame(frame);
    state_.palette = frame.palette;
    state_.operations = frame.operations;
    if (block_ < frame.blocks.size()) {
      state_.block.assign(frame.blocks[block_].bytes.begin(), frame.blocks[block_].bytes.end());
    }
    return Next::kStop;
  }
  std::size_t block_ = 0;

 private:
  host::PhaseTracker phases_;
  std::uint64_t frame_;
  HeldState& state_;
};

using Entry = void (*)(platform::Machine&);

Entry EntryOf(const std::string& program) {
  return program == "cheerfire"    ? &cheerfire::Run
         : program == "blocksmoke" ? &blocksmoke::Run
         : program == "bannershow" ? &bannershow::Run
                                   : nullptr;
}

platform::MachineConfig ConfigAt(const platform::TimeOfDay& time_of_day, std::string& out) {
  platform::MachineConfig config;
  config.time_of_day_at_start = time_of_day;
  config.watch_blocks = true;  // as a live screen has the machine
  config.standard_output = &out;
  config.standard_error = &out;
  return config;
}

// Ctrl+F6 from the held frame: a fresh run of the same inputs, every frame handed to the
// inspector as the window's does, stopped after the next operation and shown as it stands.
class StepSink final : public platform::FrameSink {
 public:
  StepSink(std::string_view program, HeldState& state) : phases_(program), state_(state) {}
  Next OnFrame(const platform::Frame& frame, platform::Keyboard&) override {
    phases_.Take(frame);
    state_.inspector.TakeFrame(frame);
    return Next::kContinue;
  }
  void Stopped(platform::Machine& machine) {
    const platform::Frame frame = machine.CurrentFrame();
    phases_.Take(frame);
    state_.inspector.TakeFrame(frame);
    ShowPhase(phases_, frame, state_.inspector);
    state_.inspector.ShowFrame(frame);
    state_.palette = frame.palette;
  }

 private:
  host::PhaseTracker phases_;
  HeldState& state_;
};

bool Step(const std::string& program, const char* time, HeldState& state) {
  const Entry entry = EntryOf(program);
  const auto time_of_day = host::ParseTimeOfDay(time);
  if (entry == nullptr || !time_of_day) return false;
  std::string out;
  StepSink sink(program, state);
  platform::Machine machine(ConfigAt(*time_of_day, out), &sink);
  host::StepWatch watch(host::StepGoal{host::StepGoal::Kind::kNextOperation}, state.operations);
  watch.Arm(machine);
  try {
    entry(machine);
  } catch (const platform::OperationStop&) {
    sink.Stopped(machine);
    state.step = watch.stopped_at();
    return state.step.has_value();
  } catch (const platform::HostStop&) {
  } catch (const platform::ProgramExit&) {
  }
  return false;
}

bool Hold(const std::string& program, const char* time, std::uint64_t frame, std::size_t block,
          HeldState& state) {
  const Entry entry = EntryOf(program);
  const auto time_of_day = host::ParseTimeOfDay(time);
  if (entry == nullptr || !time_of_day) return false;
  std::string out;
  const platform::MachineConfig config = ConfigAt(*time_of_day, out);
  Sink sink(program, frame, state);
  sink.block_ = block;
  platform::Machine machine(config, &sink);
  try {
    entry(machine);
  } catch (const platform::HostStop&) {
  } catch (const platform::ProgramExit&) {
    return false;
  }
  if (!state.inspector.has_frame() || state.inspector.frame_number() != frame) return false;
  // The clicks a person makes: the tab, then the move on the strip; the pointer stays there.
  state.tab = host::BlockTabRect(block);
  const int tab_x = state.tab.x + state.tab.width / 2;
  const int tab_y = state.tab.y + state.tab.height / 2;
  state.inspector.PointAtPanel(tab_x, tab_y);
  state.inspector.ClickPanel(tab_x, tab_y);
  state.inspector.PointAtPanel(tab_x, tab_y);
  const auto& events = state.inspector.events();
  if (!events) return false;
  const host::PanelRect strip = host::StripRect();
  const host::TickSpan span = state.inspector.strip_span();
  for (const platform::EventRun& run : events->run_list()) {
    if (run.kind != platform::EventKind::kBlockMove) continue;
    const platform::Tick middle = run.begin + (run.end - run.begin) / 2;
    state.run_x = strip.x + static_cast<int>(middle * static_cast<platform::Tick>(strip.width) /
                                             std::max<platform::Tick>(span.end, 1));
    state.run_y = strip.y + 2 + static_cast<int>(run.kind) * 3;
    break;
  }
  if (state.run_x == 0) return false;
  state.inspector.PointAtPanel(state.run_x, state.run_y);
  state.inspector.ClickPanel(state.run_x, state.run_y);
  state.inspector.PointAtPanel(state.run_x, state.run_y);
  return state.inspector.picked_run().has_value();
}

std::uint32_t Rgb(const platform::DacEntry& entry) {
  return std::uint32_t{platform::WidenDacComponent(entry.red)} << 16 |
         std::uint32_t{platform::WidenDacComponent(entry.green)} << 8 |
         platform::WidenDacComponent(entry.blue);
}

// The panel as it should be, 0xRRGGBB: drawn, and the block's picture from its bytes.
std::vector<std::uint32_t> Expected(const HeldState& state, std::vector<bool>& from_bytes) {
  std::vector<std::uint32_t> panel(std::size_t{host::kPanelWidth} * host::kPanelHeight);
  host::DrawInspectorPanel(state.inspector, panel.data(), host::kPanelWidth,
                           host::PixelOrder::kArgbWords);
  for (std::uint32_t& pixel : panel) pixel &= 0xFFFFFFu;
  from_bytes.assign(panel.size(), false);
  const host::PanelRect picture = host::BlockPictureRect();
  for (std::size_t i = 0; i < std::min<std::size_t>(state.block.size(), 64'000); ++i) {
    const auto at = static_cast<std::size_t>(picture.y + static_cast<int>(i / 320)) *
                        host::kPanelWidth +
                    static_cast<std::size_t>(picture.x + static_cast<int>(i % 320));
    from_bytes[at] = true;
    panel[at] = Rgb(state.palette[state.block[i]]);
  }
  return panel;
}

int Usage(const char* self) {
  std::fprintf(stderr,
               "usage: %s --points PROGRAM TIME FRAME BLOCK\n"
               "       %s --write PROGRAM TIME FRAME BLOCK OUT.rgb\n"
               "       %s SHOT.png PROGRAM TIME FRAME BLOCK SCALE [DIFF.png]\n",
               self, self, self);
  return 2;
}

std::uint64_t Number(const char* text) {
  return std::strtoull(text, nullptr, 10);
}

}  // namespace

int main(int argc, char** argv) {
  const bool step = std::strcmp(argv[argc - 1], "--step") == 0;
  if (step) --argc;
  if (argc < 6) return Usage(argv[0]);
  const bool points = std::strcmp(argv[1], "--points") == 0;
  const bool write = std::strcmp(argv[1], "--write") == 0;
  if ((points && argc != 6) || (write && argc != 7) || (!points && !write && argc < 7)) {
    return Usage(argv[0]);
  }
  HeldState state;
  if (!Hold(argv[2], argv[3], Number(argv[4]), static_cast<std::size_t>(Number(argv[5])), state)) {
    std::fprintf(stderr, "%s: cannot hold %s at frame %s with block %s pictured\n", argv[0],
                 argv[2], argv[4], argv[5]);
    return 2;
  }
  if (step && !Step(argv[2], argv[3], state)) {
    std::fprintf(stderr, "%s: no step from frame %s\n", argv[0], argv[4]);
    return 2;
  }
  if (points) {
    std::printf("%d %d %d %d\n", state.tab.x + state.tab.width / 2,
                state.tab.y + state.tab.height / 2, state.run_x, state.run_y);
    return 0;
  }
  std::vector<bool> from_bytes;
  const std::vector<std::uint32_t> want = Expected(state, from_bytes);
  if (write) {
    std::vector<std::uint8_t> rgb;
    for (const std::uint32_t pixel : want) {
      rgb.insert(rgb.end(), {static_cast<std::uint8_t>(pixel >> 16),
                             static_cast<std::uint8_t>(pixel >> 8), static_cast<std::uint8_t>(pixel)});
    }
    std::FILE* out = std::fopen(argv[6], "wb");
    const bool written = out != nullptr && std::fwrite(rgb.data(), 1, rgb.size(), out) == rgb.size();
    if (out == nullptr || std::fclose(out) != 0 || !written) {
      std::fprintf(stderr, "cannot write %s\n", argv[6]);
      return 2;
    }
    return 0;
  }

  testing_support::Shot shot;
  if (!testing_support::ReadPng(argv[1], shot)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  const int scale = static_cast<int>(Number(argv[6]));
  const int left = shot.width - host::kPanelWidth * scale;
  if (scale < 1 || left < 0 || shot.height < host::kPanelHeight * scale) {
    std::fprintf(stderr, "%s: no panel at %dx at its right\n", argv[1], scale);
    return 2;
  }
  int differing = 0, block_differing = 0;
  std::vector<std::uint8_t> diff(std::size_t{host::kPanelWidth} * host::kPanelHeight * 3, 0);
  for (int y = 0; y < host::kPanelHeight; ++y) {
    for (int x = 0; x < host::kPanelWidth; ++x) {
      const auto at = static_cast<std::size_t>(y) * host::kPanelWidth + static_cast<std::size_t>(x);
      const std::uint32_t got = shot.At(left + x * scale, y * scale);
      if (got == want[at]) {
        diff[at * 3] = diff[at * 3 + 1] = diff[at * 3 + 2] = static_cast<std::uint8_t>(
            (want[at] >> 16 & 0xFF) / 4);
        continue;
      }
      diff[at * 3] = 255;
      if (from_bytes[at]) ++block_differing;
      if (differing++ < 5) {
        std::fprintf(stderr, "%s: panel pixel (%d, %d) is %06X, should be %06X%s\n", argv[1], x, y,
                     static_cast<unsigned>(got), static_cast<unsigned>(want[at]),
                     from_bytes[at] ? " (the block's byte through the palette)" : "");
      }
    }
  }
  if (argc > 7) host::WritePng(argv[7], diff, host::kPanelWidth, host::kPanelHeight);
  if (step) {
    // The mark where the step stands: its operation's end, in a frame's time across the strip.
    const host::PanelRect strip = host::StripRect();
    const platform::Tick since = state.step->end % platform::kTicksPerFrame;
    const int x = strip.x + static_cast<int>(since * static_cast<platform::Tick>(strip.width) /
                                             platform::kTicksPerFrame);
    for (int y = strip.y; y < strip.y + strip.height; ++y) {
      if (shot.At(left + x * scale, y * scale) == 0xFFFFFFu) continue;
      std::fprintf(stderr, "%s: no mark at (%d, %d), where operation %llu ended\n", argv[1], x, y,
                   static_cast<unsigned long long>(state.step->number));
      return 1;
    }
  }
  if (differing != 0) {
    std::fprintf(stderr, "%s: %d panel pixels differ, %d of them in the block's picture\n",
                 argv[1], differing, block_differing);
    return 1;
  }
  std::printf("%s: the panel of %s at frame %s, block %s pictured and a move picked, read back\n",
              argv[1], argv[2], argv[4], argv[5]);
  return 0;
}
