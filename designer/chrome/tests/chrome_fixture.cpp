// designer/chrome/tests/chrome_fixture.cpp — the chrome tests' shared atlases, fixture and lookups.
#include "designer/chrome/tests/chrome_fixture.h"

#include <cmath>
#include <memory>

#include "designer/chrome/chrome_text.h"
#include "designer/model/editor_layout.h"

namespace morlo::chrome::testing {

// Equal advances make text widths predictable: five characters at 8 measure 40 atlas units. A
// negative question_advance leaves '?' like the rest, and the override must follow the loop or be
// overwritten.
engine::AtlasPtr fixed_atlas(float advance, float ascent, float question_advance) {
  auto atlas = std::make_shared<engine::FontAtlasData>();
  atlas->ascent = ascent;
  atlas->descent = ascent / 4;
  atlas->line_height = atlas->ascent + atlas->descent;
  for (auto& g : atlas->glyphs) g.advance = advance;
  if (question_advance >= 0) atlas->glyphs[engine::atlas_char_index(U'?')].advance = question_advance;
  return atlas;
}

// The reset comes first so that it cannot undo the atlases set here. Their advances differ, 8 and
// 10, so a measured width shows which one was used.
void SyntheticAtlasTest::SetUp() {
  detail::reset_chrome_process_state();
  model::set_layout_window_size(model::DEFAULT_WINDOW_W, model::DEFAULT_WINDOW_H);
  detail::set_ui_atlases(fixed_atlas(8.0f), fixed_atlas(10.0f));
}

void SyntheticAtlasTest::TearDown() {
  detail::reset_chrome_process_state();
  model::set_layout_window_size(model::DEFAULT_WINDOW_W, model::DEFAULT_WINDOW_H);
}

// The pointers reach into lists.hits, so the list must outlive them and stay unchanged.
std::vector<const HitTarget*> hits_of(const ChromeDrawLists& lists, std::string_view kind) {
  std::vector<const HitTarget*> out;
  for (const HitTarget& h : lists.hits) {
    if (h.kind == kind) out.push_back(&h);
  }
  return out;
}

// Expects exactly one match. Otherwise the test fails but carries on, with the last match or an
// empty target.
const HitTarget& hit(const ChromeDrawLists& lists, std::string_view kind, std::string_view name) {
  const HitTarget* found = nullptr;
  int n = 0;
  for (const HitTarget& h : lists.hits) {
    if (h.kind == kind && h.name == name) {
      found = &h;
      ++n;
    }
  }
  // Static, so the returned reference stays valid after the call.
  static const HitTarget none{};
  EXPECT_EQ(n, 1) << "targets " << kind << " / " << name;
  return found ? *found : none;
}

bool has_hit(const ChromeDrawLists& lists, std::string_view kind, std::string_view name) {
  for (const HitTarget& h : lists.hits) {
    if (h.kind == kind && h.name == name) return true;
  }
  return false;
}

// Goes by each text's anchor point, not its extent, so text that merely spills into r is left out.
std::vector<std::string> texts_in(const ChromeDrawLists& lists, const Rect& r) {
  std::vector<std::string> out;
  for (const ChromeText& t : lists.texts) {
    if (r.contains(t.options.position.x, t.options.position.y)) out.push_back(t.text);
  }
  return out;
}

const ChromeText* text_in(const ChromeDrawLists& lists, const Rect& r) {
  const ChromeText* found = nullptr;
  for (const ChromeText& t : lists.texts) {
    if (r.contains(t.options.position.x, t.options.position.y)) found = &t;
  }
  return found;
}

// Corners must match exactly. Of several fills the one added last is returned, or null if there is
// none.
const engine::RectangleOptions* fill_of(const ChromeDrawLists& lists, const Rect& r) {
  const engine::RectangleOptions* found = nullptr;
  for (const auto& e : lists.rectangles) {
    if (e.fill && e.corner_0 && e.corner_3 && e.corner_0->x == r.x && e.corner_0->y == r.y && e.corner_3->x == r.x1() &&
        e.corner_3->y == r.y1()) {
      found = &e;
    }
  }
  return found;
}

// The ring is a 2-wide outline lying 2 units outside r on each side.
bool focused(const ChromeDrawLists& lists, const Rect& r) {
  for (const auto& e : lists.rectangles) {
    if (!e.fill && e.width == 2.0 && e.corner_0 && e.corner_0->x == r.x - 2 && e.corner_0->y == r.y - 2 &&
        e.corner_3->x == r.x1() + 2 && e.corner_3->y == r.y1() + 2) {
      return true;
    }
  }
  return false;
}

// The tolerance absorbs rounding in colour conversion.
bool same_color(const engine::Color& c, const model::LayoutColor& want) {
  return std::abs(c.r - want[0]) < 1e-9 && std::abs(c.g - want[1]) < 1e-9 && std::abs(c.b - want[2]) < 1e-9;
}

}  // namespace morlo::chrome::testing
