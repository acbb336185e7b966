// tools/client_ui/client_ui.cpp — the played project assembled from its sections in the layout
// document's order, the font check that keeps every measure real, and the writing of the file and
// the covers.
#include "tools/client_ui/client_ui.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "common/files.h"
#include "shared_engine/font_registry.h"
#include "shared_engine/text_batch.h"
#include "tools/client_ui/sections.h"

namespace morlo::client_ui {

namespace {

// Assembles the client's interface as a project in memory and writes it to disk with the cover
// images. The fonts are checked first, because text boxes are sized from measured text. A single
// root state then gets its conditions, and one Layout passes through the section functions, each
// adding to that same state, so the order of the calls sets the order of the objects. Any
// GeneratorError on the way ends the build.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The font must resolve to one of the accepted files and lay out a text.
void require_font(std::string_view id, bool bold, std::initializer_list<std::string_view> accepted,
                  std::string_view what) {
  const auto path = engine::resolve_font_path(id, bold);
  const std::string file = path ? lower(path->filename().string()) : std::string();
  // Compares the start of the file name without regard to case. A font that did not resolve has an
  // empty name here, which matches no stem.
  const bool known = std::any_of(accepted.begin(), accepted.end(),
                                 [&](std::string_view stem) { return file.starts_with(lower(std::string(stem))); });
  if (!path || !known) {
    throw GeneratorError("the font " + std::string(what) + " (\"" + std::string(id) + "\"" + (bold ? ", bold" : "") +
                         ") cannot be loaded" + (path ? ": it resolves to " + path->string() : std::string()) +
                         "; run scripts/setup, which fetches Lilita One and installs fonts-liberation2");
  }
  // A file can resolve and still be unusable, so a sample is measured with zero padding, leaving
  // the width to the text alone.
  try {
    const engine::BorderBox box = engine::measure_textbox_border_box(
        "Morlo", {.font_type = id, .font_size = 20, .bold = bold, .pad_top = 0, .pad_bottom = 0, .pad_left = 0,
                  .pad_right = 0});
    // Caught just below and thrown again with the font's name and path added.
    if (!std::isfinite(box.width) || box.width <= 0) throw GeneratorError("no width");
  } catch (const std::exception& e) {
    throw GeneratorError("the font " + std::string(what) + " (" + path->string() + ") cannot lay out text: " + e.what());
  }
}

}  // namespace

void require_layout_fonts() {
  require_font(detail::FONT_L, false, {"LilitaOne"}, "Lilita One");
  // The dot in "arial." matters because stems are compared as prefixes: it accepts arial.ttf but
  // not arialbd.ttf, the bold face.
  require_font(detail::FONT_A, false, {"LiberationSans-Regular", "arial."}, "Liberation Sans");
  require_font(detail::FONT_A, true, {"LiberationSans-Bold", "arialbd."}, "Liberation Sans Bold");
}

model::ProjectContent build_client_ui_project() {
  require_layout_fonts();
  model::ProjectContent project;
  model::EditorModel& m = project.model;
  // Drops whatever states a new model starts with, so the root state is at index 0, where
  // state_path and current_state_index point.
  m.states.clear();
  m.states.push_back(std::make_unique<model::EditorState>());
  model::EditorState& state = *m.states.front();
  state.name = std::string(ROOT_STATE);
  m.state_path = {0};
  m.current_state_index = 0;

  detail::add_conditions(state);
  detail::Layout out(state);
  detail::chrome_and_top_bar(out);
  detail::sign_in_and_registration(out);
  detail::home(out);
  detail::store_and_free_games(out);
  detail::game_pages(out);
  detail::library(out);
  detail::profile(out);
  detail::settings_page(out);
  detail::events_list(out);
  detail::events_create(out);
  detail::events_detail(out);
  detail::events_match(out);
  detail::results(out);
  detail::brackets(out);
  detail::friends_and_chat(out);
  detail::payment_methods_menu(out);
  detail::purchase_complete(out);
  detail::payment_form(out);
  detail::dialogs(out);
  detail::parked_names(out);
  return project;
}

Json client_ui_document(model::ProjectContent& project) { return model::project_to_dict(project.model, project.settings); }

void write_client_ui(const std::filesystem::path& out) {
  // Built completely before anything is written, so a missing font or a broken layout rule leaves
  // the output folder untouched.
  model::ProjectContent project = build_client_ui_project();
  const std::filesystem::path file = out / PROJECT_FILE;
  // Makes the project's folder; write_cover_images creates the covers' folder itself.
  std::filesystem::create_directories(file.parent_path());
  write_json_atomic(file, client_ui_document(project));
  write_cover_images(out / COVERS_DIR);
}

}  // namespace morlo::client_ui
