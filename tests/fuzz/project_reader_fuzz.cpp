// tests/fuzz/project_reader_fuzz.cpp — a project document as the designer and the client load it: the
// text through the general parser, then the model and settings readers, then every layer routine the
// renderer runs on each object. A document that reads must write, and that written document must read
// back to the same document; stored fade directions must come back as written.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/json.h"
#include "designer/model/layer_colors.h"
#include "designer/model/project_document.h"
#include "tests/fuzz/document_checks.h"

using namespace morlo;
using namespace morlo::model;

namespace {

// What drawing a read project does first: the layer colour and gap lists of every object, sized
// by its stored layer counts.
void touch_layers(EditorModel& model) {
  std::vector<EditorState*> todo;
  for (auto& root : model.states) todo.push_back(root.get());
  while (!todo.empty()) {
    EditorState* state = todo.back();
    todo.pop_back();
    for (auto& object : state->objects) {
      ensure_text_layer_colors(*object);
      ensure_underline_layer_colors(*object);
      ensure_tri_layer_colors(*object);
      ensure_rect_layer_colors(*object);
      ensure_text_layer_gaps(*object);
      ensure_underline_layer_gaps(*object);
      ensure_tri_layer_gaps(*object);
      ensure_rect_layer_gaps(*object);
    }
    for (auto& child : state->children) todo.push_back(child.get());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const JsonParse parsed = parse_json(fuzz::as_text(data, size));
  if (!parsed.ok || !parsed.value.is_object()) return 0;

  ProjectContent content;
  if (!fuzz::read_or_refuse([&] { content = project_from_dict(parsed.value); }, "a project reads or is refused"))
    return 0;

  Json written;
  std::string text;
  try {
    written = project_to_dict(content.model, content.settings);
    text = dump_json(written);
  } catch (const std::exception& e) {
    fuzz::fail("a project that reads can be written", e.what());
  }
  fuzz::require_fade_spellings_kept(parsed.value, written, "a project's fade directions are written as read");

  ProjectContent again;
  try {
    again = project_from_dict(parse_project_text(text));
  } catch (const std::exception& e) {
    fuzz::fail("a written project reads back", e.what());
  }
  const Json rewritten = project_to_dict(again.model, again.settings);
  fuzz::require(rewritten == written, "a written project reads back to the same document",
                fuzz::shown(rewritten));

  fuzz::read_or_refuse([&] { touch_layers(content.model); }, "layer lists of a read project can be built");
  return 0;
}
