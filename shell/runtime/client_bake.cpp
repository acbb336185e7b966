// shell/runtime/client_bake.cpp — the window background baked from the "Client" object's colour
// layers, within bounds a damaged or huge played project cannot push past.
#include "shell/runtime/client_bake.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "designer/model/layer_colors.h"
#include "designer/model/project_document.h"
#include "shell/runtime/play_project.h"

namespace morlo::runtime {

namespace {

// Turns the colour layers of the "Client" object into a single RGBA image on the CPU. Both the
// bake and the check of a project's text go through client_bake_size, so they apply the same
// limits and raise the same error. The bake floods the image with the first colour, then paints
// each inner shell over the ones before it, so the order of colours and scales decides what stays
// visible.
std::string size_text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

}  // namespace

BakeSize client_bake_size(const EditorObject& client) {
  // Checked as doubles: a side of 1e12 or NaN must never reach the cast.
  auto side = [](double v) -> double { return v > 0 ? std::ceil(v) : 100.0; };
  // NaN fails v > 0 and comes out of side() as 100, so the test below must look at the raw sizes
  // as well as at w and h.
  const double w = side(client.rect_w), h = side(client.rect_h);
  // The product is taken in double and cannot overflow an int. 8192 x 8192 passes both side limits
  // but holds 67,108,864 pixels against 33,177,600, so it is refused.
  if (!std::isfinite(client.rect_w) || !std::isfinite(client.rect_h) || w > MAX_BAKE_SIDE || h > MAX_BAKE_SIDE ||
      w * h > MAX_BAKE_PIXELS) {
    throw std::runtime_error("The \"Client\" object is too large for the window background: " +
                             size_text(client.rect_w) + " x " + size_text(client.rect_h) + " (at most " +
                             std::to_string(MAX_BAKE_SIDE) + " on a side and 7680 x 4320 pixels in all).");
  }
  return {std::max(2, static_cast<int>(w)), std::max(2, static_cast<int>(h))};
}

// Parse and reader errors pass straight through to the caller. A document with no states, or with
// no such object in its first state, returns normally.
void check_client_project_text(std::string_view text) {
  const Json doc = model::parse_project_text(text);
  model::ProjectContent content = model::project_from_dict(doc);
  const EditorModel& m = content.model;
  if (m.states.empty()) return;
  for (const auto& o : m.states.front()->objects) {
    if (o && o->name == CLIENT_OBJECT) {
      client_bake_size(*o);
      return;
    }
  }
}

std::optional<TextureRecord> bake_client_background_texture(EditorObject& client, Rgb client_bg) {
  const auto [w, h] = client_bake_size(client);
  const double r = std::clamp(client.corner_radius, 0.0, std::min(w, h) / 2.0);
  std::vector<Rgb> colors;
  for (const auto& spec : client.rect_layer_colors) colors.push_back(color_primary(spec));
  if (colors.empty()) colors.push_back(client_bg);
  std::vector<model::ShellScale> scales;
  try {
    auto& gaps = model::ensure_rect_layer_gaps(client);
    // The scales are worked out on a copy with the rounded size, so they match the pixels really
    // baked.
    EditorObject sized = client;
    sized.rect_w = w;
    sized.rect_h = h;
    model::rect_shell_scales_from_gaps(sized, gaps, scales);
  } catch (...) {
    // With no scales the loop below does nothing, and the result is a flat image of the first
    // colour.
    scales.clear();
  }
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  auto fill_all = [&](const Rgb& c) {
    const auto v = rgb01_to_rgba255(c);
    for (std::size_t i = 0; i < px.size(); i += 4) {
      for (int k = 0; k < 4; ++k) px[i + k] = static_cast<std::uint8_t>(v[k]);
    }
  };
  fill_all(colors.front());
  for (std::size_t i = 0; i < scales.size(); ++i) {
    // Shell i takes colour i + 1; when colours run out the last one repeats, so 2 colours and 3
    // shells give 1, 1, 1.
    const Rgb& c = colors[std::min(i + 1, colors.size() - 1)];
    const auto v = rgb01_to_rgba255(c);
    const double sx = scales[i].sx, sy = scales[i].sy;
    const double rw = std::max(1.0, w * sx), rh = std::max(1.0, h * sy);
    const double left = (w - rw) / 2.0, top = (h - rh) / 2.0;
    // Pixel centres against the continuous rounded box: the inclusive pixel range left..left+rw-1.
    const double right = left + rw, bottom = top + rh;
    const double rr = std::clamp(r * std::min(sx, sy), 0.0, std::min(rw, rh) / 2.0);
    for (int y = std::max(0, static_cast<int>(std::floor(top))); y < std::min(h, static_cast<int>(std::ceil(bottom))); ++y) {
      for (int x = std::max(0, static_cast<int>(std::floor(left))); x < std::min(w, static_cast<int>(std::ceil(right))); ++x) {
        const double px_c = x + 0.5, py_c = y + 0.5;
        if (px_c < left || px_c > right || py_c < top || py_c > bottom) continue;
        // The nearest point of the box shrunk by the radius: only in the corners does it differ
        // from the pixel centre, so only corners are cut.
        const double cx = std::clamp(px_c, left + rr, right - rr);
        const double cy = std::clamp(py_c, top + rr, bottom - rr);
        const double dx = px_c - cx, dy = py_c - cy;
        if (dx * dx + dy * dy > rr * rr + 1e-9) continue;
        std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
        for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(v[k]);
      }
    }
  }
  TextureRecord rec;
  rec.key = "client_bg_" + std::to_string(w) + "x" + std::to_string(h);
  rec.w = w;
  rec.h = h;
  rec.rgba = engine::make_pixel_buffer(std::move(px));
  rec.radius = r;
  rec.prepare_image();
  return rec;
}

}  // namespace morlo::runtime
