/*
 * Looks up each palette-indexed pixel of a frame in a cached table of 256 ready-made 32-bit
 * colours and stores the result in the caller's buffer. For a graphics frame both conversions go
 * through UpdateColours first, which rebuilds the table only when the palette generation differs.
 * The scaled path also caches the column map by picture width and the gap rows by picture height.
 * These caches belong to the converter object and change during a call, so one object must not
 * serve two threads at once.
 */
#include "host/picture/frame_converter.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "host/picture/scanlines.h"
#include "platform/video.h"

namespace host {

static_assert(std::endian::native == std::endian::little,
              "pixel bytes are laid out for a little-endian host");

namespace {

constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;
constexpr int kWidth = static_cast<int>(platform::kScreenWidth);
constexpr int kHeight = static_cast<int>(platform::kScreenHeight);

// The source pixel whose area holds the centre of output pixel `i` of `size`.
int SourceFor(int i, int size, int source_size) {
  // The centre of output pixel i is (i + 0.5) * source_size / size; doubling both sides keeps it
  // in integers. From 320 to 480 columns, i = 0, 1, 2, 3 give 0, 1, 1, 2. For i below `size` the
  // result stays below `source_size`.
  return static_cast<int>((2 * static_cast<long long>(i) + 1) * source_size / (2LL * size));
}

void FillBlack(std::uint32_t* row, int count) {
  if (count > 0) std::fill_n(row, count, kOpaqueBlack);
}

// A whole-number width factor, the usual case (the default windows are 2 to 4 times 320 wide):
// each colour written `kFactor` times, which the compiler turns into wide stores.
template <int kFactor>
void ExpandRow(const std::uint8_t* source, const std::uint32_t* colours, std::uint32_t* row) {
  for (std::uint32_t x = 0; x < platform::kScreenWidth; ++x) {
    const std::uint32_t colour = colours[source[x]];
    for (int i = 0; i < kFactor; ++i) row[x * kFactor + static_cast<std::uint32_t>(i)] = colour;
  }
}

using RowExpander = void (*)(const std::uint8_t*, const std::uint32_t*, std::uint32_t*);

RowExpander ExpanderFor(int width) {
  // A width that is no multiple of 320 is multiplied by 0 and falls to the default: 960 gives 3,
  // 1000 gives 0. Null tells ConvertScaled to take one of its general paths.
  switch (width / kWidth * (width % kWidth == 0 ? 1 : 0)) {
    case 1: return ExpandRow<1>;
    case 2: return ExpandRow<2>;
    case 3: return ExpandRow<3>;
    case 4: return ExpandRow<4>;
    case 5: return ExpandRow<5>;
    case 6: return ExpandRow<6>;
    default: return nullptr;
  }
}

}  // namespace

void FrameConverter::UpdateColours(const platform::Frame& frame, bool with_gap_colours) {
  // A generation match alone is not enough: generation_ starts at 0, which a first frame may carry
  // too, so valid_ tells whether the table was ever filled.
  const bool current = valid_ && frame.palette_generation == generation_;
  if (current && (!with_gap_colours || gap_colours_valid_)) return;
  if (!current) {
    for (std::size_t i = 0; i < colours_.size(); ++i) {
      const platform::DacEntry& entry = frame.palette[i];
      const std::uint32_t red = platform::WidenDacComponent(entry.red);
      const std::uint32_t green = platform::WidenDacComponent(entry.green);
      const std::uint32_t blue = platform::WidenDacComponent(entry.blue);
      // Bytes in memory are the low byte first: the hosts we build for are little-endian.
      colours_[i] = order_ == PixelOrder::kArgbWords ? kOpaqueBlack | red << 16 | green << 8 | blue
                                                     : kOpaqueBlack | blue << 16 | green << 8 | red;
    }
    generation_ = frame.palette_generation;
    valid_ = true;
    // The darkened table derives from colours_, so it goes stale here and is remade only when a
    // picture with gaps asks for it.
    gap_colours_valid_ = false;
    ++palette_conversions_;
  }
  if (with_gap_colours) {
    for (std::size_t i = 0; i < colours_.size(); ++i) gap_colours_[i] = DarkenForGap(colours_[i]);
    gap_colours_valid_ = true;
  }
}

void FrameConverter::Convert(const platform::Frame& frame, std::uint32_t* pixels,
                             std::size_t pitch_pixels) {
  if (frame.mode != platform::VideoMode::kGraphics320x200) {
    for (std::uint32_t y = 0; y < platform::kScreenHeight; ++y) {
      std::fill_n(pixels + y * pitch_pixels, platform::kScreenWidth, kOpaqueBlack);
    }
    return;
  }
  UpdateColours(frame, false);
  const std::uint32_t* colours = colours_.data();
  const std::uint8_t* source = frame.video_memory.data();
  for (std::uint32_t y = 0; y < platform::kScreenHeight; ++y) {
    std::uint32_t* row = pixels + y * pitch_pixels;
    for (std::uint32_t x = 0; x < platform::kScreenWidth; ++x) row[x] = colours[source[x]];
    source += platform::kScreenWidth;
  }
}

void FrameConverter::MapColumns(int width) {
  if (width == mapped_width_) return;
  source_column_.resize(static_cast<std::size_t>(width));
  // The counts are added up below, so those of the previous width must go first. At width 480 they
  // come out as 1, 2, 1, 2 and so on; up to width 2560 none exceeds 8.
  column_runs_.fill(0);
  for (int x = 0; x < width; ++x) {
    const int source = SourceFor(x, width, kWidth);
    source_column_[static_cast<std::size_t>(x)] = static_cast<std::uint16_t>(source);
    ++column_runs_[static_cast<std::size_t>(source)];
  }
  // Each run is written as kMaxRun pixels, the next run starting over the surplus.
  wide_row_.resize(static_cast<std::size_t>(width) + kMaxRun);
  mapped_width_ = width;
}

const std::uint8_t* FrameConverter::MapGapRows(int height) {
  if (height != gap_height_) {
    gap_rows_ = ScanlineGapRows(height);
    // Remembered so that a picture without gaps gives null, which spares ConvertScaled the
    // darkened table. The pointer returned otherwise points into gap_rows_ and holds until the
    // height changes.
    has_gap_ = std::find(gap_rows_.begin(), gap_rows_.end(), 1) != gap_rows_.end();
    gap_height_ = height;
  }
  return has_gap_ ? gap_rows_.data() : nullptr;
}

void FrameConverter::ConvertScaled(const platform::Frame& frame, std::uint32_t* pixels,
                                   std::size_t pitch_pixels, int output_width, int output_height,
                                   const OutputPlace& place, bool scanlines) {
  auto row_at = [&](int y) { return pixels + static_cast<std::size_t>(y) * pitch_pixels; };
  for (int y = 0; y < place.y; ++y) FillBlack(row_at(y), output_width);
  for (int y = place.y + place.height; y < output_height; ++y) FillBlack(row_at(y), output_width);
  if (place.width <= 0 || place.height <= 0) return;
  const bool graphics = frame.mode == platform::VideoMode::kGraphics320x200;
  const std::uint8_t* gap = scanlines ? MapGapRows(place.height) : nullptr;
  if (graphics) UpdateColours(frame, gap != nullptr);
  MapColumns(place.width);
  const int right = output_width - place.x - place.width;
  const auto width = static_cast<std::size_t>(place.width);
  const std::uint16_t* map = source_column_.data();
  const RowExpander expand = ExpanderFor(place.width);
  // One source row scaled into `picture` through `colours`.
  auto build = [&](const std::uint8_t* source, const std::uint32_t* colours,
                   std::uint32_t* picture) {
    // Widths of 1 to 6 times 320 take the expander, other widths up to 2560 the overlapping runs,
    // and wider ones a coloured source line read through the column map.
    if (expand != nullptr) {
      expand(source, colours, picture);
    } else if (width <= kMaxRun * platform::kScreenWidth) {
      // A fractional factor: each source pixel's run of kMaxRun stores, one wide store
      // instead of a look-up for every output pixel, then the row copied into place.
      std::uint32_t* out = wide_row_.data();
      for (std::size_t x = 0; x < column_runs_.size(); ++x) {
        const std::uint32_t colour = colours[source[x]];
        for (std::size_t i = 0; i < kMaxRun; ++i) out[i] = colour;
        // Advancing by the true count lets the next colour overwrite the surplus: with counts 1,
        // 2, 1 the runs start at 0, 1 and 3. A count of 0, as when the picture is narrower than
        // 320, lets the next colour replace this one entirely.
        out += column_runs_[x];
      }
      // Built aside because the last runs spill past `width`; written straight into `picture` they
      // would damage the margin or the next row.
      std::memcpy(picture, wide_row_.data(), width * sizeof(std::uint32_t));
    } else {
      for (std::size_t x = 0; x < line_.size(); ++x) line_[x] = colours[source[x]];
      const std::uint32_t* line = line_.data();
      for (std::size_t x = 0; x < width; ++x) picture[x] = line[map[x]];
    }
  };
  // The last row built at each brightness (0: a line, 1: a gap): its source row and where it
  // is, to be copied for the rows that repeat it.
  int built_for[2] = {-1, -1};
  const std::uint32_t* built[2] = {nullptr, nullptr};
  for (int y = 0; y < place.height; ++y) {
    std::uint32_t* row = row_at(place.y + y);
    FillBlack(row, place.x);
    FillBlack(row + place.x + place.width, right);
    std::uint32_t* picture = row + place.x;
    const int source_row = SourceFor(y, place.height, kHeight);
    const int dark = gap != nullptr ? gap[y] : 0;
    // At 600 rows each source line covers three: the first is built, the second copied from it,
    // and the third, a gap, built from the dark table. The copy reads back from the caller's
    // output, so that memory must be readable and keep its rows during the call.
    if (source_row == built_for[dark]) {
      std::memcpy(picture, built[dark], width * sizeof(std::uint32_t));
      continue;
    }
    if (graphics) {
      const std::uint8_t* source =
          frame.video_memory.data() + static_cast<std::size_t>(source_row) * platform::kScreenWidth;
      build(source, dark != 0 ? gap_colours_.data() : colours_.data(), picture);
    } else {
      std::fill_n(picture, width, kOpaqueBlack);
    }
    built_for[dark] = source_row;
    built[dark] = picture;
  }
}

}  // namespace host
