// The early read of the window's view: from the start of the document alone it gives what the whole
// load gives (the played project as the build generates it, and small projects built here), and it
// declines where the start of the document does not show the "Client" object, or shows it nested
// deeper than the full read allows, however deep the document goes.
#include "shell/runtime/view_peek.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "common/files.h"
#include "common/json.h"
#include "shell/runtime/tests/runtime_fixture.h"

namespace morlo::runtime {
namespace {

using testing::ProjectBuilder;
using testing::TestContext;

std::string generated_project() {
  const auto text = read_file(std::filesystem::path(MORLO_BINARY_DIR) / "shell" / "ui_scenes" / "client_ui.json");
  return text ? *text : std::string();
}

// Backdrop, Client, Later: the Client is the second of the first state's objects.
std::string three_objects() {
  ProjectBuilder b;
  b.rect("Backdrop", 700, 700, 1400, 1400);
  b.rect("Client", 400, 300, 600, 400);
  b.rect("Later", 100, 100, 10, 10);
  return b.document(1200, 900);
}

std::string nested_lists(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// The document with the value at `where` (a JSON pointer; a new member lands last in its map) set to
// lists nested `levels` deep.
std::string with_nesting(const std::string& doc, const char* where, std::size_t levels) {
  JsonParse parsed = parse_json(doc);
  if (!parsed.ok) return {};
  const std::string marker = "\"@nested@\"";
  parsed.value[Json::json_pointer(where)] = "@nested@";
  std::string text = dump_json(parsed.value);
  return text.replace(text.find(marker), marker.size(), nested_lists(levels));
}

// The document with a first root member, ahead of its scene size and model, nested `levels` deep.
std::string with_nested_first_member(const std::string& doc, std::size_t levels) {
  return "{\"notes\": " + nested_lists(levels) + ", " + doc.substr(doc.find('{') + 1);
}

// The whole load's reason for refusing the text, or empty when it loads.
std::string full_read_refusal(const std::string& text, TestContext& ctx) {
  try {
    load_client_model_from_text(text, "client_ui.json", ctx.context, {.bake_background = false, .load_covers = false});
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

void expect_same_view(const PlayProject& early, const PlayProject& full) {
  EXPECT_EQ(early.view.x0, full.view.x0);
  EXPECT_EQ(early.view.y0, full.view.y0);
  EXPECT_EQ(early.view.w, full.view.w);
  EXPECT_EQ(early.view.h, full.view.h);
  EXPECT_EQ(early.client_bg, full.client_bg);
}

TEST(ViewPeekTest, ThePlayedProjectsViewIsReadFromItsStart) {
  const std::string text = generated_project();
  ASSERT_FALSE(text.empty());
  TestContext ctx;
  const auto early = peek_client_view(text, ctx.context);
  ASSERT_NE(early, nullptr);
  const auto full = load_client_model_from_text(text, "client_ui.json", ctx.context,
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

// The damaged project of the report: the generated one with its model 300,000 lists deep; and the
// same depth ahead of the Client or inside it. Each is declined without a crash, so start-up takes
// the whole load, which refuses the text with the reason it reports.
TEST(ViewPeekTest, DeclinesADocumentNestedDeeperThanTheFullReadAllowsBeforeItsClientCloses) {
  constexpr std::size_t DEEP = 300'000;
  const std::string generated = generated_project();
  ASSERT_FALSE(generated.empty());
  const struct {
    const char* placement;
    std::string text;
  } cases[] = {
      {"the model of the played project", with_nesting(generated, "/model", DEEP)},
      {"a root member ahead of the model", with_nested_first_member(three_objects(), DEEP)},
      {"an object ahead of the Client", with_nesting(three_objects(), "/model/states/0/objects/0/notes", DEEP)},
      {"the Client itself", with_nesting(three_objects(), "/model/states/0/objects/1/notes", DEEP)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.placement);
    ASSERT_GT(c.text.size(), 2 * DEEP);
    TestContext ctx;
    EXPECT_EQ(peek_client_view(c.text, ctx.context), nullptr);
    EXPECT_EQ(full_read_refusal(c.text, ctx), json_depth_error());
  }
}

// The Client object is at level 6 (the root, "model", "states", the state, "objects", itself): a
// member of it may nest MAX_JSON_DEPTH - 6 lists deep, as in the whole load, and not one more.
TEST(ViewPeekTest, ReadsAClientNestedAsDeepAsTheFullReadAllowsAndNoDeeper) {
  const std::size_t deepest = MAX_JSON_DEPTH - 6;
  for (const std::size_t levels : {deepest, deepest + 1}) {
    SCOPED_TRACE(levels);
    const std::string text = with_nesting(three_objects(), "/model/states/0/objects/1/notes", levels);
    TestContext ctx;
    const bool loads = full_read_refusal(text, ctx).empty();
    EXPECT_EQ(loads, levels == deepest);
    const auto early = peek_client_view(text, ctx.context);
    EXPECT_EQ(early != nullptr, loads);
    if (early) {
      EXPECT_EQ(early->view.w, 600);
    }
  }
}

// What follows the Client's end is never read: nesting there leaves the early view as it is (the
// whole load refuses that document later, with its report).
TEST(ViewPeekTest, ReadsNothingAfterTheClient) {
  const std::string text = with_nesting(three_objects(), "/model/states/0/objects/2/notes", 300'000);
  TestContext ctx;
  const auto early = peek_client_view(text, ctx.context);
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(early->view.w, 600);
  EXPECT_EQ(early->view.h, 400);
  EXPECT_EQ(full_read_refusal(text, ctx), json_depth_error());
}

}  // namespace
}  // namespace morlo::runtime
