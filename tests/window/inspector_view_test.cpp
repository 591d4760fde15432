// The inspector's place in the window: the window grows by the panel and gives the width back,
// a window that keeps its size (maximised, fullscreen) gives the picture less room, the panel
// shrinks when the window does, and the pointer reaches the picture's pixels and the panel's
// swatches through the layout.
#include <gtest/gtest.h>

#include "host/inspector/inspector_panel.h"
#include "host/window/inspector_view.h"
#include "tests/support/dac_entry_print.h"

namespace host {
namespace {

TEST(InspectorView, LaysThePanelBesideThePicture) {
  struct Case {
    WindowSize window;
    int usable_width;
    bool grows;
    WindowSize opened;  // the window's size with the panel
    int scale;
    PictureRect picture;  // in the window with the panel
  };
  const Case cases[] = {
      // --scale 2: the panel at 1:1 beside the 640 x 480 picture, which stays as it was.
      {{640, 480}, 1280, true, {1312, 480}, 1, {0, 0, 640, 480}},
      // --scale 4: twice the size where the desktop has room for it, else at 1:1.
      {{1280, 960}, 2700, true, {2624, 960}, 2, {0, 0, 1280, 960}},
      {{1280, 960}, 1920, true, {1952, 960}, 1, {0, 0, 1280, 960}},
      // A window lower than the panel grows to its height; the picture keeps its size.
      {{320, 240}, 1280, true, {992, kPanelHeight}, 1, {0, 118, 320, 240}},
      // Fullscreen keeps the screen's size: the picture fits what the panel leaves.
      {{1920, 1080}, 1920, false, {1920, 1080}, 1, {0, 72, 1248, 936}},
      // On a wider screen twice the size, as long as the picture keeps three times its own.
      {{2560, 1440}, 2560, false, {2560, 1440}, 2, {0, 264, 1216, 912}},
      {{3840, 2160}, 3840, false, {3840, 2160}, 4, {0, 648, 1152, 864}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.window.width << " x " << c.window.height);
    WindowOptions options;
    InspectorView view(options);
    const WindowSize opened = view.Open(c.window, c.usable_width, c.grows);
    EXPECT_EQ(opened.width, c.opened.width);
    EXPECT_EQ(opened.height, c.opened.height);
    EXPECT_EQ(view.scale(), c.scale);
    const WindowLayout layout = view.LayOut(opened.width, opened.height);
    EXPECT_EQ(layout.picture, c.picture);
    EXPECT_EQ(layout.panel.x, opened.width - kPanelWidth * c.scale);
    EXPECT_GE(layout.panel.x, c.picture.x + c.picture.width);  // never over the picture
    const WindowSize closed = view.Close(opened, c.grows);
    EXPECT_EQ(closed.width, c.window.width);
    EXPECT_EQ(closed.height, c.window.height);
    EXPECT_FALSE(view.open());
  }
}

TEST(InspectorView, ShrinksThePanelAndRoutesThePointer) {
  WindowOptions options;
  InspectorView view(options);
  WindowSize window = view.Open({1280, 960}, 2700, true);
  ASSERT_EQ(view.scale(), 2);
  window = {1000, 700};  // made smaller by the user: the panel no longer fits at 2
  view.Resized(window);
  EXPECT_EQ(view.scale(), 1);

  // Over the picture, the pixel under the pointer; over the panel, the swatch under it.
  static const platform::VideoBytes video{};
  static const platform::Palette palette{};
  view.ShowFrame({7, 0, platform::VideoMode::kGraphics320x200, video, palette, 0, true, nullptr},
                 "", false);
  const WindowLayout layout = view.LayOut(window.width, window.height);
  view.Pointer(layout.picture.x + layout.picture.width - 1,
               layout.picture.y + layout.picture.height - 1, false, window);
  ASSERT_TRUE(view.model().cursor_pixel().has_value());
  EXPECT_EQ(view.model().cursor_pixel()->at, (PixelPoint{319, 199}));
  const PanelRect swatch = SwatchRect(0x42);
  view.Pointer(layout.panel.x + swatch.x + 2, layout.panel.y + swatch.y + 2, true, window);
  EXPECT_EQ(view.model().picked_entry(), 0x42);
  EXPECT_EQ(view.model().hovered_entry(), 0x42);
}

}  // namespace
}  // namespace host
