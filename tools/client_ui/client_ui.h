// tools/client_ui/client_ui.h — the played project ui_scenes/client_ui.json, built in memory from the
// layout document section by section, written through the project document writer, and the four
// store cover images written beside it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/json.h"
#include "designer/model/project_document.h"

namespace morlo::client_ui {

// The played project's root state and its scene size.
inline constexpr std::string_view ROOT_STATE = "Client UI";
inline constexpr double SCENE_SIZE = 1500.0;

// Thrown when a font the layout is measured with cannot be loaded, or the layout breaks one of its
// own rules while it is built.
struct GeneratorError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Stops with a GeneratorError unless "lilitaone" (Lilita One) and "arial" (Liberation Sans, regular
// and bold) load, so nothing is ever measured with the fallback estimate.
void require_layout_fonts();

// The whole project: one root state with its conditions and objects, and the designer settings at
// their defaults. Calls require_layout_fonts first.
model::ProjectContent build_client_ui_project();

// The document map as the writer gives it (version, scene_w, scene_h, model, settings).
Json client_ui_document(model::ProjectContent& project);

// The four covers, as PNG files in `dir`: tavlo_3d.png and stakkor_3d.png at 1280 x 720,
// tavlo_3d_detail.png and stakkor_3d_detail.png at 1488 x 838. The same call writes the same bytes.
void write_cover_images(const std::filesystem::path& dir);

// Relative to an install folder (where the client program stands).
inline constexpr std::string_view PROJECT_FILE = "ui_scenes/client_ui.json";
inline constexpr std::string_view COVERS_DIR = "assets/store";

// The project at out/ui_scenes/client_ui.json and the covers in out/assets/store.
void write_client_ui(const std::filesystem::path& out);

}  // namespace morlo::client_ui
