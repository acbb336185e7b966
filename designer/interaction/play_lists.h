// designer/interaction/play_lists.h — the list widgets of the Play-mode preview: dropdowns that open,
// close and pick a row, friends-search toolbars and rows, the wheel and the scrollbar thumb. Each
// does nothing in Edit mode, except the thumb drag and release and the closing of dropdowns.
#pragma once

#include "designer/actions/selection.h"

namespace morlo::interaction {

using actions::EditorModel;
using actions::EditorObject;
using actions::Session;

bool is_dropdown_list(const EditorObject& object);
bool list_is_scrollable(const EditorObject& object);
// Opens or closes a dropdown keeping its top edge where it is.
void list_dropdown_set_open(EditorObject& list, bool want_open);
bool close_all_list_dropdowns(EditorModel* model);

bool try_friends_search_click(EditorModel& model, Session& session, EditorObject& list, double mx, double my);
bool try_list_dropdown_click(EditorModel& model, Session& session, EditorObject& list, double mx, double my);
bool play_mode_list_wheel(EditorModel& model, Session& session, double mx, double my, double wheel_dy);
bool play_mode_list_scrollbar_press(EditorModel& model, Session& session, double mx, double my);
bool play_mode_list_scrollbar_drag(EditorModel& model, Session& session, double mx, double my);
void play_mode_list_scrollbar_release(Session& session);

}  // namespace morlo::interaction
