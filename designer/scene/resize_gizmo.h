// designer/scene/resize_gizmo.h — one way to read and set the width and height of any object, with
// an optional locked aspect ratio and snap step, and the four corner handles that resize the
// designer's primary selection by dragging. A drag snapshots the object when it starts, rebuilds the
// size from that snapshot on every move and restores it when the drag is cancelled.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "designer/model/geometry.h"
#include "designer/model/records.h"
#include "shared_engine/draw_api.h"

namespace morlo::scene {

using model::EditorObject;
using model::Point2;

inline constexpr double RESIZE_KNOB_R = 6.0;
inline constexpr double RESIZE_HIT_PAD = 4.0;
inline constexpr engine::Color RESIZE_HANDLE_COLOR{0.95, 0.75, 0.2, 1.0};
inline constexpr engine::Color RESIZE_HANDLE_CENTER_COLOR{0.12, 0.14, 0.18, 1.0};

// The run-time ratio parts (EditorObject::extras), never saved.
inline constexpr std::string_view RESIZE_RATIO_A = "resize_ratio_a";
inline constexpr std::string_view RESIZE_RATIO_B = "resize_ratio_b";

struct ObjectSize {
  double w = 1.0;
  double h = 1.0;
  bool operator==(const ObjectSize&) const = default;
};

// Width and height by kind, each at least 1: a line's length and thickness, a triangle's bounding
// box, a textbox's border box, the size fields of rectangles, textures and lists.
ObjectSize object_size(EditorObject& o);
// The rotation field, degrees.
double object_rotation_deg(const EditorObject& o);

// One corner handle: corner index (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left of the
// object's own frame), its world point and its radius.
struct CornerHandle {
  int index = 0;
  double x = 0, y = 0;
  double r = RESIZE_KNOB_R;
};
// The four handles of rectangles, textboxes, lists and textures; none for other kinds.
struct CornerHandles {
  std::array<CornerHandle, 4> handles{};
  int count = 0;
};
CornerHandles corner_world_points(EditorObject& o, double knob_r = RESIZE_KNOB_R);
// The first corner (in index order) whose handle, grown by pad, holds the point.
std::optional<int> corner_hit(EditorObject& o, double mx, double my, double pad = RESIZE_HIT_PAD);

// The stored ratio, initialised from the size when unset (below 0.01); never below 0.01.
double ensure_ratio_from_size(EditorObject& o);
// The nearest fraction with a denominator up to 64, the simpler one among equals.
std::pair<long long, long long> ratio_float_to_parts(std::optional<double> r);
// The ratio parts last set, else those of the ratio.
std::pair<long long, long long> ratio_int_parts(EditorObject& o);
// Stores the parts (each at least 1) and their ratio, and turns the ratio lock on.
void set_ratio_parts(EditorObject& o, long long a, long long b);

enum class SizeDriver { Width, Height };

struct SetSizeOptions {
  std::optional<bool> apply_ratio = std::nullopt;  // absent: the object's resize_ratio_lock
  std::optional<bool> apply_snap = std::nullopt;   // absent: the object's resize_snap_on
  std::optional<int> fixed_corner = std::nullopt;  // a corner (mod 4) that stays in place
  SizeDriver prefer = SizeDriver::Width;           // which side drives under the ratio lock
};
void set_object_size(EditorObject& o, double w, double h, const SetSizeOptions& options = {});

// Everything a resize may change, as it was when the drag started.
struct SizeSnapshot {
  std::string kind;
  double w = 1, h = 1;
  double cx = 0, cy = 0;
  double rotation = 0;
  double x = 0, y = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, line_width = 2;
  double tx0 = 0, ty0 = 0, tx1 = 0, ty1 = 0, tx2 = 0, ty2 = 0;
  double rect_w = 0, rect_h = 0;
  double list_w = 0, list_h = 0;
  double box_width = 0, box_height = 0;
};
SizeSnapshot size_snapshot(EditorObject& o);
// Puts the object back as the snapshot found it.
void restore_size_snapshot(EditorObject& o, const SizeSnapshot& snap);

// Resizes so the dragged corner follows the pointer and the opposite corner stays where it was at
// the start of the drag. A pointer past the fixed corner does not mirror the object.
void apply_corner_drag(EditorObject& o, int corner_index, double mx, double my, const SizeSnapshot& start);

// Each handle as two filled 16-sided polygons: the handle colour, then the dark centre.
void draw_resize_handles(engine::DrawApi& renderer, EditorObject& o);

}  // namespace morlo::scene
