// The kinds of video file we write, chosen by the name's extension, and how ffmpeg makes each.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// H.264 and VP9 are lossy (or lossless RGB for archives); GIF and APNG hold every frame
// exactly: a GIF frame is 256 colours with a palette of its own, as a frame of mode 13h is, and
// an APNG frame is lossless RGB.
enum class VideoCodec { kH264, kVp9, kGif, kApng };

struct VideoContainer {
  std::string_view extension;  // ".mp4"
  std::string_view muxer;      // ffmpeg's -f
  VideoCodec codec;            // what the lossy levels write into it, or its one exact kind
  bool holds_lossless;         // whether it is a home for the lossless archive
  // GIF and APNG: no quality to choose, every frame exactly as its PNG.
  bool Exact() const { return codec == VideoCodec::kGif || codec == VideoCodec::kApng; }
};

// The container for `path`, or nothing when we do not write that kind.
std::optional<VideoContainer> VideoContainerFor(const std::filesystem::path& path);
// "mp4, mkv, mov, webm, gif or apng", for messages.
std::string VideoContainerNames();

// How hard the encoder works for the picture: the lossy levels trade speed for bytes, `share`
// makes files small enough to send; lossless keeps every pixel's RGB exactly, for archives.
enum class VideoQuality { kDraft, kGood, kBest, kShare, kLossless };

std::optional<VideoQuality> VideoQualityNamed(std::string_view name);
// "draft, good, best, share or lossless", for messages and --help.
std::string VideoQualityNames();

struct VideoSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const VideoSize&, const VideoSize&) = default;
};

// The size a video of `container` has when --video-size leaves it open: the 4:3 picture at
// 1280 x 960 (1280 x 800 with square pixels), or half that for GIF and APNG, which are for
// pages and messages.
VideoSize DefaultVideoSize(const VideoContainer& container, bool aspect_correct);

// The GIF's rate: browsers show no delay shorter than 2/100 s (shorter ones they stretch to a
// tenth of a second), so a GIF plays at 50 frames a second, each frame the first of the run's
// that is on the screen in its 1/50 s.
inline constexpr int kGifFramesPerSecond = 50;
// The frame of the run, counted from the clip's first, that GIF frame `gif_frame` shows: the
// first that begins at or after gif_frame / 50 s, frames lasting 1796/125875 s.
std::uint64_t GifSourceFrame(std::uint64_t gif_frame);

// How the frames reach ffmpeg: 320 x 200 RGB that ffmpeg scales, RGB scaled by us to the video's
// size, or palette indexes at the video's size, each followed by its 256-colour palette.
enum class VideoFeed { kRgb320x200, kRgbScaled, kIndexedScaled };

// Everything ffmpeg is told of a video between its input and its file: the frames it reads and
// at what rate, then its filters, encoder and colour tags.
struct VideoEncoding {
  VideoFeed feed = VideoFeed::kRgb320x200;
  std::string input_rate;
  std::vector<std::string> arguments;
};

// The encoding of `quality` in `container` at `size`, or nothing when that container cannot hold
// that quality. GIF and APNG have one encoding, whatever the quality.
std::optional<VideoEncoding> VideoEncodingFor(const VideoContainer& container,
                                              VideoQuality quality, VideoSize size);
// The one line that refuses a video name and quality that do not go together, or nothing when
// they do (or the name is not a kind of video file at all, which is refused on its own).
std::string VideoQualityRefusal(const std::filesystem::path& path, VideoQuality quality);

}  // namespace host
