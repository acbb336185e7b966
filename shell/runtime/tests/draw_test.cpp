// shell/runtime/tests/draw_test.cpp — the base pass and the front passes against the recording
// renderer: order, held-back groups, tiers, covers and descriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "designer/scene/list_layout.h"
#include "shell/runtime/covers.h"
#include "shell/runtime/scene_draw.h"
#include "shell/runtime/tests/runtime_fixture.h"
#include "tests/support/png_writer.h"
#include "tests/support/recording_renderer/recording_renderer.h"
#include "tests/support/temp_dir.h"

namespace morlo::runtime {
namespace {

using morlo::testing::DrawCall;
using morlo::testing::RecordingRenderer;
using testing::ProjectBuilder;
using testing::TestContext;

// One label per draw call: base or front, kind, and the rectangle's centre x or the text.
std::vector<std::string> labels(const RecordingRenderer& r) {
  std::vector<std::string> out;
  for (const auto& c : r.calls) {
    // A rectangle is given either by its centre or by two opposite corners, and both forms reduce
    // to a centre x. Corners at -0.5 and 1500.5 give 750. Without a centre both corners must be
    // set. As x is the whole identity of a rectangle here, the projects below give their objects
    // distinct x values.
    auto rect_label = [](const engine::RectangleOptions& o) {
      const double x = o.center ? o.center->x : (o.corner_0->x + o.corner_3->x) / 2;
      return std::to_string(static_cast<long long>(std::lround(x)));
    };
    switch (c.call) {
      case DrawCall::Rectangle: out.push_back("R" + rect_label(std::get<engine::RectangleOptions>(c.args))); break;
      case DrawCall::OverlayRectangle: out.push_back("OR" + rect_label(std::get<engine::RectangleOptions>(c.args))); break;
      case DrawCall::Textbox: out.push_back("T:" + std::get<morlo::testing::TextboxCall>(c.args).text); break;
      case DrawCall::OverlayTextbox: out.push_back("OT:" + std::get<morlo::testing::TextboxCall>(c.args).text); break;
      case DrawCall::Triangle: out.push_back("Tri"); break;
      case DrawCall::OverlayTriangle: out.push_back("OTri"); break;
      case DrawCall::OverlayLine: out.push_back("OL"); break;
      case DrawCall::Line: out.push_back("L"); break;
      case DrawCall::ImageRect: out.push_back("I:" + std::get<engine::ImageRectOptions>(c.args).texture_key); break;
      // Other kinds of call are listed by name and not dropped, so an unexpected draw still shows
      // up in an exact comparison.
      default: out.push_back(std::string(morlo::testing::draw_call_name(c.call)));
    }
  }
  return out;
}

bool has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }
// A missing label gives -1, which is less than every real position, so an order check fails when
// the label expected later is absent.
long index_of(const std::vector<std::string>& v, const std::string& s) {
  auto it = std::find(v.begin(), v.end(), s);
  return it == v.end() ? -1 : static_cast<long>(it - v.begin());
}

// Loads a project, sets which conditions are on, and turns one draw into labels. The recorder
// keeps its calls until the next scene or frame, so a test can read the labels first and then look
// into the full options of the same draw.
struct DrawFixture {
  TestContext ctx;
  RecordingRenderer r;
  std::unique_ptr<PlayProject> p;
  void load(ProjectBuilder& b, std::vector<std::string> on) {
    p = testing::load(ctx, b);
    // Each condition is set, not just the listed ones, so whatever loading left active is switched
    // off unless it is named here. A name the project does not have is passed over silently.
    for (auto& c : p->model->current().conditions) c.active = std::find(on.begin(), on.end(), c.name) != on.end();
  }
  // Runs the base pass alone, for tests about what is drawn with the page.
  std::vector<std::string> scene() {
    r.reset();
    draw_scene(r, *p, ctx.context);
    return labels(r);
  }
  // Runs the whole client frame, so base labels and front labels, those starting with O, stand in
  // one list in drawing order.
  std::vector<std::string> frame() {
    r.reset();
    draw_client_frame(r, *p, ctx.context);
    return labels(r);
  }
};

TEST(BasePassTest, ShapesBeforeTextsAndNeverTheViewPanel) {
  DrawFixture f;
  ProjectBuilder b({"Home"});
  b.rect("Client", 750, 560, 1400, 1000);
  b.text("Label", "Hello", 100, 100);
  b.rect("Box", 200, 200, 10, 10);
  b.rect("Bracket Limit", 300, 300, 10, 10);
  // The texture and generic objects have x values of their own, 400 and 450, so either would show
  // up as an extra label if it were drawn.
  b.add({.name = "Tex", .kind = std::string(model::KIND_TEXTURE), .x = 400});
  b.add({.name = "Gen", .kind = std::string(model::KIND_GENERIC), .x = 450});
  auto& dot = b.add({.name = "Dot", .kind = std::string(model::KIND_LINE)});
  // Both ends coincide, so the line has no length. Its width of 0.5 is below the minimum, which
  // makes the side max(1, 0.5) = 1.
  dot.x0 = dot.x1 = 600, dot.y0 = dot.y1 = 600, dot.line_width = 0.5;
  auto& round = b.rect("Round", 700, 700, 40, 20);
  // A radius of 50 does not fit a 40 x 20 box; it is cut to half the shorter side, which is 10.
  round.corner_radius = 50;
  f.load(b, {"Home"});
  const auto got = f.scene();
  // The whole list is compared, so a missing call, an extra one or a changed order fails. Label is
  // added before Box yet comes last, which shows that texts wait for the shapes.
  EXPECT_EQ(got, (std::vector<std::string>{"I:client_bg_1400x1000", "R200", "R600", "R700", "T:Hello"}));
  // Only rectangles are counted here, not the background image: index 0 is Box, 1 is the line and
  // 2 is Round.
  const auto rects = f.r.rectangles();
  EXPECT_EQ(rects[1]->lengths->width, 1.0) << "a zero-length line is a square of side max(1, width)";
  EXPECT_EQ(rects[2]->corner_radius, 10.0);
}

TEST(BasePassTest, BackgroundIsTheClientColourWithoutABake) {
  DrawFixture f;
  ProjectBuilder b({"Home"});
  f.load(b, {"Home"});
  f.scene();
  const auto rects = f.r.rectangles();
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0]->color, engine::color_from_rgb(DEFAULT_CLIENT_BG));
  // Without a "Client" the view is 1500 x 1500, and the background reaches half a unit past it on
  // the sides.
  EXPECT_EQ(rects[0]->corner_0->x, -0.5);
  EXPECT_EQ(rects[0]->corner_3->x, 1500.5);
}

// One project shared by several front-pass tests, which differ in the conditions they switch on.
// The authored order is often not the expected drawing order, so a pass that merely kept the
// authored order would fail.
ProjectBuilder overlays_project() {
  ProjectBuilder b({"Home", "Friends List", "Change Password", "Purchase: Card", "Add Payment Method: Purchase",
                    "Purchase: Are you Sure", "Events: Are you Sure?"});
  b.rect("Page Box", 100, 100, 10, 10, {"Home"});
  b.text("Page Text", "page", 110, 100, {"Home"});
  b.rect("Friends Panel", 1000, 500, 300, 600, {"Friends List"});
  b.text("Friends Name", "ann", 1001, 500, {"Friends List"});
  auto& arrow = b.add({.name = "Tri 8", .kind = std::string(model::KIND_TRIANGLE), .condition_tags = {"Friends List"}});
  arrow.tx0 = 900, arrow.ty0 = 300, arrow.tx1 = 920, arrow.ty1 = 300, arrow.tx2 = 910, arrow.ty2 = 290;
  b.rect("Friends Panel Lower", 1002, 900, 300, 100, {"Friends List"});
  // Added before Card Panel although it must be drawn after it, so the tier has to decide and not
  // the order in the project.
  b.rect("Add Card Panel", 300, 500, 100, 100, {"Add Payment Method: Purchase"});
  b.rect("Card Panel", 200, 500, 100, 100, {"Purchase: Card"});
  // The friends panel spans x 850 to 1150 and y 200 to 800, so this payment text at 1003, 520 lies
  // inside it.
  b.text("Card Over Panel", "over", 1003, 520, {"Purchase: Card"});
  auto& sure = b.rect("Rect 172", 400, 400, 100, 100, {"Purchase: Are you Sure"});
  sure.transparency = 0.5;
  auto& gone = b.text("Are you sure?", "Are you sure?", 401, 400, {"Purchase: Are you Sure"});
  // Just above zero: making the confirmation opaque must not bring this text into view.
  gone.transparency = 0.001;
  b.rect("Password Panel", 500, 500, 100, 100, {"Change Password"});
  auto& cross = b.add({.name = "Close Cross", .kind = std::string(model::KIND_LINE), .condition_tags = {"Change Password"}});
  // The ends are at x 540 and 560, so the cross is labelled by its middle, 550.
  cross.x0 = 540, cross.y0 = 460, cross.x1 = 560, cross.y1 = 480;
  b.text("Password Label", "Old password", 501, 500, {"Change Password"});
  return b;
}

TEST(FrontPassTest, FriendsPanelAndPaymentsGoInFrontByTier) {
  DrawFixture f;
  auto b = overlays_project();
  f.load(b, {"Home", "Friends List", "Purchase: Card", "Add Payment Method: Purchase"});
  const auto got = f.frame();
  // Base: page only; payment windows queued in front by tier (Card before Add Card); the textbox over
  // the panel is held back; then the panel again in front with its arrow last.
  EXPECT_FALSE(has(got, "R1000"));
  EXPECT_FALSE(has(got, "OT:over")) << "a payment text under the open panel is not drawn";
  EXPECT_LT(index_of(got, "R100"), index_of(got, "T:page"));
  EXPECT_LT(index_of(got, "OR200"), index_of(got, "OR300"));
  EXPECT_LT(index_of(got, "OR1000"), index_of(got, "OT:ann"));
  // The arrow is added before Friends Panel Lower, yet it has to end up above the whole panel.
  EXPECT_EQ(got.back(), "OTri") << "the chat close arrows come last";
}

TEST(FrontPassTest, ConfirmationHidesPaymentsAndIsOpaque) {
  DrawFixture f;
  auto b = overlays_project();
  f.load(b, {"Home", "Purchase: Card", "Purchase: Are you Sure"});
  const auto got = f.frame();
  EXPECT_FALSE(has(got, "OR200")) << "no payment window while the confirmation is up";
  // With the check before it this covers both passes: the card window must not fall back into the
  // base pass when it is kept out of the front.
  EXPECT_FALSE(has(got, "R200"));
  ASSERT_TRUE(has(got, "OR400"));
  // Rect 172 is authored at 0.5 but must be drawn at 1.0. It is picked out by its centre, since
  // the front pass may hold other rectangles.
  for (const auto* o : f.r.args_of<engine::RectangleOptions>(DrawCall::OverlayRectangle)) {
    if (o->center && std::lround(o->center->x) == 400) {
      EXPECT_EQ(o->transparency, 1.0);
    }
  }
  EXPECT_FALSE(has(got, "OT:Are you sure?")) << "0.001 is still left out";
}

// Each dialog's dim is drawn once a frame, at its own opacity and under its panel: drawn twice a
// 45 % dim would darken the page to about 70 %.
struct DimCase {
  // Serves as the test's name suffix, where GoogleTest allows just letters, digits and
  // underscores; the condition names hold colons, blanks and question marks.
  const char* name;
  const char* condition;
  const char* dim;
  const char* panel;
};

// GoogleTest finds this by argument lookup and prints the case by its name in failure messages,
// not as raw bytes.
void PrintTo(const DimCase& c, std::ostream* os) { *os << c.name; }

class DimOnceTest : public ::testing::TestWithParam<DimCase> {};

TEST_P(DimOnceTest, TheDimIsDrawnOnceAtItsOwnOpacityUnderThePanel) {
  const DimCase& c = GetParam();
  DrawFixture f;
  // As the played project authors each dialog: the dim first, then the panel.
  ProjectBuilder b({"Home", c.condition});
  b.rect("Page Box", 100, 100, 10, 10, {"Home"});
  // Centred at 751 and not 750, because the page background of a 1500-wide view is itself labelled
  // 750 and the two must not be confused.
  auto& dim = b.rect(c.dim, 751, 560, 1400, 1000, {c.condition});
  dim.transparency = 0.45;
  b.rect(c.panel, 600, 560, 440, 220, {c.condition});
  f.load(b, {"Home", c.condition});
  const auto got = f.frame();
  // The count covers the front pass and the next check the base pass; together they prove one
  // drawing in the frame.
  EXPECT_EQ(std::count(got.begin(), got.end(), "OR751"), 1) << ::testing::PrintToString(got);
  EXPECT_FALSE(has(got, "R751")) << "the dim is drawn with the page too";
  for (const auto* o : f.r.args_of<engine::RectangleOptions>(DrawCall::OverlayRectangle)) {
    // The confirmation's panel is made opaque, but its dim has to keep the authored 0.45, or the
    // page beneath would vanish.
    if (o->center && std::lround(o->center->x) == 751) {
      EXPECT_DOUBLE_EQ(o->transparency, 0.45);
    }
  }
  ASSERT_TRUE(has(got, "OR600")) << ::testing::PrintToString(got);
  EXPECT_LT(index_of(got, "OR751"), index_of(got, "OR600"));
  // The dim must also come after the page's own shapes, or it would not darken them.
  EXPECT_LT(index_of(got, "R100"), index_of(got, "OR751"));
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DimOnceTest,
    ::testing::Values(DimCase{"purchase", "Purchase: Are you Sure", "Purchase Sure Dim", "Rect 172"},
                      DimCase{"events", "Events: Are you Sure?", "Events Sure Dim", "Events Sure Panel"},
                      DimCase{"password", "Change Password", "CP Dim", "CP Panel"}),
    [](const ::testing::TestParamInfo<DimCase>& info) { return std::string(info.param.name); });

TEST(FrontPassTest, AnEventsTabOfEveryEventsPageStaysWithThePageUnderTheConfirmation) {
  DrawFixture f;
  ProjectBuilder b({"Events Base", "Events: Create", "Events: Are you Sure?"});
  // This text carries the confirmation's tag as well as those of two pages, so that tag alone
  // cannot decide that it belongs to the dialog. It also lies at y 100, outside Rect 185, which
  // spans y 450 to 670.
  b.text("Events 4", "Events", 710, 100, {"Events Base", "Events: Create", "Events: Are you Sure?"});
  b.rect("Rect 185", 750, 560, 440, 220, {"Events: Are you Sure?"});
  b.text("Yes 2", "Yes", 670, 612, {"Events: Are you Sure?"});
  // Just one of the tab's two pages is on, which is enough to keep it with the page.
  f.load(b, {"Events: Create", "Events: Are you Sure?"});
  const auto got = f.frame();
  EXPECT_TRUE(has(got, "T:Events")) << "the tab is not drawn with the page";
  EXPECT_FALSE(has(got, "OT:Events")) << "the tab is drawn above the dim";
  EXPECT_TRUE(has(got, "OT:Yes"));
  EXPECT_EQ(std::count(got.begin(), got.end(), "OT:Yes"), 1) << "the confirmation is drawn twice";
}

TEST(FrontPassTest, AFilledConfirmationButtonKeepsItsRoundedCorners) {
  DrawFixture f;
  ProjectBuilder b({"Home", "Purchase: Are you Sure"});
  b.rect("Rect 172", 750, 560, 440, 220, {"Purchase: Are you Sure"});
  auto& yes = b.text("Yes", "Yes", 670, 612, {"Purchase: Are you Sure"});
  yes.box_width = 140;
  yes.box_height = 48;
  yes.corner_radius = 10;
  // With rect_fill the text gets a filled plate of box_width by box_height behind it, drawn as a
  // rectangle of its own in the front pass.
  yes.rect_fill = true;
  yes.rect_layer_colors = {ColorSpec::solid(Rgb{0.2, 0.7, 0.3})};
  f.load(b, {"Home", "Purchase: Are you Sure"});
  f.frame();
  // The flag proves that the loop met the plate; without it the radius check would pass when no
  // plate was drawn at all.
  bool plate = false;
  for (const auto* o : f.r.args_of<engine::RectangleOptions>(DrawCall::OverlayRectangle)) {
    // The plate shares the text's centre, x 670, while the dialog's panel is at 750. Rectangles
    // given by corners are passed over.
    if (!o->center || std::lround(o->center->x) != 670 || !o->lengths) continue;
    plate = true;
    EXPECT_EQ(o->corner_radius, 10);
  }
  EXPECT_TRUE(plate) << "no plate under Yes";
}

TEST(FrontPassTest, ChangePasswordDrawsThePanelInBaseAndTheCrossLast) {
  DrawFixture f;
  auto b = overlays_project();
  f.load(b, {"Home", "Friends List", "Change Password"});
  const auto got = f.frame();
  // The panel in the base pass, its shapes after the page shapes and its text after the page text.
  EXPECT_LT(index_of(got, "R100"), index_of(got, "R1000"));
  EXPECT_LT(index_of(got, "T:page"), index_of(got, "T:ann"));
  // The panel joins the base pass by kind, not as a block: its shapes go before even the page's
  // texts, and its own texts follow those.
  EXPECT_LT(index_of(got, "R1000"), index_of(got, "T:page"));
  EXPECT_FALSE(has(got, "OR1000")) << "no Friends/Chat front pass under the password change";
  // The cross (drawn as a rectangle) after the panel and its label.
  const long cross = index_of(got, "OR550");
  EXPECT_GT(cross, index_of(got, "OR500"));
  // Close Cross is added before Password Label, so its place at the end comes from the pass and
  // not from the project's order.
  EXPECT_GT(cross, index_of(got, "OT:Old password"));
}

TEST(FrontPassTest, PurchaseWindowHidesTheStoreButtons) {
  DrawFixture f;
  ProjectBuilder b({"Store", "Purchase: Card"});
  b.rect("Purchase", 100, 100, 10, 10, {"Store"});
  b.rect("Tavlo Video [Cont]", 120, 100, 10, 10, {"Store"});
  // Has the same tag and size as the two buttons, so its being drawn shows that they are left out
  // by name and not with the whole page.
  b.rect("Other", 140, 100, 10, 10, {"Store"});
  f.load(b, {"Store", "Purchase: Card"});
  const auto got = f.scene();
  EXPECT_FALSE(has(got, "R100"));
  EXPECT_FALSE(has(got, "R120"));
  EXPECT_TRUE(has(got, "R140"));
}

void write_png(const std::filesystem::path& path, int w, int h) {
  // Every byte, alpha included, is 200, so the image is of one colour. The covers still keep their
  // full-size keys in the scene, as loading does not reduce them to 2 x 2. The cast comes first so
  // that the product is worked out in size_t.
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 200);
  morlo::testing::write_png(path, w, h, px);
}

struct CoverFixture : DrawFixture {
  morlo::testing::TempDir dir;
  // Passing false leaves the Tavlo file out to test the fallback. The folder and shell_dir are set
  // here because load, called later by the test, looks for the covers there.
  CoverFixture(bool with_tavlo) {
    std::filesystem::create_directories(dir.path() / "assets" / "store");
    if (with_tavlo) write_png(dir.path() / "assets" / "store" / "tavlo_3d.png", 32, 18);
    write_png(dir.path() / "assets" / "store" / "stakkor_3d.png", 32, 18);
    ctx.context.shell_dir = dir.path();
  }
};

TEST(CoverTest, PlaceholdersShowTheirImagesEvenAtOpacityZero) {
  CoverFixture f(false);
  ProjectBuilder b({"Home", "Purchase: Card"});
  auto& st = b.rect("Stakkor 3D Img", 300, 300, 160, 90, {"Home"});
  // In this field 0 means invisible and 1 opaque, so an ordinary rectangle with this value would
  // not show.
  st.transparency = 0;
  b.rect("Tavlo 3D Img", 500, 300, 160, 90, {"Home"});
  b.rect("Tavlo 3D Img Home", 700, 300, 160, 90, {"Home"});
  b.rect("Rect 187", 900, 300, 160, 90, {"Home"});
  f.load(b, {"Home"});
  EXPECT_TRUE(f.ctx.printed("[client] missing Store cover: " + (f.dir.path() / "assets/store/tavlo_3d.png").string()));
  EXPECT_TRUE(f.ctx.printed("[client] Store cover 'Stakkor 3D Img' → 32x18"));
  const auto got = f.scene();
  EXPECT_TRUE(has(got, "I:store_cover_stakkor_3d_32x18"));
  EXPECT_TRUE(has(got, "R300")) << "its black outline";
  EXPECT_TRUE(has(got, "R500")) << "without its file the placeholder is drawn itself";
  EXPECT_TRUE(has(got, "R700"));
  // Unlike the Tavlo placeholders, which fall back to their own rectangle, this one leaves its
  // place empty.
  EXPECT_FALSE(has(got, "R900")) << "the Events cover without a product draws nothing";
  const auto images = f.r.image_rects();
  EXPECT_FALSE(images.back()->background);
  // Switches "Purchase: Card" on without a new load, so the same project and covers are drawn
  // again with a window open.
  for (auto& c : f.p->model->current().conditions) c.active = true;
  f.scene();
  EXPECT_TRUE(f.r.image_rects().back()->background) << "under the solids while a purchase window is open";
}

TEST(DescriptionTest, WideGamePageBoxesGetTheDescription) {
  TestContext ctx;
  ProjectBuilder b({"Game: 3D Tavlo"});
  auto& narrow = b.text("Narrow", "Designed", 500, 500, {"Game: 3D Tavlo"});
  // One below the limit: 399 keeps the designed text and 400 takes the description.
  narrow.rect_w = 399;
  auto& wide = b.text("Wide", "Designed", 500, 700, {"Game: 3D Tavlo"});
  wide.rect_w = 400;
  // A height of zero is replaced by 200, which the top edge of 700 - 100 and the printed size
  // 400x200 both rely on.
  wide.rect_h = 0;
  wide.pad_left = 0;
  auto& placeholder = b.text("Placeholder", "Text", 500, 900, {"Game: 3D Tavlo"});
  // Wide enough to qualify, so what keeps it unchanged is its text, the bare word "Text".
  placeholder.rect_w = 800;
  auto p = testing::load(ctx, b);
  EXPECT_EQ(p->find("Narrow")->text, "Designed");
  EXPECT_EQ(p->find("Placeholder")->text, "Text");
  const auto& o = *p->find("Wide");
  EXPECT_NE(o.text.find('\n'), std::string::npos);
  // The object's own look is kept; the paragraph is set from the box's top-left corner less its pads.
  const model::EditorObject plain{};
  EXPECT_EQ(o.font_type, plain.font_type.empty() ? std::string(STORE_DESC_FONT) : plain.font_type);
  // The new box is measured back to its left edge: 500 - 400 / 2 = 300, plus a left pad of 0.
  // Comparing edges and not centres keeps the test independent of how long the wrapped text is.
  EXPECT_NEAR(o.x - o.box_width / 2, 500 - 200 + 0, 1e-9);
  EXPECT_NEAR(o.y - o.box_height / 2, 700 - 100 + plain.pad_top, 1e-9);
  // The pad has already been taken off the wrapping width, so it must not count a second time when
  // the text is drawn.
  EXPECT_EQ(o.pad_right, 0);
  // Each line fits the box's width less the pads, by the measure the text is drawn with.
  std::size_t start = 0;
  // The last line has no line break after it: find then gives npos, min turns that into the text's
  // length, and start moves one past it, which ends the loop.
  while (start <= o.text.size()) {
    const std::size_t end = std::min(o.text.find('\n', start), o.text.size());
    EXPECT_LE(scene::measure_text_width(o.text.substr(start, end - start), o.font_type, o.font_size),
              400 - 0 - plain.pad_right);
    start = end + 1;
  }
  EXPECT_TRUE(ctx.printed("[client] Store description tags=['Game: 3D Tavlo'] → " + o.font_type + " (400x200)"));
}

TEST(DescriptionTest, AWordWiderThanTheLineStandsAlone) {
  const std::string wrapped = wrap_store_description("a Supercalifragilistic b", 40, 26);
  // The long word is neither cut nor dropped, and its neighbours get lines of their own because
  // nothing fits beside it.
  EXPECT_EQ(wrapped, "a\nSupercalifragilistic\nb");
}

}  // namespace
}  // namespace morlo::runtime
