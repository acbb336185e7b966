// designer/chrome/tests/chrome_fixture.h — what the chrome tests share: fixed-advance atlases for the
// two UI slots, a fixture that installs them and puts every process-wide chrome value back, and
// lookups of targets and texts in a frame's lists.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "designer/chrome/chrome_records.h"
#include "shared_engine/glyph_atlas.h"

namespace morlo::chrome::testing {

// Every atlas character advances `advance` atlas pixels at an ascent of `ascent`; "?" advances
// `question_advance` when that is given (not negative), so a fallback to it can be told apart.
engine::AtlasPtr fixed_atlas(float advance, float ascent = 10.0f, float question_advance = -1.0f);

// Regular text measures 0.8 x size a character, bold 1.0 x size, so a bold 13 px label is 13 px a
// character and column edges can be worked out by hand.
class SyntheticAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

std::vector<const HitTarget*> hits_of(const ChromeDrawLists& lists, std::string_view kind);
// The one target of that kind and name; fails the test when there is none or more than one.
const HitTarget& hit(const ChromeDrawLists& lists, std::string_view kind, std::string_view name = {});
bool has_hit(const ChromeDrawLists& lists, std::string_view kind, std::string_view name = {});
// The texts centred (or anchored) inside the rectangle.
std::vector<std::string> texts_in(const ChromeDrawLists& lists, const Rect& r);
const ChromeText* text_in(const ChromeDrawLists& lists, const Rect& r);
// A filled rectangle entry with exactly the rectangle's corners, the last one drawn.
const engine::RectangleOptions* fill_of(const ChromeDrawLists& lists, const Rect& r);
// Whether a 2 px accent outline surrounds the rectangle.
bool focused(const ChromeDrawLists& lists, const Rect& r);
bool same_color(const engine::Color& c, const model::LayoutColor& want);

}  // namespace morlo::chrome::testing
