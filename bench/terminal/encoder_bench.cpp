// What each terminal picture costs per frame, on real cheerfire frames (its fire changes most
// of the picture every frame): the time to scale and encode, and the bytes it makes (the
// "bytes" counter). The pictures are those of a 160 x 50 terminal: 131 x 98 half blocks, and
// for the pixel modes cells of 8 x 16 pixels. The kitty image and the sixels are encoded by our
// own encoders and, to compare, by libchafa's.
#include <benchmark/benchmark.h>
#include <chafa.h>

#include <string>
#include <vector>

#include "cheerfire/cheerfire.h"
#include "host/picture/frame_converter.h"
#include "host/terminal/half_block_encoder.h"
#include "host/terminal/picture_fit.h"
#include "host/terminal/pixel_encoders.h"

namespace {

// Also the length of video, so it bounds the index that At takes; the benchmarks step through it
// modulo this number, 31 being followed by 0.
constexpr int kFrames = 32;

// Frames of a fire risen to its steady state, one after another.
struct FireFrames {
  // FireStartUp has to come before the first ComposeFrame. The 200 frames of the first loop are
  // dropped; only the 32 composed after them are kept.
  FireFrames() : pc(Config()), fire(pc) {
    fire.FireStartUp();
    for (int i = 0; i < 200; ++i) fire.ComposeFrame();
    for (int i = 0; i < kFrames; ++i) {
      fire.ComposeFrame();
      // ComposeFrame leaves its picture in DisplayCanvas. Without this copy to VideoMemory,
      // CurrentFrame would not show the new frame.
      fire.CopyCanvas(fire.DisplayCanvas, cheerfire::VideoMemory);
      const platform::Frame frame = pc.CurrentFrame();
      video.push_back(frame.video_memory);
      // Palette and mode are overwritten on each turn, so the last frame's values serve all 32
      // pictures.
      palette = frame.palette;
      mode = frame.mode;
    }
  }
  static platform::MachineConfig Config() {
    platform::MachineConfig config;
    config.time_of_day_at_start = {12, 0, 0, 0};
    return config;
  }
  // Rebuilds a stored frame by position, so the values must stay in the order of platform::Frame's
  // fields. There is no range check: i has to be from 0 to 31. The frame's number is i itself, so
  // it falls back to 0 when a benchmark wraps.
  platform::Frame At(int i) const {
    return platform::Frame{static_cast<std::uint64_t>(i),
                           0,
                           mode,
                           video[static_cast<std::size_t>(i)],
                           palette,
                           1,
                           true,
                           nullptr};
  }
  // Declared before fire because members are constructed in this order and fire is built on pc.
  platform::Machine pc;
  cheerfire::CheerFire fire;
  std::vector<platform::VideoBytes> video;
  platform::Palette palette{};
  platform::VideoMode mode = platform::VideoMode::kText80x25;
};

// Built once, on the first call, and kept until the process ends, so every benchmark here encodes
// the same 32 frames.
const FireFrames& Frames() {
  static const FireFrames frames;
  return frames;
}

// Half blocks in 24-bit colour (0), and in the 256-colour palette (1): the symbols mode.
void BM_HalfBlocks160x50(benchmark::State& state) {
  // A cell counts as 1 x 2 pixels here, so a picture 98 pixels high takes 49 text rows.
  const host::TerminalPlace place = host::FitInTerminal({160, 50, 0, 0}, 1, 2, false);
  host::FrameConverter converter;
  host::HalfBlockEncoder encoder(state.range(0) == 0 ? host::HalfBlockColours::kDirect
                                                     : host::HalfBlockColours::kPalette256);
  // Reset is called once, before the loop and not for each picture, so the encoder goes through
  // the frames as one continuous run.
  encoder.Reset(place.columns, place.rows);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(place.width * place.height));
  std::string out;
  std::uint64_t bytes = 0;
  int i = 0;
  for (auto _ : state) {
    // Emptied each time, so that out.size() below is this frame's bytes alone.
    out.clear();
    // The stride equals the picture's width and the target rectangle is the whole buffer, so rows
    // lie end to end with no border. Scaling is inside the timed loop on purpose: the result is
    // scaling plus encoding.
    converter.ConvertScaled(Frames().At(i), pixels.data(), static_cast<std::size_t>(place.width),
                            place.width, place.height, {0, 0, place.width, place.height});
    encoder.Encode(pixels.data(), place.height, place.column, place.row, out);
    bytes += out.size();
    i = (i + 1) % kFrames;
  }
  // A mean per frame, not a rate: 64 iterations that made 1,280,000 bytes in all would show
  // 20,000.
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_HalfBlocks160x50)->Arg(0)->Arg(1);

// With cells of 8 x 16 pixels the 160 x 50 terminal is 1,280 x 800 pixels. The place's width and
// height are in pixels, its columns and rows in cells.
host::TerminalPlace PixelPlace() {
  return host::FitInTerminal({160, 50, 8, 16}, 8, 16, true);
}

// The loop shared by the pixel encoders, so that they differ only in the encode call. Encode gets
// the scaled pixels, one 32-bit value each without row padding, and has to append to out: what it
// leaves there is what the bytes counter adds up.
template <typename Encode>
void PixelBenchmark(benchmark::State& state, Encode encode) {
  const host::TerminalPlace place = PixelPlace();
  host::FrameConverter converter;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(place.width * place.height));
  std::string out;
  std::uint64_t bytes = 0;
  int i = 0;
  for (auto _ : state) {
    out.clear();
    converter.ConvertScaled(Frames().At(i), pixels.data(), static_cast<std::size_t>(place.width),
                            place.width, place.height, {0, 0, place.width, place.height});
    encode(pixels, place, out);
    bytes += out.size();
    i = (i + 1) % kFrames;
  }
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
  state.SetLabel(std::to_string(place.width) + " x " + std::to_string(place.height));
}

void BM_KittyOurs(benchmark::State& state) {
  PixelBenchmark(state, [](const std::vector<std::uint32_t>& pixels,
                           const host::TerminalPlace& place, std::string& out) {
    host::EncodeKittyImage(pixels.data(), place.width, place.height, place.columns, place.rows, 1,
                           out);
  });
}
BENCHMARK(BM_KittyOurs)->Unit(benchmark::kMillisecond);

// libchafa's kitty image: RGBA, uncompressed, a new image each frame.
void BM_KittyChafa(benchmark::State& state) {
  // Fallback terminal information, not what the environment reports, so the output does not depend
  // on the terminal the benchmark is started from.
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  const host::TerminalPlace place = PixelPlace();
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, place.columns, place.rows);
  // Has to agree with the cell size in PixelPlace, or columns and rows would stand for another
  // size in pixels than our own encoder's picture.
  chafa_canvas_config_set_cell_geometry(config, 8, 16);
  chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_KITTY);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  std::vector<std::uint8_t> rgb;
  PixelBenchmark(state, [&](const std::vector<std::uint32_t>& pixels, const host::TerminalPlace& p,
                            std::string& out) {
    // The size is the same for each frame, so only the first call allocates.
    rgb.resize(pixels.size() * 3);
    for (std::size_t k = 0; k < pixels.size(); ++k) {
      // Red is in bits 16-23, green in 8-15 and blue in 0-7: 0xFF8020 becomes the bytes 255, 128,
      // 32. This repacking is timed as part of libchafa's cost.
      rgb[3 * k] = static_cast<std::uint8_t>(pixels[k] >> 16);
      rgb[3 * k + 1] = static_cast<std::uint8_t>(pixels[k] >> 8);
      rgb[3 * k + 2] = static_cast<std::uint8_t>(pixels[k]);
    }
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb.data(), p.width, p.height,
                                 p.width * 3);
    GString* printed = chafa_canvas_print(canvas, info);
    // Appended by length, and before the free below, which with TRUE releases the characters too.
    out.append(printed->str, printed->len);
    g_string_free(printed, TRUE);
  });
  // Released only now because the lambda uses canvas and info by reference on every iteration.
  chafa_canvas_unref(canvas);
  chafa_canvas_config_unref(config);
  chafa_term_info_unref(info);
}
BENCHMARK(BM_KittyChafa)->Unit(benchmark::kMillisecond);

void BM_SixelOurs(benchmark::State& state) {
  PixelBenchmark(state, [](const std::vector<std::uint32_t>& pixels,
                           const host::TerminalPlace& place, std::string& out) {
    // Unlike the kitty call, this passes no columns or rows: the sixel picture is sized in pixels
    // alone.
    host::EncodeSixelImage(pixels.data(), place.width, place.height, out);
  });
}
BENCHMARK(BM_SixelOurs)->Unit(benchmark::kMillisecond);

// libchafa's sixel: its own palette of the picture, as near as its quantiser gets.
void BM_SixelChafa(benchmark::State& state) {
  ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  const host::TerminalPlace place = PixelPlace();
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, place.columns, place.rows);
  chafa_canvas_config_set_cell_geometry(config, 8, 16);
  chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS);
  // Dithering would scatter colours over flat areas and break up the runs that sixel's repeat
  // counts shorten, changing both time and bytes.
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  std::vector<std::uint8_t> rgb;
  PixelBenchmark(state, [&](const std::vector<std::uint32_t>& pixels, const host::TerminalPlace& p,
                            std::string& out) {
    rgb.resize(pixels.size() * 3);
    for (std::size_t k = 0; k < pixels.size(); ++k) {
      rgb[3 * k] = static_cast<std::uint8_t>(pixels[k] >> 16);
      rgb[3 * k + 1] = static_cast<std::uint8_t>(pixels[k] >> 8);
      rgb[3 * k + 2] = static_cast<std::uint8_t>(pixels[k]);
    }
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb.data(), p.width, p.height,
                                 p.width * 3);
    GString* printed = chafa_canvas_print(canvas, info);
    out.append(printed->str, printed->len);
    g_string_free(printed, TRUE);
  });
  chafa_canvas_unref(canvas);
  chafa_canvas_config_unref(config);
  chafa_term_info_unref(info);
}
BENCHMARK(BM_SixelChafa)->Unit(benchmark::kMillisecond);

void BM_Symbols256Chafa(benchmark::State& state) {
  host::ChafaEncoder encoder(host::ChafaEncoder::Kind::kSymbols256);
  const host::TerminalPlace place = host::FitInTerminal({160, 50, 0, 0}, 1, 2, true);
  host::FrameConverter converter;
  // The unscaled 320 x 200 picture: Convert does no scaling here, and the encoder is given the
  // place to fit it to, so that work falls within Encode.
  std::vector<std::uint32_t> pixels(320 * 200);
  std::string out;
  std::uint64_t bytes = 0;
  int i = 0;
  for (auto _ : state) {
    out.clear();
    converter.Convert(Frames().At(i), pixels.data(), 320);
    encoder.Encode(pixels.data(), 320, 200, place, 0, 0, out);
    bytes += out.size();
    i = (i + 1) % kFrames;
  }
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Symbols256Chafa)->Unit(benchmark::kMillisecond);

}  // namespace
