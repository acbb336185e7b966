// designer/actions/export_settings.h — the three small dialogs that change the project outside the
// scene: the Export confirmation, the Settings dialog's scene background and the texture browser
// (its listing, its opening and a pick), with the Settings dialog's native file dialog.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"
#include "designer/sprites/session.h"

namespace morlo::actions {

using model::EditorModel;
using model::EditorSettings;
using sprites::Session;

void open_export_confirm(Session& session);
void run_export_game(EditorModel& model, const EditorSettings& settings, Session& session);

// Prints "[settings] disabled": no press opens the Settings dialog.
void open_settings(Session& session, const EditorSettings& settings);
// Fills the Settings drafts from the project's scene background, so that an OK without edits
// keeps the background as it is. Whatever opens the dialog calls it first.
void seed_settings_drafts(Session& session, const EditorSettings& settings);
void apply_settings(Session& session, EditorSettings& settings);

// The stored backgrounds, newest first, then the image files of the designer's and the active
// game's folders, each once, as absolute resolved paths.
std::vector<std::string> list_project_textures();
void open_texture_browser(Session& session, const EditorSettings* settings = nullptr,
                          std::string_view purpose = "background");
void apply_texture_browser_pick(Session& session, EditorSettings& settings, std::string_view path);

namespace detail {
// The Settings dialog's Browse: the native file dialog for the draft texture.
void browse_scene_bg_texture(Session& session);
// The Create panel's background texture row: the texture browser for the scene background.
void browse_scene_bg_texture_create(Session& session, const EditorSettings& settings);
// The folders the listing scans, in order (those that do not exist included).
std::vector<std::filesystem::path> texture_scan_folders();
}  // namespace detail

}  // namespace morlo::actions
