// designer/actions/modal_snapshot.cpp — the Cancel snapshot of the object dialogs.
#include "designer/actions/modal_snapshot.h"

#include <memory>

#include "designer/scene/object_bake.h"

namespace morlo::actions {

namespace {

// Keeps a copy of the dialog's editable fields inside the object's own attachments, under one
// fixed key. Taking a snapshot replaces the one already held, restoring writes the fields back and
// removes the entry, and dropping just removes it, so one snapshot serves at most one Cancel.
constexpr std::string_view ATTACHMENT = "modal_cancel";

// The struct's members, the copy and the restore all expand this one list, so a field added here
// joins all three. A name must be a member of EditorObject, because decltype takes the type from
// there.
#define MORLO_CANCEL_FIELDS(X)                                                                      \
  X(pad_top) X(pad_bottom) X(pad_left) X(pad_right) X(border) X(border_width) X(rect_width)         \
  X(box_width) X(box_height) X(rect_w) X(rect_h) X(rect_x0) X(rect_y0) X(rect_x1) X(rect_y1)        \
  X(underlined) X(underline_offset) X(color) X(text_layers) X(text_layer_colors) X(text_layer_gaps) \
  X(underline_layers) X(underline_layer_colors) X(underline_layer_gaps) X(tri_layers)               \
  X(tri_layer_colors) X(tri_layer_gaps) X(rect_layers) X(rect_layer_colors) X(rect_layer_gaps)      \
  X(list_btn_layers) X(list_btn_layer_colors) X(list_btn_layer_gaps) X(list_btn_tri_layers)         \
  X(list_btn_tri_layer_colors) X(list_btn_tri_layer_gaps) X(list_btn_bg) X(list_btn_tri)

struct CancelSnapshot final : model::RuntimeAttachment {
#define MORLO_DECLARE_CANCEL_FIELD(f) decltype(model::EditorObject::f) f;
  MORLO_CANCEL_FIELDS(MORLO_DECLARE_CANCEL_FIELD)
#undef MORLO_DECLARE_CANCEL_FIELD
};

}  // namespace

void take_cancel_snapshot(model::EditorObject& o) {
  auto snap = std::make_shared<CancelSnapshot>();
#define MORLO_TAKE_CANCEL_FIELD(f) snap->f = o.f;
  MORLO_CANCEL_FIELDS(MORLO_TAKE_CANCEL_FIELD)
#undef MORLO_TAKE_CANCEL_FIELD
  o.attachments[std::string(ATTACHMENT)] = std::move(snap);
}

bool restore_cancel_snapshot(model::EditorObject& o) {
  const auto it = o.attachments.find(ATTACHMENT);
  if (it == o.attachments.end()) return false;
  // An attachment of some other type under this key casts to null: no field is written, yet the
  // entry is still erased and the result is false.
  const auto* snap = dynamic_cast<const CancelSnapshot*>(it->second.get());
  if (snap != nullptr) {
#define MORLO_RESTORE_CANCEL_FIELD(f) o.f = snap->f;
    MORLO_CANCEL_FIELDS(MORLO_RESTORE_CANCEL_FIELD)
#undef MORLO_RESTORE_CANCEL_FIELD
  }
  o.attachments.erase(it);
  scene::mark_bake_dirty(o);
  return snap != nullptr;
}

void drop_cancel_snapshot(model::EditorObject& o) {
  if (const auto it = o.attachments.find(ATTACHMENT); it != o.attachments.end()) o.attachments.erase(it);
}

}  // namespace morlo::actions
