// designer/scene/chrome_draw_lists.h — the designer chrome's draw input for one whole frame: plain lists
// of draw-argument records that the chrome builds from scratch on every call and then hands to the
// renderer in one go. The scene wallpaper appends itself here (append_scene_background) so the chrome
// can draw it under its panels.
#pragma once

#include <string>
#include <vector>

#include "shared_engine/draw_api.h"

namespace morlo::scene {

// One textbox call: the text and its options.
struct ChromeText {
  std::string text;
  engine::TextboxOptions options;
};

// A clickable area of the chrome and what a press there means to its host.
struct ChromeHit {
  std::string id;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct ChromeDrawLists {
  std::vector<engine::RectangleOptions> rectangles;
  std::vector<engine::LineOptions> lines;
  std::vector<ChromeText> texts;
  std::vector<engine::TriangleOptions> triangles;
  std::vector<engine::ImageRect> image_rects;
  // Drawn under every solid of the frame.
  std::vector<engine::ImageRect> background_image_rects;
  std::vector<ChromeHit> hits;
};

}  // namespace morlo::scene
