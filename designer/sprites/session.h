// designer/sprites/session.h — the operations on the designer's live editing session: recording
// dirty flags, ending placements, gestures and the open dialog, the whole-value rules of positions
// and angles and the number texts the panels show. The record itself is the scene's Session, so the
// scene pass and the sprite interface read the same object.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "common/json.h"
#include "designer/model/editor_model.h"
#include "designer/model/records.h"
#include "designer/scene/session.h"

namespace morlo::sprites {

using Session = scene::Session;

// Adds every non-empty flag to `dirty` and asks for a render, also when no flag is given.
void mark(Session& session, std::initializer_list<std::string_view> flags = {});
template <class... Flags>
  requires(sizeof...(Flags) > 0 && (std::is_convertible_v<const Flags&, std::string_view> && ...))
void mark(Session& session, const Flags&... flags) {
  mark(session, {std::string_view(flags)...});
}
// Asks for a render and adds no flag.
void mark_render(Session& session);
// Empties `dirty`; `need_render` stays as it is.
void clear_dirty(Session& session);

void clear_place(Session& session);
void clear_drag(Session& session);     // keeps drag_start
void clear_rotate(Session& session);   // keeps the pivot and the start angle
void clear_resize(Session& session);
void clear_marquee(Session& session);  // keeps both corners
void clear_list_drag(Session& session);  // keeps list_drag_start_xy
// Closes the open dialog and empties its drafts, then marks the modal layer. The colour, layer
// count, texture-browser and settings drafts and any open text edit stay as they are.
void close_modal(Session& session);

// A whole-pixel position (halves to even). Null, text that is no number, NaN and infinity give 0.
double as_pos(const Json& value);
double as_pos(double value);
// A whole-degree angle in [0, 360), by the same rounding and input rules.
double as_angle(const Json& value);
double as_angle(double value);
// The text of a number: an integer within 1e-6 of one, else six significant digits in the general
// format. NaN and infinity show as "0".
std::string fmt_num(double value);
// The position rounded as as_pos, as integer text; null gives "0".
std::string fmt_pos(const Json& value);
std::string fmt_pos(double value);
// as_angle as integer text followed by the degree sign.
std::string fmt_angle(const Json& value);
std::string fmt_angle(double value);

// A tool is armed or a placement is under way.
bool is_placing(const Session& session);
// A placement is under way, whatever the tool.
bool mid_place(const Session& session);

// The objects behind the two object fields, resolved in the model's current state on each use;
// null when absent or no longer found.
model::EditorObject* hitbox_action_target_object(const Session& session, model::EditorModel& model);
model::EditorObject* play_list_scroll_object(const Session& session, model::EditorModel& model);

}  // namespace morlo::sprites
