// designer/sprites/hitboxes.cpp — adding, dropping and finding click boxes.
#include "designer/sprites/hitboxes.h"

#include <algorithm>

namespace morlo::sprites {

// Keeps the click boxes in a single vector whose order is the stacking order: adding appends at
// the top, lookup walks from the back, and restacking reorders the same vector in place.
void HitList::add(double x0, double y0, double x1, double y1, std::string_view kind, std::string_view id,
                  std::string_view data) {
  boxes.push_back(HitBox{x0, y0, x1, y1, std::string(kind), std::string(id), std::string(data)});
}

void HitList::remove_kinds(std::span<const std::string_view> kinds) {
  if (kinds.empty()) return;
  std::erase_if(boxes, [&](const HitBox& b) { return std::ranges::find(kinds, b.kind) != kinds.end(); });
}

// The result points into `boxes`, so a later add, removal or restack can leave it dangling or on
// another box.
const HitBox* HitList::hit(double x, double y) const {
  for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
    if (it->contains(x, y)) return &*it;
  }
  return nullptr;
}

namespace {

bool is_modal_kind(std::string_view kind) { return std::ranges::find(MODAL_KINDS, kind) != MODAL_KINDS.end(); }

bool is_rgb_column_box(const HitBox& b) {
  if (b.kind == hit_kind::RGB_SWATCH) return true;
  return (b.kind == hit_kind::SECTION_SCROLL_UP || b.kind == hit_kind::SECTION_SCROLL_DOWN) && b.id == "10";
}

}  // namespace

void restack_for_modal(HitList& hits) {
  auto& boxes = hits.boxes;
  // Two splits give three groups: first the dialog's and the column's boxes move behind the rest,
  // then the dialog's go before the column's. Both are stable because order within a group decides
  // which box wins.
  auto mid = std::stable_partition(boxes.begin(), boxes.end(),
                                   [](const HitBox& b) { return !is_modal_kind(b.kind) && !is_rgb_column_box(b); });
  std::stable_partition(mid, boxes.end(), [](const HitBox& b) { return is_modal_kind(b.kind); });
}

}  // namespace morlo::sprites
