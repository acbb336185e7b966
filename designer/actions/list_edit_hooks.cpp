// designer/actions/list_edit_hooks.cpp — the entries the typed-edit operations install for the lists.
#include "designer/actions/list_edit_hooks.h"

namespace morlo::actions {

ListEditHooks& list_edit_hooks() {
  static ListEditHooks hooks;
  return hooks;
}

void commit_open_edit(model::EditorModel& model, model::EditorSettings& settings, sprites::Session& session) {
  if (session.editing_text && list_edit_hooks().commit_edit) list_edit_hooks().commit_edit(model, settings, session);
}

}  // namespace morlo::actions
