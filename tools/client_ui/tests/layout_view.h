// tools/client_ui/tests/layout_view.h — what the contract and preview tests share: the played project
// as the client reads it (written by the generator, read back by the document reader), and small
// look-ups by name and condition.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "designer/model/project_document.h"
#include "designer/scene/object_geometry.h"

namespace morlo::client_ui::testing {

// A fresh copy of the generated project, read back from its document text (built once per process).
model::ProjectContent read_back_project();

model::EditorState& root(model::ProjectContent& project);

// Every object of that name, in object order.
std::vector<model::EditorObject*> find_all(model::ProjectContent& project, std::string_view name);
// The first object of that name, or null.
model::EditorObject* find(model::ProjectContent& project, std::string_view name);
// Its index in the object order, or -1.
int index_of(model::ProjectContent& project, std::string_view name);

bool has_tag(const model::EditorObject& o, std::string_view tag);
bool has_any_tag(const model::EditorObject& o, const std::vector<std::string>& tags);

// Exactly these conditions on.
void switch_on(model::ProjectContent& project, const std::vector<std::string>& on);

// The eighteen page conditions the client navigates between.
const std::vector<std::string>& page_conditions();
// The four Friends/Chat modes.
const std::vector<std::string>& friends_chat_modes();

}  // namespace morlo::client_ui::testing
