// designer/chrome/chrome_frame.h — the designer's whole older editor frame in one call: backgrounds,
// the scene label, the right panel with the top bar and the Create Object panel, the six-section
// bottom strip with its lists, the caret of the open edit and the targets of whichever dialogs are
// open, above the frame's own. The dialogs' pictures are the host's to draw over it.
#pragma once

#include "designer/chrome/chrome_records.h"
#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"
#include "designer/scene/text_edit.h"

namespace morlo::chrome {

// A new frame. Besides the lists it changes only the scroll fields of `ui`, the States column's
// extra width, the listed variables' values and value controls, what the Create Object panel brings
// into step on the selected objects, and the open edit's place. Null settings mean defaults.
ChromeDrawLists build_chrome(ChromeState& ui, model::EditorModel& model, scene::TextEditController* text_edit = nullptr,
                             model::EditorSettings* settings = nullptr);

// The same frame into kept lists: every list is cleared and refilled, so its storage serves again.
void build_chrome(ChromeDrawLists& out, ChromeState& ui, model::EditorModel& model,
                  scene::TextEditController* text_edit = nullptr, model::EditorSettings* settings = nullptr);

namespace detail {

// The "Scene" label's grey for a background colour: dark on a light background, light otherwise.
model::LayoutColor scene_label_color(const Rgb& background);

// Whether the frame draws the open edit's caret: only where no dialog with fields of its own covers
// the text being edited.
bool caret_due(const ChromeState& ui, const scene::TextEditController* text_edit);

}  // namespace detail

}  // namespace morlo::chrome
