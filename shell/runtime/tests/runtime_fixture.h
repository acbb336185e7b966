// shell/runtime/tests/runtime_fixture.h — small played projects built in code, a client context
// with recorded console lines and fake services, and fake screen slots.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "designer/model/editor_model.h"
#include "shell/runtime/play_project.h"

namespace morlo::runtime::testing {

// A one-state project with these conditions (all off) and objects, as document text.
struct ProjectBuilder {
  model::EditorModel model;
  ProjectBuilder(std::vector<std::string> conditions = {});
  EditorObject& add(EditorObject o);
  EditorObject& rect(std::string name, double x, double y, double w, double h, std::vector<std::string> tags = {});
  EditorObject& text(std::string name, std::string text, double x, double y, std::vector<std::string> tags = {});
  std::string document(double scene_w = 1500, double scene_h = 1500);
};

// A context whose console lines are kept and whose services are fakes the test sets.
struct TestContext {
  ClientContext context;
  std::vector<std::string> lines;
  std::shared_ptr<std::mutex> lines_mutex = std::make_shared<std::mutex>();
  TestContext();
  bool printed(std::string_view line);
  std::vector<std::string> console();
};

std::unique_ptr<PlayProject> load(TestContext& ctx, ProjectBuilder& builder, const LoadOptions& options = {});
std::vector<std::string> active(PlayProject& project);

}  // namespace morlo::runtime::testing
