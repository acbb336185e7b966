// designer/interaction/play_lists.cpp — Play-mode list widgets.
#include "designer/interaction/play_lists.h"

#include <algorithm>
#include <cctype>

#include "designer/model/records.h"
#include "designer/scene/list_layout.h"

namespace morlo::interaction {

bool is_dropdown_list(const EditorObject& object) {
  if (object.kind != model::KIND_LIST) return false;
  std::string t = object.list_type;
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return t == "dropdown" || t == "drop_down" || t == "dropdown_menu" || t == "menu";
}

bool list_is_scrollable(const EditorObject& object) {
  return object.kind == model::KIND_LIST && !is_dropdown_list(object);
}

void list_dropdown_set_open(EditorObject& list, bool want_open) {
  try {
    scene::list_metrics(list);
    const double old_h = std::max(1.0, list.list_h > 0 ? list.list_h : list.rect_h);
    const double top = list.y - old_h / 2.0;
    list.list_dropdown_open = want_open;
    const scene::ListMetrics now = scene::list_metrics(list);
    list.y = top + now.h / 2.0;
  } catch (...) {
    list.list_dropdown_open = want_open;
  }
}

bool close_all_list_dropdowns(EditorModel* model) {
  if (!model) return false;
  bool any = false;
  for (auto& o : model->current().objects) {
    if (is_dropdown_list(*o) && o->list_dropdown_open) {
      list_dropdown_set_open(*o, false);
      any = true;
    }
  }
  return any;
}

}  // namespace morlo::interaction
