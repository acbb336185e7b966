// designer/actions/tests/column_edit_test.cpp — the Add and Delete buttons of every bottom column,
// the games among them on a library in a temporary folder.
#include "designer/actions/column_edit.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "designer/actions/tests/fixture.h"
#include "designer/model/designer_paths.h"
#include "designer/model/games_library.h"
#include "designer/model/object_ops.h"
#include "designer/sprites/bottom_layout.h"
#include "tests/support/temp_dir.h"

namespace morlo::actions {
namespace {

namespace fs = std::filesystem;
using testing::Project;

// Runs the column buttons on a project and a games library in a temporary folder, with standard
// output captured from construction to destruction so that log lines can be checked. A test that
// reads out() has to call recapture() afterwards, because the destructor reads the capture once
// more.
class ColumnEditTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so p already exists when the designer folder is
  // redirected.
  ColumnEditTest() {
    model::set_designer_dir(temp_.path() / "designer");
    ::testing::internal::CaptureStdout();
  }
  // Ends the capture and points the designer at a subfolder that no test here creates. temp_ is
  // still alive at this point, so its path can be read.
  ~ColumnEditTest() override {
    out();
    model::set_designer_dir(temp_.path() / "gone");
  }
  // Reading the capture also ends it, and Google Test allows only one stdout capture at a time, so
  // calls to out() and recapture() must alternate.
  std::string out() { return ::testing::internal::GetCapturedStdout(); }
  void recapture() { ::testing::internal::CaptureStdout(); }
  void add(int col) { bottom_add(p.model, p.settings, p.session, col); }
  void del(int col) { bottom_del(p.model, p.settings, p.session, col); }
  std::vector<std::string> game_ids() {
    std::vector<std::string> ids;
    for (const auto& g : model::list_games()) ids.push_back(g.id);
    return ids;
  }

  // Declared before p and therefore destroyed after it.
  morlo::testing::TempDir temp_;
  Project p;
};

// The project starts with one root state, so the appended one and the added one make three, and
// the new row has index 2.
TEST_F(ColumnEditTest, AddStateAtTheRootAddsALastRowSelectedAndRenamed) {
  p.leave_to_root();
  model::append_child(p.model.states, "State 1");
  add(sprites::COL_STATES);
  ASSERT_EQ(p.model.states.size(), 3u);
  EXPECT_TRUE(p.model.at_forest_root());
  EXPECT_EQ(p.session.selected_state, 2);
  EXPECT_EQ(p.session.multi_states, std::set<int>{2});
  // A state is renamed by its index, whereas the condition and variable targets below carry the
  // name.
  EXPECT_EQ(p.session.edit_target, "state:2");
  EXPECT_EQ(p.session.edit_buffer, p.model.states[2]->name);
}

// A condition has to belong to a state. With an empty forest the button first makes "Main Menu"
// and enters it, which is why the model is no longer at the root afterwards.
TEST_F(ColumnEditTest, AddConditionInAnEmptyProjectMakesMainMenuFirst) {
  p.empty_forest();
  add(sprites::COL_CONDITIONS);
  ASSERT_FALSE(p.model.at_forest_root());
  EXPECT_EQ(p.model.current().name, "Main Menu");
  ASSERT_EQ(p.model.current().conditions.size(), 1u);
  const model::EditorCondition& c = p.model.current().conditions[0];
  EXPECT_FALSE(c.active);
  EXPECT_EQ(p.session.multi_conditions, std::set<std::string>{c.name});
  EXPECT_EQ(p.session.edit_target, "cond:" + c.name);
  EXPECT_NE(out().find("[bottom] entered state 0 to add condition"), std::string::npos);
  recapture();
}

TEST_F(ColumnEditTest, AddVariableAndObjectColumnsAndTheNewSwatchDialog) {
  add(sprites::COL_VARIABLES);
  ASSERT_EQ(p.state().variables.size(), 1u);
  EXPECT_EQ(p.session.edit_target, "var:" + p.state().variables[0].name);
  // Ends the rename opened by the variable, so that the next click does not arrive in the middle
  // of a text edit.
  p.session.editing_text = false;
  // Object columns have nothing to add from their button; the click is only logged with its column
  // number.
  add(sprites::COL_LINE);
  EXPECT_NE(out().find("[bottom] add ignored col=4"), std::string::npos);
  recapture();

  // Each channel times 255 falls on a half: 76.5, 127.5 and 229.5. The expected 76, 128 and 230
  // are the even neighbours, so rounding halves up would fail on the first one.
  p.settings.default_textbox_color = {0.3, 0.5, 0.9};
  add(sprites::COL_RGBS);
  EXPECT_EQ(p.session.modal, "rgb");
  // The index -2 stands for a swatch that is not in the palette yet, and both the dialog kind and
  // the colour target carry it.
  EXPECT_EQ(p.session.modal_kind, "palette:-2");
  EXPECT_EQ(p.session.rgb_target, "palette:-2");
  EXPECT_EQ(p.session.modal_title, "RGB - new swatch");
  EXPECT_EQ(p.session.rgb_draft, (scene::Rgb255{76, 128, 230}));
  EXPECT_TRUE(p.settings.rgb_palette.empty()) << "the swatch is added by the dialog's OK";
}

TEST_F(ColumnEditTest, DeleteRectanglesLeavesASelectedTextboxSelectedAndPrimary) {
  model::EditorObject& r = p.rect("R", 100, 100);
  // r is still used after this append. Objects are held through pointers, so a growing list does
  // not move them.
  model::EditorObject& t = model::append_object(p.state(), model::EditorObject{.name = "T", .kind = "textbox"});
  // The selection mixes a rectangle, a textbox and a key without an object. Only the textbox may
  // survive: the rectangle is deleted and the stale key is dropped.
  p.session.multi_objects = {Project::key(r), Project::key(t), "Gone"};
  p.model.selected_object = Project::key(r);
  del(sprites::COL_RECT);
  ASSERT_EQ(p.state().objects.size(), 1u);
  EXPECT_EQ(p.session.multi_objects, std::set<std::string>{"textbox\x1fT"});
  // The primary selection was the deleted rectangle, so it passes to the object that is still
  // selected.
  EXPECT_EQ(p.model.selected_object, "textbox\x1fT");
  const std::string lines = out();
  EXPECT_NE(lines.find("[del] rectangle:R"), std::string::npos);
  EXPECT_NE(lines.find("[bottom] del col=6"), std::string::npos);
  recapture();
}

// Deleting a hitbox only clears its flag and its selection. The object stays, and so does its
// action list.
TEST_F(ColumnEditTest, DeleteHitboxesKeepsTheObjectsAndTheirActions) {
  model::EditorObject& r = p.rect("R", 100, 100);
  r.has_hitbox = true;
  r.hitbox_actions = {Json{{"type", "navigate"}, {"to_state", "X"}}};
  p.session.multi_hitboxes = {Project::key(r)};
  del(sprites::COL_HITBOXES);
  EXPECT_FALSE(r.has_hitbox);
  EXPECT_EQ(r.hitbox_actions.size(), 1u);
  EXPECT_TRUE(p.session.multi_hitboxes.empty());
}

TEST_F(ColumnEditTest, DeleteStatesConditionsVariablesAndSwatches) {
  model::append_child(p.state().children, "Settings");
  model::append_child(p.state().children[0]->children, "Deep");
  // Nothing is multi-selected, so the delete falls on the entered state. Its child "Deep" goes
  // with it and the path returns to the parent, {0}.
  p.model.select_child_state(0);  // Main Menu > Settings
  del(sprites::COL_STATES);
  EXPECT_EQ(p.model.state_path, std::vector<int>{0});
  EXPECT_TRUE(p.state().children.empty());

  p.condition("A", false);
  p.condition("B", false);
  p.condition("C", false);
  p.rect("R", 1, 1).condition_tags = {"A", "C"};
  // The multi-selection and the single selection are deleted together: A and B go, C stays, and
  // the tag A is removed from the rectangle.
  p.session.multi_conditions = {"A"};
  p.model.selected_condition = "B";
  del(sprites::COL_CONDITIONS);
  ASSERT_EQ(p.state().conditions.size(), 1u);
  EXPECT_EQ(p.state().objects[0]->condition_tags, std::vector<std::string>{"C"});
  EXPECT_FALSE(p.model.selected_condition);

  p.state().variables = {{.name = "V1"}, {.name = "V2"}, {.name = "V3"}};
  p.session.multi_variables = {"V1", "V3"};
  del(sprites::COL_VARIABLES);
  ASSERT_EQ(p.state().variables.size(), 1u);
  EXPECT_EQ(p.state().variables[0].name, "V2");

  p.settings.rgb_palette = {{0.1, 0, 0}, {0.2, 0, 0}, {0.3, 0, 0}};
  // Indices 0 and 2 are removed and 7, beyond the end, is ignored. Both refer to the palette
  // before the delete, so 0.2 is the swatch that must remain.
  p.session.multi_rgb = {0, 7};
  p.session.selected_rgb_index = 2;
  del(sprites::COL_RGBS);
  ASSERT_EQ(p.settings.rgb_palette.size(), 1u);
  EXPECT_EQ(p.settings.rgb_palette[0][0], 0.2);
  EXPECT_EQ(p.session.selected_rgb_index, -1);
}

TEST_F(ColumnEditTest, AddGameCreatesItAndHandsTheProjectOver) {
  model::ensure_games_root();
  add(sprites::COL_GAMES);
  // The button does not replace p.model itself here; the new project waits in the session to be
  // picked up.
  ASSERT_TRUE(p.session.pending_project);
  EXPECT_EQ(p.session.pending_project->game_id, "new_game");
  EXPECT_EQ(p.session.pending_project->name, "New Game");
  EXPECT_EQ(model::active_game_id(), "new_game");
  EXPECT_NE(out().find("[games] created 'New Game' (new_game)"), std::string::npos);
  recapture();
}

TEST_F(ColumnEditTest, TheLastGameIsRefusedAndTheSelectionCleared) {
  ASSERT_EQ(game_ids(), std::vector<std::string>{"default"});
  // Index 0 is the only game, so this delete would empty the library.
  p.session.selected_game = 0;
  del(sprites::COL_GAMES);
  EXPECT_EQ(game_ids(), std::vector<std::string>{"default"});
  EXPECT_FALSE(p.session.pending_project);
  EXPECT_EQ(p.session.selected_game, -1);
  EXPECT_NE(out().find("refuse delete — need at least one game"), std::string::npos);
  recapture();
}

TEST_F(ColumnEditTest, DeletingTheActiveGameSwitchesToTheOtherWithoutSavingIt) {
  ASSERT_TRUE(model::create_game("Second"));  // now active
  p.state().name = "Unsaved";
  del(sprites::COL_GAMES);  // no selection: the active game
  EXPECT_EQ(game_ids(), std::vector<std::string>{"default"});
  ASSERT_TRUE(p.session.pending_project);
  EXPECT_EQ(p.session.pending_project->game_id, "default");
  // Writing the old project back during the switch would bring this folder into being again.
  EXPECT_FALSE(fs::exists(*model::game_dir("second")));
}

// Marks a file immutable, so that even the superuser cannot remove its folder; undone on leaving.
class Immutable {
 public:
  explicit Immutable(const fs::path& file) : path_(file) { ok_ = set(true); }
  // Clears the flag only if it was set here. While it is on, the temporary folder cannot be
  // removed, so the guard must end before the fixture does.
  ~Immutable() {
    if (ok_) set(false);
  }
  bool ok() const { return ok_; }

 private:
  bool set(bool on) {
    // Read-only is enough for the flag calls, and an immutable file could not be opened for
    // writing when the flag is to be cleared.
    const int fd = ::open(path_.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    // The set call replaces the whole flag word, so the current flags are read first and one bit
    // is changed. If the read fails, nothing is written.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
  }
  fs::path path_;
  bool ok_ = false;
};

TEST_F(ColumnEditTest, AGameWhoseFolderStaysStillMovesTheDesignerToTheNowActiveGame) {
  ASSERT_TRUE(model::create_game("Second"));  // active
  const fs::path pinned = *model::game_dir("second") / "pinned.txt";
  // The temporary stream closes at the end of this statement, so the text is on file before the
  // file is pinned.
  std::ofstream(pinned) << "x";
  Immutable guard(pinned);
  // Setting the flag needs a special privilege and a file system that supports it; without either
  // the test is skipped.
  if (!guard.ok()) GTEST_SKIP() << "this file system cannot pin a file";
  del(sprites::COL_GAMES);
  // The catalog let the game go and moved the active game, though the library reported a failure.
  EXPECT_EQ(model::active_game_id(), "default");
  ASSERT_TRUE(p.session.pending_project);
  EXPECT_EQ(p.session.pending_project->game_id, "default");
  EXPECT_NE(out().find("[games] deleted second (folder left: "), std::string::npos);
  recapture();
}

}  // namespace
}  // namespace morlo::actions
