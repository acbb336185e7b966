// tests/fuzz/client_load_fuzz.cpp — the played project as the runtime loads it, with the window
// background baked from its "Client" object: any document either loads or is refused with an
// error (never a crash or an unbounded allocation); a refused Client size is refused by the check of
// the source run's copy as well; and a bake is always within its bounds, its pixels exactly w x h.
// Input: the document text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>

#include "shell/runtime/client_bake.h"
#include "shell/runtime/play_project.h"
#include "tests/fuzz/fuzz_support.h"

using namespace morlo;
using namespace morlo::runtime;

namespace {

// Every inner layer repaints its box: beyond this much work per input the fuzzer would only wait.
constexpr double MAX_BAKE_WORK = 16e6;

EditorObject* client_of(PlayProject& p) {
  if (!p.model || p.model->states.empty()) return nullptr;
  for (auto& o : p.model->states.front()->objects)
    if (o && o->name == CLIENT_OBJECT) return o.get();
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, std::min<std::size_t>(size, 64 * 1024));
  ClientContext context;
  context.console = [](std::string_view) {};
  std::unique_ptr<PlayProject> project;
  try {
    project = load_client_model_from_text(text, "client_ui.json", context,
                                          {.bake_background = false, .load_covers = false});
  } catch (const std::exception&) {
    return 0;  // refused with its message
  }
  fuzz::require(project && project->model, "a load that returns gives a project");
  fuzz::require(project->view.w >= 1 && project->view.h >= 1, "the view is at least one unit each way");

  EditorObject* client = client_of(*project);
  std::optional<BakeSize> baked;
  try {
    if (client) baked = client_bake_size(*client);
  } catch (const std::exception&) {
  }
  bool copy_taken = true;
  try {
    check_client_project_text(text);
  } catch (const std::exception&) {
    copy_taken = false;
  }
  fuzz::require(copy_taken == (!client || baked.has_value()),
                "the source run's check refuses exactly the Client sizes the bake refuses");
  if (client && !baked) {
    bool refused = false;
    try {
      load_client_model_from_text(text, "client_ui.json", context, {.load_covers = false});
    } catch (const std::exception&) {
      refused = true;
    }
    fuzz::require(refused, "a load with a Client beyond the bounds is refused before its bake");
    return 0;
  }
  if (!baked) return 0;
  fuzz::require(baked->w >= 2 && baked->h >= 2 && baked->w <= MAX_BAKE_SIDE && baked->h <= MAX_BAKE_SIDE &&
                    static_cast<double>(baked->w) * baked->h <= MAX_BAKE_PIXELS,
                "a baked size is within the bounds");
  const double work = static_cast<double>(baked->w) * baked->h * (1.0 + static_cast<double>(client->rect_layer_colors.size()));
  if (work > MAX_BAKE_WORK) return 0;
  try {
    project = load_client_model_from_text(text, "client_ui.json", context, {.load_covers = false});
  } catch (const std::exception& e) {
    fuzz::fail("a document that loads also loads with its Client within the bounds baked", e.what());
  }
  fuzz::require(project->client_bg_tex.has_value(), "a Client within the bounds gives a texture");
  const TextureRecord& tex = *project->client_bg_tex;
  fuzz::require(tex.w == baked->w && tex.h == baked->h, "the texture has the checked size");
  fuzz::require(tex.rgba && tex.rgba->size() == static_cast<std::size_t>(tex.w) * tex.h * 4, "the texture holds w x h pixels");
  return 0;
}
