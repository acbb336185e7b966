// designer/scene/chrome_draw_lists.h — the designer chrome's draw input for one whole frame: plain lists
// of draw-argument records that the chrome builds from scratch on every call and then hands to the
// renderer in one go. The scene wallpaper appends itself here (append_scene_background) so the chrome
// can draw it under its panels.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "designer/model/editor_layout.h"
#include "shared_engine/draw_api.h"

namespace morlo::scene {

// One textbox call: the text and its options.
struct ChromeText {
  std::string text;
  engine::TextboxOptions options;
};

// A clickable area of the chrome and what a press there means to its host. The edit fields let the
// host open an in-place edit on exactly the text the chrome drew there, at its place, size and weight.
struct HitTarget {
  model::Rect rect{};  // half-open
  std::string kind{};
  int index = 0;  // list index, section, depth or value, by kind
  std::string name{};
  std::string edit_kind{};  // empty: no in-place edit starts here
  std::string edit_text{};
  double text_x = 0.0, text_y = 0.0;  // where the edited text is drawn
  double font_size = 15.0;
  bool bold = false;
  std::optional<std::array<int, 3>> rgb{};  // a colour carried by the target, 0..255
};

struct ChromeDrawLists {
  std::vector<engine::RectangleOptions> rectangles;
  std::vector<engine::LineOptions> lines;
  std::vector<ChromeText> texts;
  std::vector<engine::TriangleOptions> triangles;
  std::vector<engine::ImageRect> image_rects;
  // Drawn under every solid of the frame.
  std::vector<engine::ImageRect> background_image_rects;
  // In registration order: a press belongs to the last target that contains it.
  std::vector<HitTarget> hits;
};

}  // namespace morlo::scene
