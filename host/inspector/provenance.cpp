#include "host/inspector/provenance.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>

#include "host/player/key_input.h"

namespace host {

namespace {

using platform::Operation;
using platform::OperationKind;
using platform::OperationTarget;

constexpr std::uint32_t kRow = 320;
// A chain of moves is followed this far (five fresh runs): the panel has room for as many.
constexpr int kMaxLinks = 5;

std::string Format(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// Hands the keys in at their frames, as the run session did, and ends a run that goes past
// the frames the run shown had.
class KeySink final : public platform::FrameSink {
 public:
  explicit KeySink(const RunInputs& inputs) : inputs_(inputs) {}
  Next OnFrame(const platform::Frame& frame, platform::Keyboard& keyboard) override {
    if (frame.number > inputs_.frames) return Next::kStop;
    KeyInput input(keyboard, frame.number, record_);
    while (next_ < inputs_.keys.size() && inputs_.keys[next_].frame() <= frame.number) {
      input.Send(inputs_.keys[next_++]);
    }
    return Next::kContinue;
  }

 private:
  const RunInputs& inputs_;
  KeyRecord record_;
  std::size_t next_ = 0;
};

// A fresh machine runs the program with `watch` on every operation, until the watch stops it.
void Rerun(const RunInputs& inputs, platform::OperationWatch& watch) {
  std::string out, err;
  platform::MachineConfig config = inputs.config;
  config.standard_output = &out;
  config.standard_error = &err;
  // The watch needs neither the blocks' counts nor the writers of video memory.
  config.watch_blocks = false;
  KeySink sink(inputs);
  platform::Machine machine(config, &sink);
  machine.set_operation_watch(&watch, 1);
  try {
    inputs.entry(machine);
  } catch (const platform::ProgramExit&) {
  } catch (const platform::HostStop&) {  // OperationStop among them
  }
}

// The block of main memory `byte` lies in, and its offset there.
std::optional<ByteRef> InBlock(const std::uint8_t* byte, const platform::Machine& machine) {
  const auto spot = platform::FindBlockHolding(machine.blocks(), byte);
  if (!spot) return std::nullopt;
  return ByteRef{static_cast<int>(spot->index), spot->offset};
}

std::optional<std::uint8_t> ByteAt(const platform::Machine& machine, ByteRef byte) {
  if (byte.buffer < 0) return machine.video().memory()[byte.offset & 0xFFFFu];
  const auto blocks = machine.blocks();
  const auto index = static_cast<std::size_t>(byte.buffer);
  if (index >= blocks.size() || !blocks[index].live || byte.offset >= blocks[index].bytes.size()) {
    return std::nullopt;
  }
  return blocks[index].bytes[byte.offset];
}

// Byte k of a move, where `byte` lies k bytes past `first` within the move's `count`.
std::optional<std::uint32_t> IndexInMove(ByteRef byte, const Operation& op,
                                         const platform::Machine& machine, bool destination) {
  if (destination) {
    if (byte.buffer < 0) {
      if (op.target != OperationTarget::kVideoMemory) return std::nullopt;
      const auto k = static_cast<std::uint16_t>(byte.offset - op.video_offset);
      return k < op.count ? std::optional<std::uint32_t>(k) : std::nullopt;
    }
    if (op.target != OperationTarget::kMainMemory) return std::nullopt;
    const auto into = InBlock(op.main_memory, machine);
    if (!into || into->buffer != byte.buffer || byte.offset < into->offset) return std::nullopt;
    const std::uint32_t k = byte.offset - into->offset;
    return k < op.count ? std::optional<std::uint32_t>(k) : std::nullopt;
  }
  if (byte.buffer < 0) {
    if (op.source_memory != nullptr || op.target != OperationTarget::kVideoMemory) {
      return std::nullopt;
    }
    const auto k = static_cast<std::uint16_t>(byte.offset - op.source_offset);
    return k < op.count ? std::optional<std::uint32_t>(k) : std::nullopt;
  }
  if (op.source_memory == nullptr) return std::nullopt;
  const auto from = InBlock(op.source_memory, machine);
  if (!from || from->buffer != byte.buffer || byte.offset < from->offset) return std::nullopt;
  const std::uint32_t k = byte.offset - from->offset;
  return k < op.count ? std::optional<std::uint32_t>(k) : std::nullopt;
}

// Follows one byte through every operation up to `until`: its value after each, the last store
// or move that wrote it, the reads before a store, the last move that read it.
class WriteWatch final : public platform::OperationWatch {
 public:
  // `handover`: the state asked about is a frame's, handed over during operation `until` + 1,
  // with the program's stores before that operation made and the operation itself not ended.
  WriteWatch(ByteRef byte, std::uint64_t until, bool handover, std::optional<std::uint8_t> shown)
      : byte_(byte), until_(until), handover_(handover), shown_(shown) {
    link_.at = byte;
  }

  bool Stop(const Operation& op, const platform::Machine& machine) override {
    const std::optional<std::uint8_t> value = ByteAt(machine, byte_);
    if (!seen_) {
      seen_ = true;
      last_value_ = value;
    } else if (value != last_value_) {
      appeared_ = !last_value_.has_value();
      last_value_ = value;
      change_ = op;
      change_frame_ = machine.clock().retraces_begun();
    }
    if (op.kind == OperationKind::kRetraceWait) {
      if (first_wait_ == 0 || previous_kind_ == OperationKind::kKeyRead) {
        link_.last_wait_after_key_test = op.number;
      }
      if (first_wait_ == 0) first_wait_ = op.number;
    }
    previous_kind_ = op.kind;
    switch (op.kind) {
      case OperationKind::kVideoRead:
        ++reads_in_all_;
        reads_.emplace_back(op.video_offset, machine.video().memory()[op.video_offset]);
        if (reads_.size() > 2 * kMaxReadsKept) {
          reads_.erase(reads_.begin(), reads_.end() - static_cast<std::ptrdiff_t>(kMaxReadsKept));
        }
        break;
      case OperationKind::kVideoWrite:
        if (byte_.buffer < 0 && op.video_offset == (byte_.offset & 0xFFFFu)) {
          Wrote(op, machine, WriteLink::Writer::kCpuStore);
          link_.reads.assign(reads_.end() - static_cast<std::ptrdiff_t>(
                                                std::min(reads_.size(), kMaxReadsKept)),
                             reads_.end());
          link_.reads_in_all = reads_in_all_;
        }
        reads_.clear();
        reads_in_all_ = 0;
        break;
      case OperationKind::kBlockMove:
        if (op.target == OperationTarget::kVideoMemory) {
          reads_.clear();
          reads_in_all_ = 0;
        }
        if (IndexInMove(byte_, op, machine, false)) link_.last_moved_out = op.number;
        if (const auto k = IndexInMove(byte_, op, machine, true)) {
          Wrote(op, machine, WriteLink::Writer::kBlockMove);
          if (op.source_memory != nullptr) {
            if (const auto from = InBlock(op.source_memory, machine)) {
              link_.source = ByteRef{from->buffer, from->offset + *k};
            }
          } else {
            link_.source = ByteRef{-1, static_cast<std::uint16_t>(op.source_offset + *k)};
          }
        }
        break;
      default:
        break;
    }
    if (op.number < until_) return false;
    if (!handover_ || op.number > until_) return true;
    at_until_ = Link();
    return false;
  }

  WriteLink Link() const {
    if (!handover_ || !at_until_) return LinkNow();
    // The operation in progress at the handover: what it wrote came after the frame's state
    // unless the value it left is the one shown; else what the stores before it left, else
    // what stood after the operation before.
    WriteLink now = LinkNow();
    if (!shown_ || now.value == *shown_) return now;
    if (at_until_->value == *shown_) return *at_until_;
    WriteLink stores = *at_until_;
    stores.value = *shown_;
    stores.writer = byte_.buffer < 0 ? WriteLink::Writer::kModeSet
                                     : WriteLink::Writer::kProgramStores;
    stores.operation = now.operation;
    stores.operation.number = until_ + 1;
    stores.source.reset();
    stores.reads.clear();
    return stores;
  }

 private:
  WriteLink LinkNow() const {
    WriteLink link = link_;
    link.value = last_value_.value_or(0);
    const std::uint64_t wrote = written_ ? link.operation.number : 0;
    if (written_ && wrote >= change_.number) return link;
    link.source.reset();
    link.reads.clear();
    link.reads_in_all = 0;
    link.operation = change_;
    link.frame = change_frame_;
    if (change_.number == 0 || appeared_) {
      link.writer = byte_.buffer < 0 ? WriteLink::Writer::kModeSet : WriteLink::Writer::kUnknown;
    } else {
      link.writer = byte_.buffer < 0 ? WriteLink::Writer::kModeSet
                                     : WriteLink::Writer::kProgramStores;
    }
    return link;
  }

  void Wrote(const Operation& op, const platform::Machine& machine, WriteLink::Writer writer) {
    written_ = true;
    link_.writer = writer;
    link_.operation = op;
    link_.frame = machine.clock().retraces_begun();
    link_.source.reset();
    link_.reads.clear();
    link_.reads_in_all = 0;
  }

  ByteRef byte_;
  std::uint64_t until_;
  bool handover_;
  std::optional<std::uint8_t> shown_;
  std::optional<WriteLink> at_until_;
  std::uint64_t first_wait_ = 0;
  OperationKind previous_kind_ = OperationKind::kRetraceWait;
  bool seen_ = false;
  bool appeared_ = false;
  bool written_ = false;
  std::optional<std::uint8_t> last_value_;
  Operation change_{};
  std::uint64_t change_frame_ = 0;
  std::vector<std::pair<std::uint16_t, std::uint8_t>> reads_;
  std::uint64_t reads_in_all_ = 0;
  WriteLink link_;
};

class StateWatch final : public platform::OperationWatch {
 public:
  explicit StateWatch(std::uint64_t after) : after_(after) {}
  bool Stop(const Operation& op, const platform::Machine& machine) override {
    if (op.kind == OperationKind::kKeyRead) ++key_reads_;
    if (op.number < after_) return false;
    state_.emplace();
    state_->video.assign(machine.video().memory().begin(), machine.video().memory().end());
    for (const platform::WatchedBlock& block : machine.blocks()) {
      state_->blocks.emplace_back(block.bytes.begin(), block.bytes.end());
    }
    state_->random = machine.random();
    state_->key_reads = key_reads_;
    return true;
  }
  std::optional<StateThen>& state() { return state_; }

 private:
  std::uint64_t after_;
  std::uint64_t key_reads_ = 0;
  std::optional<StateThen> state_;
};

// --- The programs' filters -------------------------------------------------------------------

// cheerfire: the fire canvas is its first heap block. Every frame, between its key test and the
// copy of the fire canvas to the display canvas (no operation between them), it seeds pixel
// row 198 with 160 draws of RandomBelow(5), filters the canvas in place from the top, clears
// cell row 99 and may stamp a message in cells of 255.
std::optional<FilterStory> FireCell(const RunInputs& inputs, const WriteLink& link) {
  constexpr std::uint32_t kSeedRow = 198;
  const std::uint32_t o = link.at.offset;
  if (link.last_wait_after_key_test == 0 || o >= 64'000) return std::nullopt;
  const std::uint64_t after = link.last_wait_after_key_test - 1;
  std::optional<StateThen> state = StateAfter(inputs, after);
  if (!state) return std::nullopt;
  // Before the first frame the canvas is handed over after the palette's last operation and
  // filled with 0.
  std::vector<std::uint8_t> canvas =
      !state->blocks.empty() ? state->blocks[0] : std::vector<std::uint8_t>(64'000, 0);
  platform::RandomGenerator random = state->random;
  for (std::uint32_t x = 0; x < 160; ++x) {
    const std::uint8_t heat = random.Below(5) == 0 ? 255 : 0;
    canvas[kSeedRow * kRow + 2 * x] = heat;
    canvas[kSeedRow * kRow + 2 * x + 1] = heat;
  }
  const std::uint32_t x = (o % kRow) / 2;
  const std::uint32_t y = (o / kRow) / 2;
  FilterStory story;
  story.filter = Format("fire cell (%u, %u)", x, y);
  story.after_operation = after;
  story.before_operation = link.last_wait_after_key_test;
  story.shown = link.value;
  auto term = [&](const char* name, std::uint32_t offset) {
    const bool seed = offset / kRow == kSeedRow;
    story.terms.push_back(FilterTerm{name, ByteRef{link.at.buffer, offset}, canvas[offset],
                                     seed ? "seed" : "before"});
    story.sum += canvas[offset];
  };
  const bool two_below = y + 2 < 100;
  if (y == 99) {
    story.note = "cell row 99 is set to 0 after the filter: its terms lie below the grid";
  } else if (x == 0) {
    if (two_below) term("two below", (2 * y + 4) * kRow);
    story.note = two_below ? "column 0 takes only the cell two below"
                           : "column 0 of row 98 has no term on the grid";
  } else {
    term("below-left", (2 * y + 2) * kRow + 2 * (x - 1));
    term("below", (2 * y + 2) * kRow + 2 * x);
    // The last lane's load runs past the row: for x = 159 its third term is pixel (0, 2y + 3).
    term(x < 159 ? "below-right" : "(0, 2y+3)", x < 159 ? (2 * y + 2) * kRow + 2 * x + 2
                                                          : (2 * y + 3) * kRow);
    if (two_below) {
      term("two below", (2 * y + 4) * kRow + 2 * x);
    } else {
      story.note = "row 98: the fourth term lies below the grid, read as 0";
    }
  }
  story.result = y == 99 ? 0 : story.sum / 4;
  if (story.result != story.shown) {
    story.note = story.shown == 255 ? "the message's stamp after the filter left 255"
                                    : "the program's stores after the filter changed it";
  }
  return story;
}

// blocksmoke: the work buffer is its first DOS block. A step, between its key test and the copy
// to the screen, darkens, draws the cell frame, makes two smoke passes and draws the logo.
std::optional<FilterStory> SmokePixel(const RunInputs& inputs, const WriteLink& link) {
  constexpr std::uint32_t kFirst = 320;
  constexpr std::uint32_t kEnd = 63'680;
  const std::uint32_t o = link.at.offset;
  if (inputs.smoke_pass_input == nullptr || link.last_moved_out == 0) return std::nullopt;
  FilterStory story;
  story.shown = link.value;
  story.before_operation = link.last_moved_out;
  story.after_operation = link.last_moved_out - 1;
  if (o < kFirst || o >= kEnd) {
    story.filter = "no smoke pass";
    story.note = "no pass writes row 0, row 199 or the band; the darkening and the cell frame do";
    story.result = story.shown;
    return story;
  }
  std::optional<StateThen> state = StateAfter(inputs, story.after_operation);
  if (!state || state->blocks.empty()) return std::nullopt;
  const bool start = state->key_reads == 0;
  // The k-th key test begins the step at position (k - 1) x 160, wrapped at 200 steps.
  const auto position =
      static_cast<std::uint16_t>(start ? 0 : (state->key_reads - 1) * 160 % 32'000);
  std::vector<std::uint8_t> b =
      inputs.smoke_pass_input(state->blocks[0], start ? std::nullopt : std::optional(position));
  if (b.size() < 65'536) return std::nullopt;
  story.filter = start ? std::string("smoke pass of the start frame")
                       : Format("2nd smoke pass, step %u", unsigned{position} / 160u + 1u);
  // The pass in place up to o, as the program makes it: behind o the bytes are its results.
  unsigned v = 0;
  for (std::uint32_t q = kFirst;; ++q) {
    const auto s = static_cast<std::uint16_t>(8 * q);
    if (q == o) {
      auto term = [&](const char* name, std::uint32_t offset, bool this_pass, unsigned value) {
        story.terms.push_back(FilterTerm{name, ByteRef{link.at.buffer, offset},
                                         static_cast<std::uint8_t>(value),
                                         this_pass ? "this pass" : "old picture"});
        story.sum += value;
      };
      term(o == kFirst ? "run (0)" : "run value", o - 1, o > kFirst, v);
      term("+9", o + 9, false, b[o + 9]);
      term("+644", o + 644, false, b[o + 644]);
      term("-3", o - 3, o - 3 >= kFirst, b[o - 3]);
      term("(8o)mod 64K", s, s < o && s >= kFirst, b[s]);
      break;
    }
    unsigned next = (v + b[q + 9] + b[q + 644] + b[q - 3] + b[s]) >> 2;
    next = std::min(next, 100u);
    b[q] = static_cast<std::uint8_t>(next);
    v = next;
  }
  story.result = std::min(story.sum >> 2, 100u);
  story.clamped = (story.sum >> 2) > 100;
  if (story.result != story.shown) story.note = "the logo, drawn after the passes, left it";
  return story;
}

// --- Lines ---------------------------------------------------------------------------------

void Wrap(std::vector<std::string>& lines, std::string_view text, std::string_view indent = "") {
  while (!text.empty()) {
    std::size_t room = kProvenanceColumns - indent.size();
    std::size_t cut = text.size() <= room ? text.size() : text.rfind(' ', room);
    if (cut == std::string_view::npos || cut == 0) cut = std::min(room, text.size());
    lines.push_back(std::string(indent) + std::string(text.substr(0, cut)));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
}

}  // namespace

std::optional<StateThen> StateAfter(const RunInputs& inputs, std::uint64_t after) {
  if (after == 0) return std::nullopt;
  StateWatch watch(after);
  Rerun(inputs, watch);
  return std::move(watch.state());
}

namespace {

std::string BlockLabel(const std::vector<std::string>& names, ByteRef byte) {
  if (byte.buffer < 0) return "video";
  const auto index = static_cast<std::size_t>(byte.buffer);
  return index < names.size() ? names[index] : "block " + std::to_string(index + 1);
}

}  // namespace

Provenance ExplainByte(const RunInputs& inputs, ByteRef byte, std::uint64_t after, bool handover,
                       std::optional<std::uint8_t> shown, const std::vector<std::string>& names) {
  const auto started = std::chrono::steady_clock::now();
  Provenance story;
  ByteRef at = byte;
  std::uint64_t until = after;
  std::optional<ByteRef> further;
  for (int depth = 0; until > 0; ++depth) {
    if (depth == kMaxLinks) {
      further = at;
      break;
    }
    WriteWatch watch(at, until, depth == 0 && handover, depth == 0 ? shown : std::nullopt);
    Rerun(inputs, watch);
    WriteLink link = watch.Link();
    const bool cheerfire = inputs.program == "cheerfire";
    if (cheerfire && at.buffer == 1 && link.writer != WriteLink::Writer::kBlockMove &&
        link.last_wait_after_key_test > 0) {
      // The display canvas is the fire canvas copied by the program's own stores each frame
      // (a plain copy, no operation), with the crisp message drawn over it.
      link.writer = WriteLink::Writer::kProgramStores;
      link.operation = {};
      link.operation.number = link.last_wait_after_key_test;
      link.source = ByteRef{0, at.offset};
      link.note = "cheerfire copies heap1 here with its own stores, then may draw a message";
      story.chain.push_back(link);
      at = *link.source;
      until = link.operation.number;
      continue;
    }
    story.chain.push_back(link);
    // The fire canvas and the work buffer are rewritten by their filter every frame, or every
    // step, whether or not a byte's value changes.
    const bool filtered = link.writer != WriteLink::Writer::kBlockMove && at.buffer == 0 &&
                          (inputs.program == "cheerfire" || inputs.program == "blocksmoke");
    if (filtered) {
      story.filter = inputs.program == "cheerfire" ? FireCell(inputs, link) : SmokePixel(inputs, link);
      break;
    }
    if (link.writer != WriteLink::Writer::kBlockMove || !link.source) break;
    // The source as the move read it: a byte of main memory with the program's stores before
    // the move; one of video memory before the move began (it may overlap its own source).
    at = *link.source;
    until = at.buffer < 0 ? link.operation.number - 1 : link.operation.number;
  }

  // The story in the panel's words.
  std::vector<std::string>& lines = story.lines;
  for (std::size_t i = 0; i < story.chain.size(); ++i) {
    const WriteLink& link = story.chain[i];
    const std::string place = BlockLabel(names, link.at) + Format(" +%04Xh", link.at.offset);
    if (i > 0) lines.push_back(Format("<- %s = %02Xh", place.c_str(), unsigned{link.value}));
    const std::string when = Format("op %llu, frame %llu",
                                    static_cast<unsigned long long>(link.operation.number),
                                    static_cast<unsigned long long>(link.frame));
    switch (link.writer) {
      case WriteLink::Writer::kCpuStore:
        lines.push_back(when + ": CPU store");
        lines.push_back(Format(" its inputs, %llu video reads since the",
                               static_cast<unsigned long long>(link.reads_in_all)));
        lines.push_back(" program's previous video write:");
        for (std::size_t r = 0; r < link.reads.size(); r += 2) {
          std::string line = Format("  +%04Xh %02Xh", unsigned{link.reads[r].first},
                                    unsigned{link.reads[r].second});
          if (r + 1 < link.reads.size()) {
            line += Format("    +%04Xh %02Xh", unsigned{link.reads[r + 1].first},
                           unsigned{link.reads[r + 1].second});
          }
          lines.push_back(line);
        }
        if (link.reads.empty()) lines.push_back("  none: a value of the program's own");
        break;
      case WriteLink::Writer::kBlockMove:
        lines.push_back(when + Format(": move of %u", link.operation.count));
        if (link.source) {
          lines.push_back(" from " + BlockLabel(names, *link.source) +
                          Format(" +%04Xh", link.source->offset));
        }
        break;
      case WriteLink::Writer::kProgramStores:
        if (story.filter && i + 1 == story.chain.size()) break;  // the table says more
        if (!link.note.empty()) {
          Wrap(lines, link.note + Format(", before op %llu",
                                         static_cast<unsigned long long>(link.operation.number)),
               " ");
          if (i + 1 < story.chain.size() && story.chain[i + 1].value != link.value) {
            lines.push_back(" the crisp message drawn over it");
          }
          break;
        }
        Wrap(lines, Format("the program's own stores between op %llu and op %llu; the machine "
                           "sees no reads of main memory",
                           static_cast<unsigned long long>(link.operation.number - 1),
                           static_cast<unsigned long long>(link.operation.number)), " ");
        break;
      case WriteLink::Writer::kModeSet:
        lines.push_back(" the mode set's 0; no write since");
        break;
      case WriteLink::Writer::kUnknown:
        if (story.filter && i + 1 == story.chain.size()) break;
        lines.push_back(" as the block was handed over");
        break;
    }
  }
  if (further) {
    lines.push_back(" further back: pin " + BlockLabel(names, *further) +
                    Format(" +%04Xh", further->offset));
  }
  if (story.filter) {
    const FilterStory& f = *story.filter;
    lines.push_back(f.filter + ":");
    lines.push_back(Format(" program's stores between op %llu-%llu",
                           static_cast<unsigned long long>(f.after_operation),
                           static_cast<unsigned long long>(f.before_operation)));
    for (const FilterTerm& term : f.terms) {
      lines.push_back(Format(" %-12s+%04Xh %02Xh %s", term.name.c_str(), term.at.offset,
                             unsigned{term.value}, term.picture.c_str()));
    }
    if (!f.terms.empty()) {
      const bool smoke = inputs.program == "blocksmoke";
      lines.push_back(smoke ? Format(" min(100, %u / 4) = %02Xh%s", f.sum, f.result,
                                     f.clamped ? " clamped" : "")
                            : Format(" %u / 4 = %02Xh, truncated", f.sum, f.result));
    }
    lines.push_back(Format(" shown %02Xh%s", unsigned{f.shown},
                           f.result == f.shown && !f.terms.empty() ? ", as the formula gives" : ""));
    if (!f.note.empty()) Wrap(lines, f.note, " ");
  }
  story.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return story;
}

}  // namespace host
