// The early read of the window's view: from the start of the document alone it gives what the whole
// load gives (the played project as the build generates it, and small projects built here), and it
// declines where the start of the document does not show the "Client" object.
#include "shell/runtime/view_peek.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "shell/runtime/tests/runtime_fixture.h"

namespace morlo::runtime {
namespace {

using testing::ProjectBuilder;
using testing::TestContext;

void expect_same_view(const PlayProject& early, const PlayProject& full) {
  EXPECT_EQ(early.view.x0, full.view.x0);
  EXPECT_EQ(early.view.y0, full.view.y0);
  EXPECT_EQ(early.view.w, full.view.w);
  EXPECT_EQ(early.view.h, full.view.h);
  EXPECT_EQ(early.client_bg, full.client_bg);
}

TEST(ViewPeekTest, ThePlayedProjectsViewIsReadFromItsStart) {
  const auto text = read_file(std::filesystem::path(MORLO_BINARY_DIR) / "shell" / "ui_scenes" / "client_ui.json");
  ASSERT_TRUE(text);
  TestContext ctx;
  const auto early = peek_client_view(*text, ctx.context);
  ASSERT_NE(early, nullptr);
  const auto full = load_client_model_from_text(*text, "client_ui.json", ctx.context,
                                                {.bake_background = false, .load_covers = false});
  expect_same_view(*early, *full);
  ASSERT_EQ(early->model->states.size(), 1u);
  ASSERT_EQ(early->model->states.front()->objects.size(), 1u);
  EXPECT_EQ(early->model->states.front()->objects.front()->corner_radius,
            full->model->states.front()->objects.front()->corner_radius);
}

TEST(ViewPeekTest, AClientAfterOtherObjectsAndItsColour) {
  ProjectBuilder b;
  b.rect("Backdrop", 700, 700, 1400, 1400);
  auto& client = b.rect("Client", 400, 300, 600, 400);
  client.rect_layer_colors = {ColorSpec::solid(Rgb{0.2, 0.4, 0.6})};
  b.rect("Later", 100, 100, 10, 10);
  TestContext ctx;
  const std::string doc = b.document(1200, 900);
  const auto early = peek_client_view(doc, ctx.context);
  ASSERT_NE(early, nullptr);
  const auto full = testing::load(ctx, b, {.bake_background = false, .load_covers = false});
  expect_same_view(*early, *full);
  EXPECT_EQ(early->view.w, 600);
  EXPECT_EQ(early->client_bg, (Rgb{0.2, 0.4, 0.6}));
}

TEST(ViewPeekTest, DeclinesWithoutAClientInTheFirstStateOrOnBrokenText) {
  ProjectBuilder none;
  none.rect("Panel", 100, 100, 50, 50);
  TestContext ctx;
  EXPECT_EQ(peek_client_view(none.document(), ctx.context), nullptr);
  const std::string doc = ProjectBuilder().document();
  EXPECT_EQ(peek_client_view(doc.substr(0, doc.size() / 2), ctx.context), nullptr);
  EXPECT_EQ(peek_client_view("", ctx.context), nullptr);
  EXPECT_EQ(peek_client_view("[1, 2]", ctx.context), nullptr);
}

}  // namespace
}  // namespace morlo::runtime
