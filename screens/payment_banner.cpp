// screens/payment_banner.cpp — see payment_banner.h.
#include "screens/payment_banner.h"

#include "designer/scene/object_geometry.h"
#include "screens/purchase_objects.h"

namespace morlo::screens {

namespace {

// The fields' banner look: Lilita One 18 in red, one centred line of at most 120 characters.
constexpr const char* BANNER_FONT = "lilitaone";
constexpr double BANNER_FONT_SIZE = 18;
constexpr engine::Color BANNER_COLOR{0.75, 0.12, 0.12, 1};
constexpr std::size_t BANNER_SHOWN_MAX = 120;
// The design keeps the line 14 below the Cancel button free for it.
constexpr double BELOW_CANCEL = 14;
constexpr engine::Vec3 RESERVED_LINE{750, 720, 0};


}  // namespace

std::optional<engine::Vec3> PaymentFormBanner::add_form_position(PlayProject& project) const {
  if (!form_.active || form_.mode != "add") return std::nullopt;
  const char* cancel = form_.source == "purchase" ? "PayAdd Cancel Purchase" : "PayAdd Cancel Profile";
  EditorObject* o = project.find_first(cancel);
  if (!o) return RESERVED_LINE;
  try {
    const scene::Aabb box = scene::object_aabb(*o);
    return engine::Vec3{(box.x0 + box.x1) / 2, box.y1 + BELOW_CANCEL, 0};
  } catch (...) {
    return RESERVED_LINE;
  }
}

void PaymentFormBanner::draw_form_error(engine::DrawApi& renderer, PlayProject& project) {
  const auto at = add_form_position(project);
  if (!at) {
    fields_.draw_form_error(renderer, project);
    return;
  }
  if (fields_.form_error().empty()) return;
  try {
    engine::TextboxOptions t;
    t.font_type = BANNER_FONT;
    t.font_size = BANNER_FONT_SIZE;
    t.color = BANNER_COLOR;
    t.y_down = true;
    t.anchor = "center";
    t.position = *at;
    renderer.draw_overlay_textbox(purchase_detail::first_chars(fields_.form_error(), BANNER_SHOWN_MAX), t);
  } catch (const std::exception&) {
  }
}

}  // namespace morlo::screens
