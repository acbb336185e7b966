// tests/fuzz/view_peek_fuzz.cpp — the early read of the window's view from the start of a played
// project: any text either gives the "Client" object alone or declines (never a crash, however deep
// the text nests); and on a document the full read takes, written back without repeated keys, it
// takes the object the full read finds there (and the scene size written before the model), or
// declines exactly where the full read holds no "Client" in the first state's objects.
// Input: the document text.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "common/json.h"
#include "designer/model/project_document.h"
#include "shell/runtime/names.h"
#include "shell/runtime/view_peek.h"
#include "tests/fuzz/fuzz_support.h"

using namespace morlo;
using namespace morlo::runtime;

namespace {

// The first state's first object named "Client" in a read document, found by plain lookups.
const Json* client_in(const Json& doc) {
  const auto model = doc.find("model");
  if (model == doc.end() || !model->is_object()) return nullptr;
  const auto states = model->find("states");
  if (states == model->end() || !states->is_array() || states->empty() || !states->front().is_object())
    return nullptr;
  const auto objects = states->front().find("objects");
  if (objects == states->front().end() || !objects->is_array()) return nullptr;
  for (const Json& o : *objects) {
    if (!o.is_object()) continue;
    const auto name = o.find("name");
    if (name != o.end() && name->is_string() && name->get_ref<const std::string&>() == CLIENT_OBJECT) return &o;
  }
  return nullptr;
}

// The scene size as far as the root shows it before its "model" (the early read stops inside the
// model; a size written after it is the full load's to apply).
double size_before_model(const Json& doc, const char* key, double fallback) {
  double v = 0;
  for (const auto& [k, value] : doc.items()) {
    if (k == "model") break;
    if (k == key) v = value.is_number() ? value.get<double>() : 0.0;
  }
  return v != 0 ? v : fallback;
}

std::string as_written(const EditorObject& o) {
  return model::object_to_dict(o).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void require_client_alone(const PlayProject& p, const char* what) {
  fuzz::require(p.model && p.model->states.size() == 1 && p.model->states.front()->objects.size() == 1 &&
                    p.model->states.front()->objects.front()->name == CLIENT_OBJECT,
                what);
  fuzz::require(p.view.w >= 1 && p.view.h >= 1, "the view is at least one unit each way");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Not cut short: a document nested deeper than a short cut would hold is what the bound is for.
  const std::string_view text = fuzz::as_text(data, size);
  ClientContext context;
  context.console = [](std::string_view) {};
  if (const auto early = peek_client_view(text, context)) require_client_alone(*early, "an early view holds the Client alone");

  const JsonParse parsed = parse_json(text);
  if (!parsed.ok || !parsed.value.is_object()) return 0;
  std::string written;
  try {
    written = dump_json(parsed.value, -1);
  } catch (const std::exception&) {
    return 0;  // a number JSON cannot hold
  }
  const Json* client = client_in(parsed.value);
  std::string expected;
  if (client) {
    try {
      expected = as_written(model::object_from_dict(*client));
    } catch (const std::exception&) {
      client = nullptr;  // an object the reader refuses gives no early view either
    }
  }
  const auto early = peek_client_view(written, context);
  fuzz::require((early != nullptr) == (client != nullptr),
                "the early read finds a Client exactly where the full read has one", fuzz::preview(written));
  if (!early) return 0;
  require_client_alone(*early, "an early view holds the Client alone");
  const PlayProject fresh;
  fuzz::require(early->scene_w == size_before_model(parsed.value, "scene_w", fresh.scene_w) &&
                    early->scene_h == size_before_model(parsed.value, "scene_h", fresh.scene_h),
                "the early read takes the scene size written before the model", fuzz::preview(written));
  fuzz::require(as_written(*early->model->states.front()->objects.front()) == expected,
                "the early read takes the object the full read finds", fuzz::preview(written));
  return 0;
}
