// tools/client_ui/tests/client_ui_look_test.cpp — the look of the generated project where a value
// shows it: every confirmation in one dialog style with a dim behind it, the incoming friend request
// clear of every page control, the Join page's content across the page, and chat slots that read as
// nothing until the chat screen fills them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/color_spec.h"
#include "designer/scene/object_geometry.h"
#include "tools/client_ui/tests/layout_view.h"

namespace morlo::client_ui::testing {
namespace {

using model::EditorObject;

// The last (innermost) fill of a shape or a bordered textbox.
Rgb fill_of(const EditorObject& o) { return color_primary(o.rect_layer_colors.back()); }

bool same_rgb(const Rgb& a, const Rgb& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::abs(a[i] - b[i]) > 1e-9) return false;
  }
  return true;
}

constexpr Rgb S1 = {42 / 255.0, 43 / 255.0, 46 / 255.0};
constexpr Rgb S3 = {80 / 255.0, 81 / 255.0, 80 / 255.0};
constexpr Rgb BLACK = {0, 0, 0};

bool inside(const scene::Aabb& in, const scene::Aabb& out) {
  return in.x0 >= out.x0 && in.x1 <= out.x1 && in.y0 >= out.y0 && in.y1 <= out.y1;
}

bool overlap(const scene::Aabb& a, const scene::Aabb& b) {
  return std::min(a.x1, b.x1) > std::max(a.x0, b.x0) && std::min(a.y1, b.y1) > std::max(a.y0, b.y0);
}

// One confirmation: the objects that make its look, by name.
struct Confirmation {
  const char* condition;
  const char* dim;
  const char* panel;  // the panel drawn above the dim
  const char* title;
  const char* subtitle;
  const char* yes;
  const char* no;
  double dim_opacity;  // as authored; 0: the screens show it while the dialog is up
};

void PrintTo(const Confirmation& c, std::ostream* os) { *os << c.condition; }

const Confirmation CONFIRMATIONS[] = {
    // The client draws this dialog's objects opaque, so its dim is authored hidden.
    {"Purchase: Are you Sure", "Purchase Sure Dim", "Rect 172", "Are you sure?", "Are you sure? Detail", "Yes", "No",
     0},
    {"Events: Are you Sure?", "Events Sure Dim", "Events Sure Panel", "Are you Sure?", "Events Sure Sub",
     "Yes 2 Plate", "No 2 Plate", 0.45},
    {"Friends: Delete Confirm", "Friends Delete Dim", "Friends Delete Panel", "Are you Sure", "Friends Delete Sub",
     "Delete Yes", "Delete No", 0.45},
};

class ConfirmationLookTest : public ::testing::TestWithParam<Confirmation> {
 protected:
  EditorObject& need(const char* name) {
    EditorObject* o = find(project_, name);
    if (o == nullptr) throw std::runtime_error(std::string("no object ") + name);
    return *o;
  }
  model::ProjectContent project_ = read_back_project();
};

TEST_P(ConfirmationLookTest, HasThePanelTitleSubtitleAndRoundedButtonsOfTheOneStyle) {
  const Confirmation& c = GetParam();
  for (const char* name : {c.panel, c.title, c.subtitle, c.yes, c.no}) {
    ASSERT_NE(find(project_, name), nullptr) << name;
    EXPECT_TRUE(has_tag(need(name), c.condition)) << name;
  }
  EditorObject& panel = need(c.panel);
  const scene::Aabb p = scene::object_aabb(panel);
  EXPECT_DOUBLE_EQ(p.x1 - p.x0, 440);
  EXPECT_DOUBLE_EQ(p.y1 - p.y0, 220);
  EXPECT_DOUBLE_EQ(panel.x, 750);
  EXPECT_DOUBLE_EQ(panel.y, 560);
  EXPECT_DOUBLE_EQ(panel.corner_radius, 16);
  EXPECT_TRUE(same_rgb(fill_of(panel), S1));

  EditorObject& title = need(c.title);
  EXPECT_EQ(title.text, "Are you Sure?");
  EXPECT_EQ(title.font_type, "lilitaone");
  EXPECT_DOUBLE_EQ(title.font_size, 26);
  EXPECT_DOUBLE_EQ(title.y, 512);

  EditorObject& sub = need(c.subtitle);
  EXPECT_EQ(sub.font_type, "arial");
  EXPECT_DOUBLE_EQ(sub.font_size, 14);
  EXPECT_DOUBLE_EQ(sub.y, 552);
  EXPECT_FALSE(sub.text.empty());
  EXPECT_TRUE(inside(scene::object_aabb(sub), p));

  for (const char* name : {c.yes, c.no}) {
    EditorObject& b = need(name);
    const scene::Aabb box = scene::object_aabb(b);
    EXPECT_DOUBLE_EQ(box.x1 - box.x0, 140) << name;
    EXPECT_DOUBLE_EQ(box.y1 - box.y0, 48) << name;
    EXPECT_DOUBLE_EQ(b.y, 612) << name;
    EXPECT_DOUBLE_EQ(b.corner_radius, 10) << name;
    EXPECT_EQ(b.rect_layer_colors.size(), 1u) << name << ": one flat fill, no outline";
    EXPECT_TRUE(inside(box, p)) << name;
  }
  EXPECT_TRUE(same_rgb(fill_of(need(c.no)), S3));
}

TEST_P(ConfirmationLookTest, DimsTheWholeViewBehindThePanel) {
  const Confirmation& c = GetParam();
  ASSERT_NE(find(project_, c.dim), nullptr);
  EditorObject& dim = need(c.dim);
  EXPECT_EQ(dim.condition_tags, std::vector<std::string>{c.condition});
  EXPECT_FALSE(dim.has_hitbox);
  EXPECT_TRUE(same_rgb(fill_of(dim), BLACK));
  EXPECT_DOUBLE_EQ(dim.transparency, c.dim_opacity);
  const scene::Aabb view = scene::object_aabb(need("Client"));
  const scene::Aabb d = scene::object_aabb(dim);
  EXPECT_TRUE(inside(view, d)) << "the dim covers the whole view";
  EXPECT_DOUBLE_EQ(dim.corner_radius, need("Client").corner_radius);
  EXPECT_LT(index_of(project_, c.dim), index_of(project_, c.panel)) << "the panel is drawn above the dim";
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ConfirmationLookTest, ::testing::ValuesIn(CONFIRMATIONS), [](const auto& info) {
  const std::string c = info.param.condition;
  return c.substr(0, c.find(':'));
});

// The incoming request covers no control of any page it can open over, with the friends list open
// or closed, and nothing of the Friends/Chat panel, whose lines are drawn after every front fill.
TEST(IncomingRequestPlaceTest, CoversNoPageControlAndNothingOfTheFriendsPanel) {
  model::ProjectContent project = read_back_project();
  EditorObject* panel = find(project, "Friends Incoming Panel");
  ASSERT_NE(panel, nullptr);
  const scene::Aabb popup = scene::object_aabb(*panel);
  for (const char* part : {"Friend Request Title", "Request Accept", "Request Decline"}) {
    ASSERT_NE(find(project, part), nullptr);
    EXPECT_TRUE(inside(scene::object_aabb(*find(project, part)), popup)) << part;
  }
  EXPECT_GE(popup.y0, scene::object_aabb(*find(project, "Rect 65")).y1) << "below the top bar";
  for (const std::string& page : page_conditions()) {
    for (const std::string& mode : friends_chat_modes()) {
      switch_on(project, {page, mode});
      for (EditorObject* o : project.model.visible_objects()) {
        if (o->transparency <= 0 || o->kind == model::KIND_LINE) continue;
        const bool control = o->has_hitbox || o->kind == model::KIND_LIST;
        if (!control && !has_any_tag(*o, friends_chat_modes())) continue;
        EXPECT_FALSE(overlap(scene::object_aabb(*o), popup)) << page << ", " << mode << ": \"" << o->name << "\"";
      }
    }
  }
}

// The Join page's cards and art run from the page's left margin to its right one, as every page's do.
TEST(JoinPageTest, ContentSpansThePageWidth) {
  model::ProjectContent project = read_back_project();
  const scene::Aabb strip = scene::object_aabb(*find(project, "Rect 41"));  // the Events list's full-width band
  switch_on(project, {"Events: Detail", "Friends, Chat closed"});
  double left = 1e9, right = -1e9;
  for (EditorObject* o : project.model.visible_objects()) {
    if (!has_tag(*o, "Events: Detail") || o->kind != model::KIND_RECTANGLE) continue;
    const scene::Aabb b = scene::object_aabb(*o);
    left = std::min(left, b.x0);
    right = std::max(right, b.x1);
  }
  EXPECT_NEAR(left, strip.x0, 1);
  EXPECT_NEAR(right, strip.x1, 1);
  for (const char* column : {"Rect 187", "Detail Action Card"}) {
    EXPECT_NEAR(scene::object_aabb(*find(project, column)).x1, strip.x1, 1) << column;
  }
}

// Before the chat screen fills them, the chat's partner rows, name slots and sidebar thumb draw
// nothing and the header reads as a title, not a placeholder.
TEST(ChatSlotsTest, ReadAsNothingUntilTheChatScreenFillsThem) {
  model::ProjectContent project = read_back_project();
  int slots = 0;
  for (auto& o : root(project).objects) {
    if (!o->name.starts_with("[username]")) continue;
    ++slots;
    EXPECT_EQ(o->text.find('['), std::string::npos) << o->name << " reads \"" << o->text << "\"";
  }
  EXPECT_EQ(slots, 20);
  for (const char* header : {"[username]", "[username] 8"}) EXPECT_EQ(find(project, header)->text, "Chat");
  for (const char* slot : {"[username] 2", "[username] 12", "Rect 117", "Rect 150", "Rect 112", "Rect 124"}) {
    EXPECT_EQ(find(project, slot)->transparency, 0) << slot;
  }
}

}  // namespace
}  // namespace morlo::client_ui::testing
