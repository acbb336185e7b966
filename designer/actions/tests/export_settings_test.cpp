// The Export confirmation, the Settings OK, the texture listing and browser, and the Settings
// dialog's native file dialog, on temporary folders.
#include "designer/actions/export_settings.h"

#include <gtest/gtest.h>

#include "designer/actions/stored_backgrounds.h"
#include "designer/actions/tests/fixture.h"
#include "designer/model/designer_paths.h"
#include "designer/model/export.h"
#include "designer/model/games_library.h"
#include "designer/sprites/dirty.h"
#include "platform/platform.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"

namespace morlo::actions {
namespace {
namespace fs = std::filesystem;
using morlo::testing::read_text;
using morlo::testing::ScopedEnv;
using morlo::testing::TempDir;
using morlo::testing::write_text;
using testing::Project;

// A designer folder of its own in a temporary tree, and a home folder for the export.
class DesignerTree : public ::testing::Test {
 protected:
  // Drives the dialogs' functions directly and compares settings, session marks and printed lines,
  // with no window involved. Tests that touch files share a fixture that moves the global designer
  // folder and HOME into a temporary tree and puts the folder back at the end. Three steps recur:
  // fill the session or the drafts, run the action with standard output captured, then check what
  // was stored, whether the dialog closed and which parts were marked dirty. Clock, export runtime
  // and file dialog handler are replaced globally, so each test that sets one has to reset it.
  DesignerTree() {
    old_dir_ = model::designer_dir();
    model::set_designer_dir(dir_.path() / "designer");
    fs::create_directories(model::designer_dir());
  }
  // Runs before the members are destroyed, so the global folder leaves the temporary tree while
  // dir_ still exists.
  ~DesignerTree() override { model::set_designer_dir(old_dir_); }
  fs::path designer() const { return model::designer_dir(); }
  // Resolves symbolic links, as the listing does, so expected and listed paths agree even where
  // the temporary folder is itself reached through a link. fs::canonical throws for a path that
  // does not exist, so write the file first.
  std::string real(const fs::path& p) const { return fs::canonical(p).string(); }
  // Runs fn with standard output captured and returns what it printed.
  template <class Fn>
  static std::string printed(Fn&& fn) {
    ::testing::internal::CaptureStdout();
    // gtest allows one capture of standard output at a time, so fn must not start another, and
    // calls to printed cannot be nested.
    fn();
    return ::testing::internal::GetCapturedStdout();
  }

  // Member order matters here. dir_ has to come first because home_ is initialised from its path,
  // and it is destroyed last.
  TempDir dir_;
  fs::path old_dir_;
  // Sends the export into the temporary tree: the tests below create and look for the Desktop
  // folder under this home, not under that of whoever runs them.
  ScopedEnv home_{"HOME", (dir_.path() / "home").string()};
  ScopedEnv config_{"XDG_CONFIG_HOME", std::nullopt};
  // Built before the constructor's body runs, so at that moment the designer folder is still the
  // old one. The functions under test are called after the switch.
  Project p;
};

// ---- Export -------------------------------------------------------------------------------------

class ExportConfirmTest : public DesignerTree {
 protected:
  ExportConfirmTest() {
    write_text(dir_ / "runtime/player", "#!/bin/sh\n");
    for (std::string_view shader : model::EXPORT_SHADER_FILES) {
      write_text(dir_.path() / "runtime" / "shader" / std::string(shader), "spirv");
    }
    model::set_export_runtime({.player_program = dir_ / "runtime/player", .shader_dir = dir_ / "runtime/shader"});
  }
  // The runtime is global, so an empty one is set again; otherwise later tests would see paths
  // into a folder that belonged to this one.
  ~ExportConfirmTest() override { model::set_export_runtime({}); }
};

TEST_F(ExportConfirmTest, OpensWithTheActiveGameNameOrGame) {
  std::string out = printed([&] { open_export_confirm(p.session); });
  EXPECT_EQ(p.session.modal, "export");
  EXPECT_EQ(p.session.modal_kind, "export");
  // The fresh library's game is "Default"; with no library at all the name would be "Game".
  EXPECT_EQ(p.session.modal_title, "Export '" + model::active_game_name() + "'?");
  EXPECT_EQ(out, "[export] confirm export of '" + model::active_game_name() + "'\n");
  EXPECT_TRUE(p.session.dirty.contains("modal") && p.session.dirty.contains("header"));
}

TEST_F(ExportConfirmTest, OkWritesTheGameFolderAndCloses) {
  fs::create_directories(dir_ / "home/Desktop");
  open_export_confirm(p.session);
  // Added after the dialog was opened, so finding "Button" in the written data shows that the
  // export takes the project as it is at OK and not as it was on opening.
  p.rect("Button", 100, 100);
  std::string out = printed([&] { run_export_game(p.model, p.settings, p.session); });
  const fs::path folder = dir_.path() / "home" / "Desktop" / model::safe_folder_name(model::active_game_name());
  // Only the end of the output is compared, which leaves room for other lines before the final
  // one. The output is added to the failure message, since it would name the reason for a failed
  // export.
  EXPECT_TRUE(out.ends_with("[export] Game folder ready: " + folder.string() + "\n")) << out;
  EXPECT_FALSE(p.session.modal);
  const Json data = Json::parse(read_text(folder / std::string(model::EXPORT_DATA_FILE)));
  EXPECT_NE(data.dump().find("Button"), std::string::npos);
  EXPECT_TRUE(fs::exists(folder / std::string(model::EXPORT_PLAYER_FILE)));
}

// The Export button carries the wallpaper the designer draws, found as the designer finds it.
TEST_F(ExportConfirmTest, OkCarriesTheWallpaperTextureTheDesignerDraws) {
  fs::create_directories(dir_ / "home/Desktop");
  // The setting below holds the bare name "stone.png"; the file sits in the designer's
  // assets/textures folder, so the export has to look it up there.
  const fs::path wallpaper = designer() / "assets" / "textures" / "stone.png";
  fs::create_directories(wallpaper.parent_path());
  // A 2 by 2 picture with four bytes per pixel, hence the 16 bytes.
  morlo::testing::write_png(wallpaper, 2, 2, std::vector<std::uint8_t>(16, 200));
  p.settings.scene_background_texture = "stone.png";
  open_export_confirm(p.session);
  std::string out = printed([&] { run_export_game(p.model, p.settings, p.session); });
  const fs::path folder = dir_.path() / "home" / "Desktop" / model::safe_folder_name(model::active_game_name());
  EXPECT_TRUE(out.ends_with("[export] Game folder ready: " + folder.string() + "\n")) << out;
  // The picture lands at the same relative path inside the game folder as it has in the
  // designer's.
  EXPECT_TRUE(fs::is_regular_file(folder / "assets" / "textures" / "stone.png")) << out;
}

TEST_F(ExportConfirmTest, FailingExportIsPrintedAndStillCloses) {
  // Replaces the fixture's runtime with one whose player file was never written, which is what
  // makes the export fail.
  model::set_export_runtime({.player_program = dir_ / "runtime/none", .shader_dir = dir_ / "runtime/shader"});
  open_export_confirm(p.session);
  // Opening the dialog marks "modal" and "header". Both are cleared so that the checks below see
  // only the marks made by the failing export.
  p.session.dirty.clear();
  std::string out = printed([&] { run_export_game(p.model, p.settings, p.session); });
  EXPECT_TRUE(out.starts_with("[export] failed: ")) << out;
  EXPECT_FALSE(p.session.modal);
  EXPECT_TRUE(p.session.dirty.contains("modal"));
  EXPECT_FALSE(p.session.dirty.contains("header"));
}

// ---- Settings -----------------------------------------------------------------------------------

struct SettingsCase {
  // Used as the gtest test name as well, so letters, digits and underscores only.
  const char* name;
  // The first of the four inputs, as the dialog holds them: channels from 0 to 255, an optional
  // colour spec, the mode and the texture. The fields from colour onwards are the settings
  // expected after OK.
  std::array<double, 3> draft_255;
  // When set, it wins over the channels: the solid_spec row has channels of 0 and still stores
  // {0.2, 0.4, 0.6}.
  std::optional<ColorSpec> draft_spec;
  std::string mode;
  std::string texture;
  Rgb colour;
  // Holds a value only for a real fade. A solid draft is stored as the plain colour with no spec;
  // a fade is stored as the spec, with its first stop as the plain colour.
  std::optional<ColorSpec> spec;
  std::string stored_mode;
  std::string stored_texture;
};

class ApplySettingsTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(ApplySettingsTest, DraftsBecomeTheSceneBackground) {
  const SettingsCase& c = GetParam();
  Project p;
  // Starts from a fade, so rows that expect no spec show that OK removes the old one instead of
  // leaving it in place.
  p.settings.scene_background_color_spec = ColorSpec{{{0, 0, 0}, {1, 1, 1}}, FadeDirection::V};
  p.session.modal = "settings";
  // Any field but -1, so that closing the dialog visibly ends the field's edit.
  p.session.settings_field = 3;
  p.session.settings_draft_scene_bg_255 = c.draft_255;
  p.session.settings_draft_scene_bg_color_spec = c.draft_spec;
  p.session.settings_draft_scene_bg_mode = c.mode;
  p.session.settings_draft_scene_bg_texture = c.texture;
  ::testing::internal::CaptureStdout();
  apply_settings(p.session, p.settings);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[settings] applied bg_mode=" + c.stored_mode + "\n");
  // Compared with a tiny tolerance because the channels are divided by 255: 51 gives 0.2 and 102
  // gives 0.4. The 300 in the first row is held at 255 and gives 1.0.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(p.settings.scene_background_color[i], c.colour[i], 1e-12) << i;
  EXPECT_EQ(p.settings.scene_background_color_spec, c.spec);
  EXPECT_EQ(p.settings.scene_background_mode, c.stored_mode);
  EXPECT_EQ(p.settings.scene_background_texture, c.stored_texture);
  EXPECT_EQ(p.session.settings_field, -1);
  EXPECT_FALSE(p.session.modal);
  EXPECT_TRUE(p.session.dirty.contains("modal") && p.session.dirty.contains("scene"));
}

const ColorSpec TWO_STOPS{{{1, 0, 0}, {0, 0, 1}}, FadeDirection::DRev};
// Rows worth tracing: fade_clamped turns the first stop {2, -1, 0.5} into {1, 0, 0.5}, in the spec
// and in the plain colour alike; unknown_mode stores "color" for a mode OK does not know;
// texture_trimmed drops the blanks and the tab around the path.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplySettingsTest,
    ::testing::Values(
        SettingsCase{"channels", {51, 102, 300}, std::nullopt, "color", "", {0.2, 0.4, 1.0}, std::nullopt, "color", ""},
        SettingsCase{"solid_spec", {0, 0, 0}, ColorSpec::solid({0.2, 0.4, 0.6}), "color", "", {0.2, 0.4, 0.6},
                     std::nullopt, "color", ""},
        SettingsCase{"fade_spec", {0, 0, 0}, TWO_STOPS, "color", "", {1, 0, 0}, TWO_STOPS, "color", ""},
        SettingsCase{"fade_clamped", {0, 0, 0}, ColorSpec{{{2, -1, 0.5}, {0, 0, 1}}, FadeDirection::H}, "color", "",
                     {1, 0, 0.5}, ColorSpec{{{1, 0, 0.5}, {0, 0, 1}}, FadeDirection::H}, "color", ""},
        SettingsCase{"unknown_mode", {140, 140, 148}, std::nullopt, "image", "", {140 / 255.0, 140 / 255.0, 148 / 255.0},
                     std::nullopt, "color", ""},
        SettingsCase{"texture_trimmed", {140, 140, 148}, std::nullopt, "texture", "  /x/wall.png \t",
                     {140 / 255.0, 140 / 255.0, 148 / 255.0}, std::nullopt, "texture", "/x/wall.png"}),
    [](const auto& info) { return std::string(info.param.name); });

// Seeding the drafts and pressing OK straight away must be a round trip, for a plain colour, a
// fade and a texture. Otherwise merely opening the dialog and confirming it would change the
// project.
TEST(SeedSettingsTest, OkWithoutEditsKeepsTheBackground) {
  struct Background {
    Rgb colour;
    std::optional<ColorSpec> spec;
    std::string mode;
    std::string texture;
  };
  for (const Background& bg : {Background{{0.2, 0.4, 0.6}, std::nullopt, "color", ""},
                               Background{{1, 0, 0}, TWO_STOPS, "color", ""},
                               Background{{0, 1, 0}, std::nullopt, "texture", "/t/bg_wall.png"}}) {
    SCOPED_TRACE(bg.mode + bg.texture);
    Project p;
    p.settings.scene_background_color = bg.colour;
    p.settings.scene_background_color_spec = bg.spec;
    p.settings.scene_background_mode = bg.mode;
    p.settings.scene_background_texture = bg.texture;
    seed_settings_drafts(p.session, p.settings);
    // Seeding fills the drafts and does not open the dialog, so the modal is set by hand.
    p.session.modal = "settings";
    ::testing::internal::CaptureStdout();
    apply_settings(p.session, p.settings);
    ::testing::internal::GetCapturedStdout();
    // Half of one channel step. The drafts hold whole channels, so a colour may move by up to that
    // much on its way through 0 to 255 and back.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p.settings.scene_background_color[i], bg.colour[i], 0.5 / 255) << i;
    EXPECT_EQ(p.settings.scene_background_color_spec, bg.spec);
    EXPECT_EQ(p.settings.scene_background_mode, bg.mode);
    EXPECT_EQ(p.settings.scene_background_texture, bg.texture);
  }
}

TEST(SeedSettingsTest, DraftsHoldTheBackgroundInChannels) {
  Project p;
  p.settings.scene_background_color = {0.2, 0.5, 1.0};
  p.settings.scene_background_mode = "texture";
  p.settings.scene_background_texture = "/t/a.png";
  seed_settings_drafts(p.session, p.settings);
  EXPECT_EQ(p.session.settings_draft_scene_bg_255, (std::array<double, 3>{51, 128, 255}));  // 127.5 to even
  EXPECT_EQ(p.session.settings_draft_scene_bg_mode, "texture");
  EXPECT_EQ(p.session.settings_draft_scene_bg_texture, "/t/a.png");
  EXPECT_FALSE(p.session.settings_draft_scene_bg_color_spec);
}

// The call prints its line and stops there: no dialog is opened and nothing is marked for
// redrawing.
TEST(OpenSettingsTest, PrintsDisabledAndChangesNothing) {
  Project p;
  ::testing::internal::CaptureStdout();
  open_settings(p.session, p.settings);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[settings] disabled\n");
  EXPECT_FALSE(p.session.modal);
  EXPECT_TRUE(p.session.dirty.empty());
}

// ---- Texture listing ----------------------------------------------------------------------------

class TextureListingTest : public DesignerTree {};

TEST_F(TextureListingTest, StoredFirstThenFoldersInOrderEachOnce) {
  // Pins the clock to 2 January 2024 while the background is stored: tm_year counts from 1900, and
  // the month left at 0 is January.
  set_local_time_source([] {
    std::tm t{};
    t.tm_year = 124;
    t.tm_mday = 2;
    return t;
  });
  std::string stored;
  // Storing prints as well, so the call runs inside printed to keep the test's output quiet.
  printed([&] { stored = store_background(ColorSpec::solid({0, 0, 1}))->string(); });
  // Back to the default source before any check, so a failing one cannot leave the pinned clock to
  // later tests.
  set_local_time_source({});
  const fs::path d = designer();
  write_text(d / "assets/textures/b.png", "x");
  write_text(d / "assets/textures/a/z.gif", "x");
  // This file, the one starting with an underscore and the .txt below must all be missing from the
  // list. Photo.JPG must be there, so the extension is matched without regard to case.
  write_text(d / "assets/textures/UI_Panel.png", "x");
  write_text(d / "assets/textures/_hidden.png", "x");
  write_text(d / "assets/textures/notes.txt", "x");
  write_text(d / "shared_engine/assets/images/Photo.JPG", "x");
  write_text(d / "assets/images/c.webp", "x");
  write_text(d / "assets/top.bmp", "x");
  // A folder with an image's extension, to show that the name alone does not make an entry.
  fs::create_directories(d / "assets/folder.png");
  const auto game = model::game_dir(model::active_game_id());
  ASSERT_TRUE(game);
  write_text(*game / "assets/images/g.jpeg", "x");
  write_text(*game / "cover.png", "x");

  const std::vector<std::string> listed = list_project_textures();
  // The stored background comes first, then the files folder by folder, with a/z.gif ahead of
  // b.png inside textures. b.png lies below assets/textures and also below assets, yet it is
  // expected once. The active game's own pictures close the list.
  EXPECT_EQ(listed, (std::vector<std::string>{
                        stored, real(d / "assets/textures/a/z.gif"), real(d / "assets/textures/b.png"),
                        real(d / "shared_engine/assets/images/Photo.JPG"), real(d / "assets/images/c.webp"),
                        real(d / "assets/top.bmp"), real(*game / "assets/images/g.jpeg"), real(*game / "cover.png")}));
}

TEST_F(TextureListingTest, LinkedImageIsListedByWhereItLeads) {
  const fs::path d = designer();
  write_text(d / "assets/images/real.png", "x");
  fs::create_directories(d / "assets/textures");
  // The link and its target both sit in listed folders. Since entries are resolved to where they
  // lead, the two collapse into one, shown under the target's path.
  fs::create_symlink(d / "assets/images/real.png", d / "assets/textures/alias.png");
  EXPECT_EQ(list_project_textures(), std::vector<std::string>{real(d / "assets/images/real.png")});
}

// The designer folder exists but holds no pictures; missing subfolders give an empty list and no
// error.
TEST_F(TextureListingTest, NoFoldersNoImages) { EXPECT_TRUE(list_project_textures().empty()); }

// ---- Texture browser ----------------------------------------------------------------------------

struct BrowserCase {
  const char* name;
  std::string purpose;
  // The purpose after it has been trimmed, lower-cased and checked: " Create_Texture " is kept as
  // "create_texture", and an unknown word such as "wallpaper" falls back to "background".
  std::string stored_purpose;
  std::string title;
};
// Takes WithParamInterface and not TestWithParam, because the latter derives from ::testing::Test
// as DesignerTree already does, and a fixture may have that base only once.
class TextureBrowserOpen : public DesignerTree, public ::testing::WithParamInterface<BrowserCase> {};

TEST_P(TextureBrowserOpen, PurposeAndTitle) {
  // Exactly one picture, which both the listed paths and the "1 images" in the printed line rely
  // on.
  write_text(designer() / "assets/a.png", "x");
  // A leftover scroll from an earlier visit; opening has to start at the top again.
  p.session.texture_browser_scroll = 7;
  std::string out = printed([&] { open_texture_browser(p.session, &p.settings, GetParam().purpose); });
  EXPECT_EQ(p.session.modal, "texture_browser");
  EXPECT_EQ(p.session.modal_kind, "texture_browser");
  EXPECT_EQ(p.session.modal_title, GetParam().title);
  EXPECT_EQ(p.session.texture_browser_purpose, GetParam().stored_purpose);
  EXPECT_EQ(p.session.texture_browser_scroll, 0);
  EXPECT_EQ(p.session.texture_browser_paths, std::vector<std::string>{real(designer() / "assets/a.png")});
  EXPECT_EQ(out, "[tex] browser purpose=" + GetParam().stored_purpose + " \u2014 1 images\n");
  EXPECT_TRUE(p.session.dirty.contains("modal"));
}
INSTANTIATE_TEST_SUITE_P(Purposes, TextureBrowserOpen,
                         ::testing::Values(BrowserCase{"create", " Create_Texture ", "create_texture", "Pick texture"},
                                           BrowserCase{"background", "background", "background", "Textures"},
                                           BrowserCase{"unknown", "wallpaper", "background", "Textures"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PickCase {
  const char* name;
  std::string purpose;
  std::string pick;
  // This field and the two after it are the settings expected after the pick. Each row spells out
  // all three, so the target that was not picked for is checked to have kept its old value.
  std::string default_texture;
  std::string bg_texture;
  std::string bg_mode;
  std::string printed;
  // True for the background rows only: the tool's default texture shows in the create panel, not
  // in the scene, so picking it must not mark the scene.
  bool marks_scene;
};
class TextureBrowserPick : public ::testing::TestWithParam<PickCase> {};

TEST_P(TextureBrowserPick, SetsTheImageOrClearsIt) {
  const PickCase& c = GetParam();
  Project p;
  // Both targets start with a picture, so clearing one and leaving the other alone can be told
  // apart.
  p.settings.default_texture_path = "/old/tool.png";
  p.settings.scene_background_texture = "/old/bg.png";
  p.settings.scene_background_mode = "texture";
  p.session.modal = "texture_browser";
  p.session.texture_browser_purpose = c.purpose;
  ::testing::internal::CaptureStdout();
  apply_texture_browser_pick(p.session, p.settings, c.pick);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed + "\n");
  EXPECT_EQ(p.settings.default_texture_path, c.default_texture);
  EXPECT_EQ(p.settings.scene_background_texture, c.bg_texture);
  EXPECT_EQ(p.settings.scene_background_mode, c.bg_mode);
  EXPECT_FALSE(p.session.modal);
  EXPECT_TRUE(p.session.dirty.contains("modal") && p.session.dirty.contains("create"));
  EXPECT_EQ(p.session.dirty.contains("scene"), c.marks_scene);
}
// "(none)", the word "none" and a blank string all clear the picture. For the background, clearing
// also sets the mode to "color", since texture mode would have no picture left; an actual path is
// trimmed before it is stored.
INSTANTIATE_TEST_SUITE_P(
    Picks, TextureBrowserPick,
    ::testing::Values(
        PickCase{"create_image", "create_texture", " /i/a.png ", "/i/a.png", "/old/bg.png", "texture",
                 "[tex] create default=/i/a.png", false},
        PickCase{"create_none", "create_texture", "(none)", "", "/old/bg.png", "texture",
                 "[tex] create default cleared", false},
        PickCase{"background_image", "background", "/i/b.png", "/old/tool.png", "/i/b.png", "texture",
                 "[bg] texture=/i/b.png", true},
        PickCase{"background_none", "background", "(none)", "/old/tool.png", "", "color",
                 "[bg] texture cleared \u2192 color mode", true},
        PickCase{"background_empty", "background", "  ", "/old/tool.png", "", "color",
                 "[bg] texture cleared \u2192 color mode", true},
        PickCase{"background_word_none", "background", "none", "/old/tool.png", "", "color",
                 "[bg] texture cleared \u2192 color mode", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextureListingTest, CreatePanelRowOpensTheBrowserForTheBackground) {
  // Left over from an earlier visit for the tool's texture. The row in the create panel has to
  // replace it, or the pick would go to the wrong setting.
  p.session.texture_browser_purpose = "create_texture";
  printed([&] { detail::browse_scene_bg_texture_create(p.session, p.settings); });
  EXPECT_EQ(p.session.texture_browser_purpose, "background");
  EXPECT_EQ(p.session.modal_title, "Textures");
}

// ---- Native file dialog -------------------------------------------------------------------------

struct DialogCase {
  const char* name;
  platform::OpenFileResult answer;
  std::string texture;
  std::string mode;
  std::string printed;
};
class SceneTextureDialog : public ::testing::TestWithParam<DialogCase> {};

TEST_P(SceneTextureDialog, ChosenCancelledFailed) {
  const DialogCase& c = GetParam();
  Project p;
  p.session.modal = "settings";
  p.session.settings_draft_scene_bg_texture = "/before.png";
  p.session.settings_draft_scene_bg_mode = "color";
  platform::OpenFileDialog asked;
  // Takes the place of the system's dialog: it records the request for the checks below and
  // answers at once.
  platform::set_open_file_handler([&](const platform::OpenFileDialog& d) {
    asked = d;
    return c.answer;
  });
  ::testing::internal::CaptureStdout();
  detail::browse_scene_bg_texture(p.session);
  std::string out = ::testing::internal::GetCapturedStdout();
  // Has to come before the checks. The handler refers to local variables, and the ASSERT below may
  // leave the test early, which would keep it installed after those are gone.
  platform::set_open_file_handler({});
  EXPECT_EQ(asked.title, "Scene background texture");
  ASSERT_EQ(asked.filters.size(), 2u);
  EXPECT_EQ(asked.filters[0].name, "Images");
  EXPECT_EQ(asked.filters[0].patterns,
            (std::vector<std::string>{"*.png", "*.jpg", "*.jpeg", "*.bmp", "*.gif", "*.webp", "*.tga"}));
  EXPECT_EQ(asked.filters[1].name, "All files");
  EXPECT_EQ(out, c.printed);
  EXPECT_EQ(p.session.settings_draft_scene_bg_texture, c.texture);
  EXPECT_EQ(p.session.settings_draft_scene_bg_mode, c.mode);
  // Only a chosen file changes the draft, so only then is the dialog marked for redrawing.
  // Cancelling is silent, and a failure prints its reason but keeps the earlier texture and mode.
  EXPECT_EQ(p.session.dirty.contains("modal"), c.answer.outcome == platform::DialogOutcome::Chosen);
  EXPECT_EQ(p.session.modal, "settings");
}
INSTANTIATE_TEST_SUITE_P(
    Answers, SceneTextureDialog,
    ::testing::Values(
        DialogCase{"chosen", {.outcome = platform::DialogOutcome::Chosen, .path = "/pics/sky.png"}, "/pics/sky.png",
                   "texture", "[settings] texture = /pics/sky.png\n"},
        DialogCase{"cancelled", {.outcome = platform::DialogOutcome::Cancelled}, "/before.png", "color", ""},
        DialogCase{"failed", {.outcome = platform::DialogOutcome::Failed, .error = "cannot start zenity: gone"},
                   "/before.png", "color", "[settings] texture browse failed: cannot start zenity: gone\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// No handler is installed here, so the call goes through the real path. PATH names a folder that
// was never created, so zenity cannot be found and the system's error text has to come through to
// the console line.
TEST(SceneTextureDialogZenity, MissingProgramReachesTheFailureLine) {
  TempDir empty;
  ScopedEnv display("DISPLAY", ":77");
  ScopedEnv path("PATH", (empty.path() / "bin").string());
  Project p;
  ::testing::internal::CaptureStdout();
  detail::browse_scene_bg_texture(p.session);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "[settings] texture browse failed: cannot start zenity: No such file or directory\n");
  // The draft keeps its initial empty value, as the failure must not write to it.
  EXPECT_EQ(p.session.settings_draft_scene_bg_texture, "");
}

}  // namespace
}  // namespace morlo::actions
