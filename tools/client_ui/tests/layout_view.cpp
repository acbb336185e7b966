// tools/client_ui/tests/layout_view.cpp — the generated project as the tests read it.
#include "tools/client_ui/tests/layout_view.h"

#include <algorithm>

#include "tools/client_ui/client_ui.h"

namespace morlo::client_ui::testing {

// Only the document text is cached, by a static set on the first call. Each call parses it again,
// so a test that switches conditions or moves objects changes its own project alone. If the build
// throws, the static stays unset and the next call tries again.
model::ProjectContent read_back_project() {
  static const std::string text = [] {
    model::ProjectContent built = build_client_ui_project();
    return client_ui_document(built).dump(2);
  }();
  return model::project_from_dict(model::parse_project_text(text));
}

// The reference points into the project, which must outlive it. `at(0)` throws when there is no
// state, so a broken document does not go on as a bad reference.
model::EditorState& root(model::ProjectContent& project) { return *project.model.states.at(0); }

// The pointers are borrowed: the project keeps ownership. No match gives an empty list, and a
// caller can check for duplicates by its size.
std::vector<model::EditorObject*> find_all(model::ProjectContent& project, std::string_view name) {
  std::vector<model::EditorObject*> out;
  for (auto& o : root(project).objects) {
    if (o->name == name) out.push_back(o.get());
  }
  return out;
}

model::EditorObject* find(model::ProjectContent& project, std::string_view name) {
  auto all = find_all(project, name);
  return all.empty() ? nullptr : all.front();
}

int index_of(model::ProjectContent& project, std::string_view name) {
  const auto& objects = root(project).objects;
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->name == name) return static_cast<int>(i);
  }
  return -1;
}

bool has_tag(const model::EditorObject& o, std::string_view tag) {
  return std::find(o.condition_tags.begin(), o.condition_tags.end(), tag) != o.condition_tags.end();
}

bool has_any_tag(const model::EditorObject& o, const std::vector<std::string>& tags) {
  return std::any_of(tags.begin(), tags.end(), [&](const std::string& t) { return has_tag(o, t); });
}

// Replaces the whole set instead of adding to it: with {"Home"}, Login, which starts on, goes off.
// A name in the list that matches no condition is passed over silently.
void switch_on(model::ProjectContent& project, const std::vector<std::string>& on) {
  for (auto& c : root(project).conditions) {
    c.active = std::find(on.begin(), on.end(), c.name) != on.end();
  }
}

// The Events confirmation counts as a page here, so a check for plain pages has to exclude it
// separately.
const std::vector<std::string>& page_conditions() {
  static const std::vector<std::string> pages = {
      "Home",           "Store",          "Library",           "Profile",          "Settings",
      "Free Games",     "Events Base",    "Events: Match",     "Events: Create",   "Events: Detail",
      "Game: 3D Tavlo", "Events: Results", "Game: 3D Stakkor", "Events: Bracket 16", "Events: Bracket 32",
      "Events: Bracket 64", "Events: Bracket 128", "Events: Are you Sure?"};
  return pages;
}

const std::vector<std::string>& friends_chat_modes() {
  static const std::vector<std::string> modes = {"Friends List", "Chat: Friends On", "Chat: Friends Off",
                                                 "Friends, Chat closed"};
  return modes;
}

}  // namespace morlo::client_ui::testing
