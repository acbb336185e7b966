// shell/runtime/tests/runtime_fixture.cpp — the helpers of runtime_fixture.h.
#include "shell/runtime/tests/runtime_fixture.h"

#include <algorithm>

#include "designer/model/project_document.h"

namespace morlo::runtime::testing {

// The conditions keep the order given here, and tests that walk the state's list, such as the
// banner tests, expect their names in that order.
ProjectBuilder::ProjectBuilder(std::vector<std::string> conditions) {
  auto& s = model.current();
  for (auto& c : conditions) s.conditions.push_back({c, false});
}

// The reference is to the object inside the model, so a caller can go on setting fields, as in
// text(...).box_width = 100, as long as it does so before document() writes the text.
EditorObject& ProjectBuilder::add(EditorObject o) { return model::append_object(model.current(), std::move(o)); }

EditorObject& ProjectBuilder::rect(std::string name, double x, double y, double w, double h,
                                   std::vector<std::string> tags) {
  return add({.name = std::move(name), .kind = std::string(model::KIND_RECTANGLE), .condition_tags = std::move(tags),
              .x = x, .y = y, .rect_w = w, .rect_h = h});
}

EditorObject& ProjectBuilder::text(std::string name, std::string text, double x, double y,
                                   std::vector<std::string> tags) {
  EditorObject o{.name = std::move(name), .kind = std::string(model::KIND_TEXTBOX), .condition_tags = std::move(tags),
                 .x = x, .y = y};
  o.text = std::move(text);
  return add(std::move(o));
}

// The two sizes are set on the finished dict, replacing any that project_to_dict wrote. The text
// is a snapshot: later changes to the builder do not reach it.
std::string ProjectBuilder::document(double scene_w, double scene_h) {
  model::EditorSettings settings;
  Json doc = model::project_to_dict(model, settings);
  doc["scene_w"] = scene_w;
  doc["scene_h"] = scene_h;
  return doc.dump();
}

// The console callback holds this, so a TestContext has to stay where it was built: a copy's
// callback would still write to the first one's lines.
TestContext::TestContext() {
  auto m = lines_mutex;
  context.console = [this, m](std::string_view line) {
    std::lock_guard lock(*m);
    lines.emplace_back(line);
  };
}

std::vector<std::string> TestContext::console() {
  std::lock_guard lock(*lines_mutex);
  return lines;
}

// Matches a whole line, not a part of one. No lock is taken here because console() takes it, and
// std::mutex must not be locked twice by one thread.
bool TestContext::printed(std::string_view line) {
  auto all = console();
  return std::find(all.begin(), all.end(), line) != all.end();
}

std::unique_ptr<PlayProject> load(TestContext& ctx, ProjectBuilder& builder, const LoadOptions& options) {
  return load_client_model_from_text(builder.document(), "test.json", ctx.context, options);
}

std::vector<std::string> active(PlayProject& project) { return project.model->active_condition_names(); }

}  // namespace morlo::runtime::testing
