// screens/clip_scroll.h — a scrolling grid of cards cut to a window: the played project authors one
// template card, a window rectangle and a scrollbar track; the list hides them and draws one moved
// copy of the template per item, records where each visible card went (for presses), and scrolls by
// the wheel, by dragging the thumb or by a press on the track.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/color_spec.h"
#include "shared_engine/draw_api.h"
#include "shell/runtime/play_project.h"

namespace morlo::screens {

inline constexpr double WHEEL_PX = 48;
inline constexpr double THUMB_MIN = 28;
inline constexpr double TRACK_INSET = 8;
inline constexpr double THUMB_HIT_PAD = 10;

// (left, top, right, bottom) in design coordinates.
struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const Box&) const = default;
};

// The box of an object: its hit box, else its centre and size; absent below 1 x 1 or for null.
std::optional<Box> object_box(runtime::EditorObject* o);
// Edges included, whatever the order of the corners.
bool box_contains(const Box& b, double x, double y);
std::optional<Box> box_intersect(const Box& a, const Box& b);
void hide_object(runtime::EditorObject& o);

struct ListGeometry {
  Box clip, content;
  double origin_x = 0, origin_y = 0;
  double card_w = 0, card_h = 0;
  std::vector<double> col_xs;
  int n_cols = 1;
  double pitch = 0;
  double max_scroll = 0;
  int n_items = 0;
  double track_x = 0, track_w = 14, track_y0 = 0, track_y1 = 0, track_h = 1;
  Rgb track_col = {0.21, 0.21, 0.21};
  double thumb_y0 = 0, thumb_y1 = 0, thumb_h = 0;
};

struct CardHit {
  Box box;
  int index = 0;
};

struct TemplatePart {
  std::string name;
  std::string role;  // empty: the object's text is left as authored
};

// What a press on the list did.
struct ListPress {
  bool scroll = false;           // on the scrollbar
  std::optional<int> index = {};  // on this item's card
  bool taken() const { return scroll || index.has_value(); }
};

class ClipList {
 public:
  using TextFn = std::function<std::string(int index, std::string_view role)>;

  ClipList(std::string name, std::string clip_name, std::string track_name, std::vector<std::string> hide_names,
           std::vector<TemplatePart> parts, std::vector<std::string> column_rects);

  std::vector<std::string> all_card_names() const;
  void hide_chrome(runtime::PlayProject& project);
  void hide_named(runtime::PlayProject& project, const std::vector<std::string>& names);
  std::optional<Box> clip_box(runtime::PlayProject& project);
  // Absent when the window, the template's first object or its box is missing.
  const std::optional<ListGeometry>& layout(runtime::PlayProject& project, int n_items);
  std::optional<std::pair<double, double>> item_center(int index) const;
  bool wheel(runtime::PlayProject& project, double sx, double sy, double yoff, int n_items);
  ListPress press(runtime::PlayProject& project, double sx, double sy, int n_items);
  bool drag(double sy);
  void release() { drag_ = false; }
  void draw(engine::DrawApi& renderer, runtime::PlayProject& project, int n_items, const TextFn& text,
            const std::vector<std::string>& extra_hide = {});

  const std::string& name() const { return name_; }
  double scroll = 0;
  bool dragging() const { return drag_; }
  const std::vector<CardHit>& hits() const { return hits_; }
  const std::optional<ListGeometry>& geom() const { return geom_; }

 private:
  void draw_clone(engine::DrawApi& renderer, runtime::EditorObject& o, double dx, double dy, const Box& window,
                  const std::string* text);
  void draw_scrollbar(engine::DrawApi& renderer);
  void draw_below_mask(engine::DrawApi& renderer, runtime::PlayProject& project);

  std::string name_, clip_name_, track_name_;
  std::vector<std::string> hide_names_;
  std::vector<TemplatePart> parts_;
  std::vector<std::string> column_rects_;
  bool drag_ = false;
  double grab_ = 0;
  std::vector<CardHit> hits_;
  std::optional<ListGeometry> geom_;
  std::string text_scratch_;
};

}  // namespace morlo::screens
