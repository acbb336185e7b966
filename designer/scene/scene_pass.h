// designer/scene/scene_pass.h — the designer's scene view for one frame: the wallpaper, every
// visible object of the current state (textboxes after all other kinds, so a textbox is never hidden
// under a shape), the typed text and caret of an open inline edit, and in edit mode the selection
// chrome on top: a green frame and blue corner squares on every selected object, a magenta frame
// around the hitbox of a selected object that has one, and the rotate and resize handles of the
// primary selection. The designer's host calls draw_scene_geometry every frame; the client never does.
#pragma once

#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"
#include "designer/model/records.h"
#include "designer/scene/session.h"
#include "shared_engine/draw_api.h"

namespace morlo::scene {

using model::EditorModel;
using model::EditorObject;

inline constexpr engine::Color SEL_GREEN{0.16, 0.86, 0.35, 1.0};
inline constexpr engine::Color HB_MAGENTA{0.86, 0.24, 0.78, 1.0};
inline constexpr engine::Color SEL_HANDLE_COLOR{0.35, 0.55, 0.95, 1.0};
inline constexpr engine::Color CARET_COLOR{0.08, 0.08, 0.12, 1.0};
inline constexpr double SEL_FRAME_WIDTH = 2.0;
inline constexpr double HB_FRAME_WIDTH = 1.5;
inline constexpr double SEL_HANDLE_SIZE = 8.0;

// Queues the whole scene. Any of model, session and settings may be null: no model draws only the
// wallpaper, no session counts as edit mode with nothing being typed.
void draw_scene_geometry(engine::DrawApi& renderer, EditorModel* model, const Session* session,
                         const model::EditorSettings* settings);

enum class HitboxFrame { Hide, Show };

// The selection frame and corner squares of one object and, when asked, its hitbox frame.
void draw_selection_chrome(engine::DrawApi& renderer, EditorObject& o, HitboxFrame hitbox = HitboxFrame::Hide);

// Whether the object is in the selection: its key or a reference resolving to it in multi_objects,
// or the model's selected_object resolving to it.
bool is_selected(EditorModel& model, const Session* session, const EditorObject& o);

// The caret of the open text edit when it belongs to this textbox (unrotated, at the typed text's
// caret index).
void draw_textbox_edit_caret(engine::DrawApi& renderer, const EditorObject& o, const Session* session,
                             EditorModel* model);

// One 8 x 8 corner square centred on the point.
void draw_sel_handle(engine::DrawApi& renderer, double px, double py);

}  // namespace morlo::scene
