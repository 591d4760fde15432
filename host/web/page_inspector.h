// The inspector on the page: the panel the window shows too (host/inspector/), fed each frame
// while it is shown and drawn into RGBA pixels that the page puts on a canvas of its own beside
// the picture. The page says where the pointer is; the run takes that up when it next draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/inspector/inspector.h"
#include "platform/frame.h"

namespace host {

class PageInspector {
 public:
  explicit PageInspector(bool shown) : shown_(shown) {}

  bool shown() const { return shown_; }
  // Shows the panel or puts it away, and tells the page.
  void Toggle();
  // Tells the page whether the panel is shown, as at the start.
  void Announce() const;

  // Every frame the run takes while the panel is shown, so that what changed is what changed
  // since the frame before.
  void Take(const platform::Frame& frame);
  // The frame put on the page, of the part of the show the player names: the panel drawn onto
  // the page when anything it shows has changed.
  void Show(const platform::Frame& frame, const std::string& phase, bool part_begins);
  // The pixels that changed since the frame before marked in a picture of the frame shown, at
  // `place` in `pixels` (row y at pixels + y * pitch), while the panel's toggle asks for it: the
  // page's canvas alone gets them.
  void Mark(std::uint32_t* pixels, std::size_t pitch, const PictureRect& place) const;

  // The pointer over the picture at x, y of a picture `width` x `height` (as the page shows it,
  // in device pixels), or over the panel at x, y of its own pixels; off both at -1, -1. `click`
  // for a click or a tap. True when what the page shows has changed.
  bool PointAtPicture(int x, int y, int width, int height, bool click);
  bool PointAtPanel(int x, int y, bool click);

  // What the panel counts of the frame it shows, as name=value words named as the columns of
  // --events: "frame=N video_bytes_read=N ..."; empty while it shows none. Valid until the next
  // call.
  const char* Counts() const;
  // The model, once the panel has had a frame.
  const Inspector* model_if_made() const { return model_.get(); }
  void SetProvenance(std::vector<std::string> lines, std::uint64_t operations) {
    if (model_) model_->set_provenance(std::move(lines), operations);
  }

 private:
  Inspector& model();

  bool shown_;
  // Fed every frame, shown or not: where the run is in its show.
  // Made when first shown: a run never inspected has none.
  std::unique_ptr<Inspector> model_;
  std::vector<std::uint32_t> panel_;
  std::uint64_t drawn_version_ = 0;
  bool drawn_ = false;
};

}  // namespace host
