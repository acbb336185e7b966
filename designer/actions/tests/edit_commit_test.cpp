// The commit of inline edits: one table over every target prefix, then the edits that need more.
#include "designer/actions/edit_commit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "designer/actions/tests/fixture.h"
#include "designer/model/games_library.h"
#include "designer/model/designer_paths.h"
#include "designer/model/project_document.h"
#include "designer/sprites/dirty.h"
#include "tests/support/temp_dir.h"

namespace morlo::actions {
namespace {

using ::testing::HasSubstr;
using testing::Project;
using Flags = std::set<std::string>;

// Checks what committing an inline edit does to the project, its settings, the session and the
// console. Table cases go through one parameterised test: set up a project, open an edit by
// filling the session's edit fields, call commit_edit, then compare the result and the dirty
// flags. Edits that need a second project, a repeated call or an exact console text have tests of
// their own below. A target string names what is edited, and its prefix picks the rule the typed
// text is read by. Rename tests also follow the selection, because object selections are held as
// keys built from kind and name.
EditorObject& add(Project& p, std::string_view kind, const std::string& name) {
  return model::append_object(p.state(), EditorObject{.name = name, .kind = std::string(kind)});
}

// One row of the table. setup may be null, and the test tests for that, but check is called
// unconditionally, so each row must supply one. The name ends up in the gtest test name and must
// hold only letters, digits and underscores.
struct CommitCase {
  std::string name;
  std::string target;  // "{R}" stands for the key of the rectangle "R"
  std::string buffer;
  std::function<void(Project&)> setup;
  std::function<void(Project&)> check;
  // Compared for equality with the session's dirty set after the commit, so a mark too many fails
  // a case just as a missing one does. An empty set states that the commit marks nothing.
  Flags flags;
  std::string line;  // a console line the commit prints, empty when none is checked
};

// gtest prints a parameter with this when a case fails or is listed; without it the struct would
// be shown as raw bytes.
std::ostream& operator<<(std::ostream& os, const CommitCase& c) { return os << c.name; }

// Turns a placeholder into a real object key, so "hb:{R}" becomes "hb:" followed by the key of
// rectangle R. A target with no placeholder comes back unchanged, and only the first occurrence of
// each placeholder is replaced.
std::string expand(std::string target, Project& p) {
  if (const size_t at = target.find("{R}"); at != std::string::npos) {
    // 3 is the length of the placeholder "{R}", braces included.
    target.replace(at, 3, model::object_key(model::KIND_RECTANGLE, "R"));
  }
  if (const size_t at = target.find("{T}"); at != std::string::npos) {
    target.replace(at, 3, model::object_key(model::KIND_TEXTBOX, "T"));
  }
  (void)p;
  return target;
}

// The games catalog of a fresh designer folder, one per case; the folder stays set after the case.
void use_temporary_designer_dir() {
  // Static, so the TempDir objects outlive the setup function that makes them: the commit and the
  // check run after setup has returned and still read the catalog through the designer folder set
  // here.
  static std::vector<std::unique_ptr<morlo::testing::TempDir>> dirs;
  dirs.push_back(std::make_unique<morlo::testing::TempDir>());
  model::set_designer_dir(dirs.back()->path());
}

class Commit : public ::testing::TestWithParam<CommitCase> {};

TEST_P(Commit, WritesMarksAndPrints) {
  const CommitCase& c = GetParam();
  Project p;
  // Made before setup runs, so the rectangle is objects[0] in every row and anything a setup adds
  // comes after it. Its width of 40 is what the rows for dropped targets expect to find unchanged.
  p.rect("R", 100, 100, 40, 20);
  if (c.setup) c.setup(p);
  // Has to follow setup: marks left by building the project would otherwise be counted against the
  // exact flags of the row.
  sprites::clear_dirty(p.session);
  p.session.editing_text = true;
  p.session.edit_target = expand(c.target, p);
  p.session.edit_buffer = c.buffer;
  // Any value but 0 would do; it lets the check below see that the commit puts the caret back.
  p.session.edit_caret = 3;
  ::testing::internal::CaptureStdout();
  commit_edit(p.model, p.settings, p.session);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // These four hold for every row, including those whose target is unknown or incomplete: a commit
  // closes the edit even when it drops the typed value.
  EXPECT_FALSE(p.session.editing_text);
  EXPECT_EQ(p.session.edit_target, "");
  EXPECT_EQ(p.session.edit_buffer, "");
  EXPECT_EQ(p.session.edit_caret, 0);
  // An ASSERT that fails inside a row's check returns from that lambda only, so the flags and the
  // console line are still compared afterwards.
  c.check(p);
  EXPECT_EQ(p.session.dirty, c.flags);
  if (!c.line.empty()) {
    EXPECT_THAT(out, HasSubstr(c.line));
  }
}

// The keys of the rectangle and the textbox under their first names. After a rename they stand for
// the old key, which is how the scene text row tells the old sprite flag from the new one.
const std::string R_KEY = model::object_key(model::KIND_RECTANGLE, "R");
const std::string T_KEY = model::object_key(model::KIND_TEXTBOX, "T");

// Rows are grouped by target prefix. Worked numbers for the modal rows: gap index 3 on the draft
// {5} fills indices 1 and 2 with 20 and gives {5, 20, 20, 7}; green 300 is held at 255; letters
// typed for one channel leave the draft as it was, while letters typed for all channels turn it to
// {0, 0, 0}. An emptied text size falls back to 40 and not to the 90 held before.
INSTANTIATE_TEST_SUITE_P(
    Targets, Commit,
    ::testing::Values(
        CommitCase{"BankThousands", "num_bank:2", "1,250", nullptr,
                   [](Project& p) {
                     // The thousands comma is skipped, so "1,250" reads as 1250. In the rows that
                     // follow, -2.7 loses its fraction and gives -2 where rounding down would give
                     // -3, letters or nothing give 0, and 1e300 is held at 9007199254740992, which
                     // is 2 to the power 53, the end of the range in which a double holds every
                     // whole number.
                     EXPECT_EQ(p.settings.number_bank[2], 1250);
                     EXPECT_EQ(p.session.selected_num_index, 2);
                   },
                   {"states"}, "[num] bank[2] = 1250"},
        CommitCase{"BankNegativeTruncates", "num_bank:2", "-2.7", nullptr,
                   [](Project& p) { EXPECT_EQ(p.settings.number_bank[2], -2); }, {"states"}, ""},
        CommitCase{"BankLetters", "num_bank:4", "abc",
                   [](Project& p) { p.settings.number_bank[4] = 9; },
                   [](Project& p) { EXPECT_EQ(p.settings.number_bank[4], 0); }, {"states"}, ""},
        CommitCase{"BankEmpty", "num_bank:4", "",
                   [](Project& p) { p.settings.number_bank[4] = 9; },
                   [](Project& p) { EXPECT_EQ(p.settings.number_bank[4], 0); }, {"states"}, ""},
        CommitCase{"BankHugeStaysExact", "num_bank:0", "1e300", nullptr,
                   [](Project& p) { EXPECT_EQ(p.settings.number_bank[0], 9007199254740992LL); }, {"states"}, ""},
        CommitCase{"BankSlotOutside", "num_bank:25", "5", nullptr,
                   [](Project& p) {
                     // Slots run from 0 to 24, so 25 is the first one outside. The bank must not
                     // grow and no slot becomes selected, yet the row still expects the "states"
                     // mark.
                     EXPECT_EQ(p.settings.number_bank.size(), 25u);
                     EXPECT_EQ(p.session.selected_num_index, -1);
                   },
                   {"states"}, ""},
        CommitCase{"GameEmptyName", "game:0", "  ", [](Project&) { use_temporary_designer_dir(); },
                   [](Project&) { EXPECT_EQ(model::list_games().at(0).name, "Game"); }, {"states", "header"},
                   "[rename] game 'Default' \xE2\x86\x92 'Game'"},
        CommitCase{"GamePastTheCatalog", "game:5", "X", [](Project&) { use_temporary_designer_dir(); },
                   [](Project&) { EXPECT_EQ(model::list_games().size(), 1u); }, {"states", "header"}, ""},
        CommitCase{"StateEmptyName", "state:0", "  ", [](Project& p) { p.leave_to_root(); },
                   [](Project& p) { EXPECT_EQ(p.model.states[0]->name, "State"); }, {"states", "scene"},
                   "[rename] state 'Main Menu'"},
        CommitCase{"StateLinkFollows", "state:0", "Title",
                   [](Project& p) {
                     // The row edits state 0, whose name is "Main Menu" until the commit.
                     p.leave_to_root();
                     // The link refers to its state by name and not by index, so a rename that
                     // left it alone would leave it pointing at a name no state has.
                     p.session.link_state_name = "Main Menu";
                   },
                   [](Project& p) { EXPECT_EQ(p.session.link_state_name, "Title"); }, {"states", "scene"}, ""},
        CommitCase{"StateSiblingNameMarked", "state:1", "Main Menu",
                   [](Project& p) {
                     // The appended state gets index 1, the one the target names. Typing the name
                     // of its sibling "Main Menu" is not refused; the name is stored with " *"
                     // added.
                     model::append_child(p.model.states, "Options");
                     p.leave_to_root();
                   },
                   [](Project& p) { EXPECT_EQ(p.model.states[1]->name, "Main Menu *"); }, {"states", "scene"}, ""},
        CommitCase{"ConditionBlanksKeepName", "cond:Open", "   ",
                   [](Project& p) { p.condition("Open", false); },
                   [](Project& p) { EXPECT_EQ(p.state().conditions[0].name, "Open"); }, {"states"}, ""},
        CommitCase{"ConditionSelectionFollows", "cond:Open", " Shut ",
                   [](Project& p) {
                     // A condition is selected by name in two places, the model's single selection
                     // and the session's set. Both have to move from "Open" to "Shut", the typed
                     // text without its surrounding blanks.
                     p.condition("Open", false);
                     p.model.selected_condition = "Open";
                     p.session.multi_conditions = {"Open"};
                   },
                   [](Project& p) {
                     EXPECT_EQ(p.state().conditions[0].name, "Shut");
                     EXPECT_EQ(p.model.selected_condition, "Shut");
                     EXPECT_EQ(p.session.multi_conditions, (std::set<std::string>{"Shut"}));
                   },
                   {"states"}, ""},
        CommitCase{"VariableSelectionFollows", "var:Score", "Points",
                   [](Project& p) {
                     // Variables are selected by name too, so the selection has to change along
                     // with the variable.
                     p.state().variables.push_back({.name = "Score"});
                     p.model.selected_variable = "Score";
                   },
                   [](Project& p) {
                     EXPECT_EQ(p.state().variables[0].name, "Points");
                     EXPECT_EQ(p.model.selected_variable, "Points");
                   },
                   {"states"}, ""},
        CommitCase{"ObjectRenameMadeUnique", "obj:rectangle/R", "S",
                   [](Project& p) {
                     // Takes the name "S" first, so that renaming R to "S" collides and the commit
                     // has to settle on "S 2".
                     p.rect("S", 0, 0);
                     p.session.multi_objects = {R_KEY};
                   },
                   [](Project& p) {
                     // The key is built from the final name and not from the typed one; a
                     // selection holding the key for "S" would point at the other rectangle.
                     const std::string key = model::object_key(model::KIND_RECTANGLE, "S 2");
                     EXPECT_EQ(p.state().objects[0]->name, "S 2");
                     EXPECT_EQ(p.session.multi_objects, (std::set<std::string>{key}));
                     // The setup filled only the session's set, so this value comes from the
                     // commit itself, which makes the renamed object the selected one.
                     EXPECT_EQ(p.model.selected_object, key);
                   },
                   {"states", "scene", "selected"}, "[rename obj] 'R' \xE2\x86\x92 'S 2'"},
        CommitCase{"HitboxRenameSelectsHitbox", "hb:{R}", "Go", nullptr,
                   [](Project& p) {
                     // An "hb:" target renames the same rectangle as "obj:" would, but the
                     // selection lands in the hitbox fields instead of the object fields.
                     const std::string key = model::object_key(model::KIND_RECTANGLE, "Go");
                     EXPECT_EQ(p.session.multi_hitboxes, (std::set<std::string>{key}));
                     EXPECT_EQ(p.model.selected_hitbox, key);
                   },
                   {"states", "scene", "selected"}, ""},
        CommitCase{"SceneTextRenamesAfterText", "scene_text:{T}", "Hello ",
                   [](Project& p) {
                     // Appended after the rectangle every row starts with, so the textbox is
                     // objects[1].
                     add(p, model::KIND_TEXTBOX, "T");
                     p.session.multi_objects = {T_KEY};
                   },
                   [](Project& p) {
                     // The text keeps its trailing blank while the name taken from it is trimmed.
                     // As the key changes with the name, the flags of this row name two sprites,
                     // one under the new key and one under T_KEY.
                     EXPECT_EQ(p.state().objects[1]->text, "Hello ");
                     EXPECT_EQ(p.state().objects[1]->name, "Hello");
                     EXPECT_EQ(p.session.multi_objects,
                               (std::set<std::string>{model::object_key(model::KIND_TEXTBOX, "Hello")}));
                   },
                   {sprites::obj(model::object_key(model::KIND_TEXTBOX, "Hello")), sprites::obj(T_KEY), "selected",
                    "states", "scene"},
                   ""},
        CommitCase{"SelectedWidth", "sel:w:{R}", "55", nullptr,
                   [](Project& p) { EXPECT_EQ(p.state().objects[0]->rect_w, 55); },
                   {sprites::obj(R_KEY), "selected"}, ""},
        CommitCase{"SelectedAngleWithDegreeSign", "sel:rot:{R}", "45\xC2\xB0", nullptr,
                   [](Project& p) { EXPECT_EQ(p.state().objects[0]->rotation, 45); },
                   {sprites::obj(R_KEY), "selected"}, ""},
        CommitCase{"GapExtendsWithTwenty", "modal:layers_gap_3", "7",
                   [](Project& p) { p.session.layers_gaps_draft = {5}; },
                   [](Project& p) { EXPECT_EQ(p.session.layers_gaps_draft, (std::vector<double>{5, 20, 20, 7})); },
                   {"modal"}, ""},
        CommitCase{"GapAllOnNoGaps", "modal:layers_gap_all", "6", nullptr,
                   [](Project& p) { EXPECT_EQ(p.session.layers_gaps_draft, (std::vector<double>{6})); }, {"modal"}, ""},
        CommitCase{"GreenClamped", "modal:rgb_1", "300", nullptr,
                   [](Project& p) { EXPECT_EQ(p.session.rgb_draft, (scene::Rgb255{0, 255, 0})); }, {"modal"}, ""},
        CommitCase{"GreenRounded", "modal:rgb_1", "12.5", nullptr,
                   [](Project& p) {
                     // Halfway between 12 and 13, and stored as 12; rounding halves upwards would
                     // give 13.
                     EXPECT_EQ(p.session.rgb_draft[1], 12);
                     // The single colour is also written as the only fade stop, so the draft and
                     // the stops agree after the commit.
                     EXPECT_EQ(p.session.rgb_fade_stops, (std::vector<scene::Rgb255>{{0, 12, 0}}));
                   },
                   {"modal"}, ""},
        CommitCase{"GreenLettersKeepDraft", "modal:rgb_1", "abc",
                   [](Project& p) { p.session.rgb_draft = {1, 2, 3}; },
                   [](Project& p) { EXPECT_EQ(p.session.rgb_draft, (scene::Rgb255{1, 2, 3})); }, {"modal"}, ""},
        CommitCase{"AllChannelsLettersBlack", "modal:rgb_all", "abc",
                   [](Project& p) { p.session.rgb_draft = {1, 2, 3}; },
                   [](Project& p) { EXPECT_EQ(p.session.rgb_draft, (scene::Rgb255{0, 0, 0})); }, {"modal"}, ""},
        CommitCase{"PointsAngleWithDegreeSign", "modal:angle", "45\xC2\xB0", nullptr,
                   [](Project& p) { EXPECT_EQ(p.session.points_draft.at("angle"), 45); }, {"modal"}, ""},
        CommitCase{"SettingsKeepsDigits", "settings_field:3", "1a2.5", nullptr,
                   [](Project& p) {
                     // The letter is skipped, so "1a2.5" reads as 12.5, and the half is kept
                     // because these drafts are doubles. Field 3 is channel 1 and field 2 is
                     // channel 0: the channel is the field number minus 2.
                     EXPECT_EQ(p.session.settings_draft_scene_bg_255[1], 12.5);
                     // Guards the dereference on the next line, which would be undefined on an
                     // empty optional.
                     ASSERT_TRUE(p.session.settings_draft_scene_bg_color_spec);
                     EXPECT_EQ(p.session.settings_draft_scene_bg_color_spec->stops.size(), 1u);
                     EXPECT_EQ(p.session.settings_field, -1);
                   },
                   {"modal"}, ""},
        CommitCase{"SettingsLoneMinus", "settings_field:2", "-", nullptr,
                   [](Project& p) { EXPECT_EQ(p.session.settings_draft_scene_bg_255[0], 0); }, {"modal"}, ""},
        CommitCase{"SettingsLineSelectClamped", "settings_field:0", "900", nullptr,
                   [](Project& p) { EXPECT_EQ(p.session.settings_draft_line_select, 200); }, {"modal"}, ""},
        CommitCase{"SettingsTexture", "settings_bg_texture", "  bg.png ", nullptr,
                   [](Project& p) {
                     // Typing a path, trimmed of blanks, also switches the draft to texture mode,
                     // so the user need not choose the mode separately.
                     EXPECT_EQ(p.session.settings_draft_scene_bg_texture, "bg.png");
                     EXPECT_EQ(p.session.settings_draft_scene_bg_mode, "texture");
                   },
                   {"modal"}, ""},
        CommitCase{"ParamEmptyTextSize", "param:text_size", "",
                   [](Project& p) { p.settings.default_textbox_font_size = 90; },
                   [](Project& p) { EXPECT_EQ(p.settings.default_textbox_font_size, 40); }, {}, ""},
        CommitCase{"ParamAngleWithDegreeSign", "param:line_angle", "45\xC2\xB0", nullptr,
                   [](Project& p) { EXPECT_EQ(p.settings.default_line_angle, 45); }, {"create_param:line_angle"}, ""},
        CommitCase{"UnknownPrefixDropped", "zzz:1", "5", nullptr,
                   [](Project& p) { EXPECT_EQ(p.state().objects[0]->rect_w, 40); }, {}, ""},
        CommitCase{"SelectedWithoutKeyDropped", "sel:w", "5", nullptr,
                   [](Project& p) { EXPECT_EQ(p.state().objects[0]->rect_w, 40); }, {}, ""}),
    [](const auto& info) { return info.param.name; });

// editing_text is left false here. The target and buffer are filled as if an edit were open, which
// shows that the flag alone decides: nothing is written, and even the target stays.
TEST(CommitEdit, NoOpenEditChangesAndMarksNothing) {
  Project p;
  sprites::clear_dirty(p.session);
  p.session.edit_target = "num_bank:1";
  p.session.edit_buffer = "7";
  commit_edit(p.model, p.settings, p.session);
  EXPECT_EQ(p.settings.number_bank[1], 0);
  EXPECT_TRUE(p.session.dirty.empty());
  EXPECT_EQ(p.session.edit_target, "num_bank:1");
}

// 900 is far wider than the text "Hi" needs, so fitting the box to its content during the commit
// would shrink it again. Both box_width and rect_w must hold the typed number.
TEST(CommitEdit, TypedBoxSizeSurvivesTheCommit) {
  Project p;
  EditorObject& t = add(p, model::KIND_TEXTBOX, "T");
  t.text = "Hi";
  t.border = true;
  p.session.editing_text = true;
  p.session.edit_target = "sel:box_width:" + T_KEY;
  p.session.edit_buffer = "900";
  commit_edit(p.model, p.settings, p.session);
  EXPECT_EQ(t.box_width, 900);
  EXPECT_EQ(t.rect_w, 900);
}

TEST(CommitEdit, SceneTextEditOpensAtTheEndWithoutAClick) {
  Project p;
  EditorObject& t = add(p, model::KIND_TEXTBOX, "T");
  // Six bytes but five characters, since the accented letter takes two bytes in UTF-8. The caret
  // expected below is 5, so it counts characters and not bytes.
  t.text = "h\xC3\xA9llo";
  ::testing::internal::CaptureStdout();
  begin_scene_textbox_edit(p.session, t, &p.model);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(p.session.edit_target, "scene_text:" + T_KEY);
  EXPECT_EQ(p.session.edit_buffer, t.text);
  EXPECT_EQ(p.session.edit_caret, 5);
  EXPECT_THAT(out, HasSubstr("[edit] scene text 'T' caret=5"));
  // The second half uses a project of its own, with no edit open: asking for a scene text edit on
  // a rectangle must not open one.
  Project q;
  EditorObject& rect = q.rect("R", 0, 0);
  begin_scene_textbox_edit(q.session, rect);
  EXPECT_FALSE(q.session.editing_text);
}

TEST(CommitEdit, SettingsColourByName) {
  model::EditorSettings s;
  // Channels come in as 0 to 255 and are stored as 0 to 1, so 51 becomes 51 / 255 = 0.2.
  EXPECT_TRUE(set_rgb01(s, "default_line_color", {255, 0, 51}));
  EXPECT_EQ(s.default_line_color, (Rgb{1.0, 0.0, 0.2}));
  // A setting that exists but is no colour is refused by the return value.
  EXPECT_FALSE(set_rgb01(s, "default_line_thickness", {1, 1, 1}));
}


// Opens an edit by hand, commits it and returns the console output. The three fields are set on
// every call because a commit clears them, so a repeated rename has to start over.
std::string commit_rename(Project& p, const std::string& target, const std::string& text) {
  p.session.editing_text = true;
  p.session.edit_target = target;
  p.session.edit_buffer = text;
  ::testing::internal::CaptureStdout();
  commit_edit(p.model, p.settings, p.session);
  return ::testing::internal::GetCapturedStdout();
}

// A rename that finds no object says so and nothing else, the second time as well; the
// selection keeps what it held.
TEST(ObjectRename, AFailedRenamePrintsOnlyItsFailure) {
  Project p;
  p.rect("R", 100, 100);
  // Selects an object other than the missing one, so that a failed rename has a selection it could
  // wrongly replace.
  p.session.multi_objects = {R_KEY};
  p.model.selected_object = R_KEY;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Equality with the whole output, line end included, so any further line printed by the commit
    // would fail here.
    EXPECT_EQ(commit_rename(p, "obj:rectangle/Gone", "Plain"), "[rename obj] failed 'Gone' \xE2\x86\x92 'Plain'\n")
        << attempt;
    EXPECT_EQ(p.session.multi_objects, (std::set<std::string>{R_KEY}));
    EXPECT_EQ(p.model.selected_object, R_KEY);
  }
}

// A hand-edited file may name an object with the key separator; it is read with an underscore in
// its place (and a console line), so its row's rename finds it.
TEST(ObjectRename, ANameHoldingTheKeySeparatorIsReadWithoutItAndRenames) {
  Project p;
  ::testing::internal::CaptureStdout();
  // The separator is the single control byte 0x1f, here in the middle of the name as a file could
  // hold it.
  EditorObject read = model::object_from_dict(Json{{"name", "odd\x1fkey"}, {"kind", "rectangle"}});
  const std::string load_line = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(read.name, "odd_key");
  // The console line shows that byte as the four visible characters \x1f, hence the doubled
  // backslash, and not as the control byte itself.
  EXPECT_EQ(load_line, "[load] object name 'odd\\x1fkey' holds the key separator: read as 'odd_key'\n");
  model::append_object(p.state(), std::move(read));
  // The rename goes by the name as it was read, with the underscore; the name written in the file
  // would match no object.
  EXPECT_EQ(commit_rename(p, "obj:rectangle/odd_key", "Plain"), "[rename obj] 'odd_key' \xE2\x86\x92 'Plain'\n");
  EXPECT_EQ(p.state().objects[0]->name, "Plain");
}

}  // namespace
}  // namespace morlo::actions
