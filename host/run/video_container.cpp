#include "host/run/video_container.h"

#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace host {

namespace {

// "a, b or c": the words of a message that names the choices.
template <typename Items, typename Name>
std::string Alternatives(const Items& items, Name name) {
  std::string names;
  for (std::size_t i = 0; i < std::size(items); ++i) {
    if (i > 0) names += i + 1 == std::size(items) ? " or " : ", ";
    names += name(items[i]);
  }
  return names;
}

// H.264 where it plays everywhere, VP9 for the web's own container. The lossless archive is
// RGB H.264 in Matroska, which every ffmpeg-based player reads, or VP9's lossless 4:4:4 RGB in
// WebM; MP4 and QuickTime players expect YUV there, so lossless in them is refused rather than
// quietly made lossy.
constexpr VideoContainer kContainers[] = {
    {".mp4", "mp4", VideoCodec::kH264, false}, {".mkv", "matroska", VideoCodec::kH264, true},
    {".mov", "mov", VideoCodec::kH264, false}, {".webm", "webm", VideoCodec::kVp9, true},
    {".gif", "gif", VideoCodec::kGif, false},  {".apng", "apng", VideoCodec::kApng, false},
};

}  // namespace

std::optional<VideoContainer> VideoContainerFor(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const VideoContainer& container : kContainers) {
    if (container.extension == extension) return container;
  }
  return std::nullopt;
}

std::string VideoContainerNames() {
  return Alternatives(kContainers, [](const VideoContainer& c) { return c.extension.substr(1); });
}

namespace {

constexpr std::pair<std::string_view, VideoQuality> kQualities[] = {
    {"draft", VideoQuality::kDraft},       {"good", VideoQuality::kGood},
    {"best", VideoQuality::kBest},         {"share", VideoQuality::kShare},
    {"lossless", VideoQuality::kLossless},
};

}  // namespace

std::optional<VideoQuality> VideoQualityNamed(std::string_view name) {
  for (const auto& [quality_name, quality] : kQualities) {
    if (quality_name == name) return quality;
  }
  return std::nullopt;
}

std::string VideoQualityNames() {
  return Alternatives(kQualities, [](const auto& quality) { return quality.first; });
}

VideoSize DefaultVideoSize(const VideoContainer& container, bool aspect_correct) {
  const int height = aspect_correct ? 960 : 800;
  return container.Exact() ? VideoSize{640, height / 2} : VideoSize{1280, height};
}

std::uint64_t GifSourceFrame(std::uint64_t gif_frame) {
  // ceil(gif_frame * (125875 / 1796) / 50): the retrace rate over the GIF's, reduced.
  constexpr std::uint64_t kRetraceRateNumerator = 125875;
  constexpr std::uint64_t kGifRateTimesFrameLength = 1796 * kGifFramesPerSecond;
  return (gif_frame * kRetraceRateNumerator + kGifRateTimesFrameLength - 1) /
         kGifRateTimesFrameLength;
}

namespace {

// The frame rate of mode 13h, 25.175 MHz / (800 x 449), as ffmpeg's exact fraction.
constexpr const char* kRetraceRate = "125875/1796";

// The lossy kinds are YUV 4:2:0, which is what every player, browser and hardware decoder
// takes. The RGB of the frames is converted with the BT.709 matrix into the limited range, and
// the file says so (matrix, primaries, transfer, range): a player given no tags guesses, and for
// a picture of this size most guess BT.709 while ffmpeg converts with BT.601 unless told.
// The primaries and transfer are sRGB's, which are BT.709's.
constexpr std::initializer_list<const char*> kColourTags = {
    "-colorspace", "bt709", "-color_primaries", "bt709",
    "-color_trc",  "bt709", "-color_range",     "tv"};
constexpr const char* kToYuv = "out_color_matrix=bt709:out_range=tv,format=yuv420p";

std::string Size(VideoSize size) {
  return std::to_string(size.width) + ":" + std::to_string(size.height);
}

// The picture scaled with hard edges and converted to 4:2:0 in one step: each chroma sample is
// taken from the 320 x 200 picture, which smears a pixel's colour a little into its neighbours'.
std::string NearestToYuv(VideoSize size) {
  return "scale=" + Size(size) + ":flags=neighbor:" + kToYuv;
}
// The same, but the picture is made whole in RGB before the 4:2:0 step, so that each chroma
// sample is taken from the scaled picture (2 x 2 of the 4 x 4.8 of a pixel at 1280 x 960). It
// costs a serial pass in ffmpeg's main thread, so only the slow level pays for it.
std::string NearestThenChroma(VideoSize size) {
  return "scale=" + Size(size) + ":flags=neighbor,format=gbrp,scale=" + kToYuv;
}

struct LossyLevel {
  bool chroma_from_scaled;  // NearestThenChroma rather than NearestToYuv
  const char* codec_args;   // space-separated
};

// Indexed by VideoQuality; bench/outputs/measure_video.sh times them and docs/measurements.md
// has its table of bytes against the error players show. superfast is the fastest x264 preset
// that still uses CABAC and intra 4x4 / 8x8 partitions, which keep the pixel edges; on cheerfire
// veryfast took three times its time for 10% fewer bytes at the same CRF. `share` holds the
// rate under 6 Mbit/s, so that 10 s of the fire, the hardest picture the programs make, fit in
// 8 MB.
constexpr LossyLevel kH264[] = {
    {false, "-c:v libx264 -preset ultrafast -crf 18"},
    {false, "-c:v libx264 -preset superfast -crf 16"},
    {true, "-c:v libx264 -preset veryfast -tune animation -crf 14"},
    {false, "-c:v libx264 -preset medium -crf 26 -maxrate 6M -bufsize 12M"},
};
// VP9 profile 0 (8-bit 4:2:0), the one that phones, browsers and hardware decoders all play.
constexpr LossyLevel kVp9[] = {
    {false, "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -row-mt 1 -crf 28 -b:v 0"},
    {false, "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -row-mt 1 -crf 20 -b:v 0"},
    {true, "-c:v libvpx-vp9 -deadline realtime -cpu-used 5 -row-mt 1 -crf 16 -b:v 0"},
    {false, "-c:v libvpx-vp9 -deadline good -cpu-used 4 -row-mt 1 -crf 34 -b:v 6M"},
};

void AddWords(std::vector<std::string>& arguments, std::string_view words) {
  for (std::size_t at = 0; at < words.size();) {
    const std::size_t space = std::min(words.find(' ', at), words.size());
    arguments.emplace_back(words.substr(at, space - at));
    at = space + 1;
  }
}

}  // namespace

std::optional<VideoEncoding> VideoEncodingFor(const VideoContainer& container, VideoQuality quality,
                                              VideoSize size) {
  VideoEncoding encoding;
  encoding.input_rate = kRetraceRate;
  std::vector<std::string>& arguments = encoding.arguments;
  switch (container.codec) {
    case VideoCodec::kGif:
      // Each frame whole, with its own palette where it differs from the first frame's.
      // ffmpeg's GIF encoder compares a frame's indexes with the previous frame's to send only
      // what changed, and so shows stale colours where only the palette changed (a fade, the
      // banner's morph): both of its between-frame savings are turned off.
      encoding.feed = VideoFeed::kIndexedScaled;
      encoding.input_rate = std::to_string(kGifFramesPerSecond);
      AddWords(arguments, "-c:v gif -gifflags -offsetting-transdiff");
      return encoding;
    case VideoCodec::kApng:
      // APNG keeps a frame's delay as a fraction of two 16-bit numbers, and 1796/125875 s is
      // not one: in a time base of 1/25175 s five frames last 1796 ticks exactly, as 359, 359,
      // 359, 359 and 360, so the rate is exact at every fifth frame and off by under 32 us in
      // between.
      encoding.feed = VideoFeed::kRgbScaled;
      AddWords(arguments,
               "-vf settb=1/25175,setpts=floor(N*1796/5) -fps_mode passthrough "
               "-enc_time_base 1/25175 -c:v apng -plays 0");
      return encoding;
    case VideoCodec::kH264:
    case VideoCodec::kVp9:
      break;
  }
  if (quality == VideoQuality::kLossless) {
    if (!container.holds_lossless) return {};
    // Every pixel's RGB as it was: no YUV step. In H.264, RGB itself at qp 0; on cheerfire
    // FFV1 made a file a fifth the size but ran at 2.5-3 times real time against this one's
    // 3.5-4: FFV1 codes one frame at a time, x264 several at once. In VP9, its lossless mode
    // on RGB planes (profile 1, 4:4:4).
    arguments = {"-vf", "scale=" + Size(size) + ":flags=neighbor"};
    AddWords(arguments, container.codec == VideoCodec::kH264
                            ? "-c:v libx264rgb -preset ultrafast -qp 0"
                            : "-c:v libvpx-vp9 -lossless 1 -deadline realtime -cpu-used 8 "
                              "-row-mt 1 -pix_fmt gbrp");
    return encoding;
  }
  const LossyLevel& level =
      (container.codec == VideoCodec::kH264 ? kH264 : kVp9)[static_cast<std::size_t>(quality)];
  arguments = {"-vf", level.chroma_from_scaled ? NearestThenChroma(size) : NearestToYuv(size)};
  AddWords(arguments, level.codec_args);
  arguments.insert(arguments.end(), kColourTags.begin(), kColourTags.end());
  return encoding;
}

std::string VideoQualityRefusal(const std::filesystem::path& path, VideoQuality quality) {
  const std::optional<VideoContainer> container = VideoContainerFor(path);
  if (!container || VideoEncodingFor(*container, quality, DefaultVideoSize(*container, true))) {
    return {};
  }
  std::string homes;
  for (const VideoContainer& c : kContainers) {
    if (!c.holds_lossless) continue;
    if (!homes.empty()) homes += " or ";
    homes += c.extension;
  }
  return "--video-quality lossless is written only to " + homes + ", not to " +
         std::string(container->extension);
}

}  // namespace host
