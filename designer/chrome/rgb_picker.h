// designer/chrome/rgb_picker.h — the draw-list chrome's RGB Values dialog: its click targets, added to a
// frame while the picker is open, and its picture, which the host draws in its overlay pass over the
// whole editor (no scrim: everything round the picker stays visible).
#pragma once

#include <span>

#include "designer/chrome/chrome_records.h"
#include "designer/scene/text_edit.h"

namespace morlo::chrome::detail {

// Appends the picker's targets, later ones on top: the backdrop, the channel fields, OK, Cancel,
// close, the fade band's buttons and stops, then the plane and the value strip. Reads the state only.
void register_rgb_picker_hits(ChromeDrawLists& lists, const ChromeState& state);

// Appends the picture. A channel edit of `edit` (kind "rgb_channel") shows its text in that field and
// is moved to the field's centre so the host's caret lands there; `edit` may be null.
void draw_rgb_picker(ChromeDrawLists& lists, const ChromeState& state, scene::TextEditController* edit);

}  // namespace morlo::chrome::detail

namespace morlo::chrome::detail {

// n opaque vertical slices from x0 to x1, slice s coloured by the stops at (s + 0.5) / n, always left
// to right: how the chrome shows a fade in a swatch or a preview.
void draw_gradient_slices(ChromeDrawLists& lists, std::span<const Rgb> stops, double x0, double y0, double x1, double y1,
                          int n);
// An unfilled rectangle in the colour.
void draw_outline(ChromeDrawLists& lists, const Rect& r, const model::LayoutColor& color);
// The dialogs' red close box with its "X".
void draw_close_box(ChromeDrawLists& lists, const Rect& r);
// OK on the hot button colour and Cancel on the plain one.
void draw_ok_cancel(ChromeDrawLists& lists, const Rect& ok, const Rect& cancel);

}  // namespace morlo::chrome::detail
