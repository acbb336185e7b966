// designer/scene/object_bake.cpp — bake signatures, the stale mark, the CPU rasterisers of
// rectangles, triangles and textboxes, and drawing a stored bake as one textured quad.
#include "designer/scene/object_bake.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>

#include <fmt/format.h>

#include "common/color_spec.h"
#include "common/loose.h"
#include "common/numbers.h"
#include "common/utf8.h"
#include "designer/model/layer_colors.h"
#include "designer/model/object_ops.h"
#include "designer/scene/caret_layout.h"
#include "designer/scene/object_geometry.h"
#include "designer/scene/scene_log.h"
#include "designer/scene/textbox_draw.h"
#include "shared_engine/text_batch.h"

namespace morlo::scene {

namespace {

// ---- SHA-1 (only the signature needs it) --------------------------------------------------------

std::string sha1_hex(std::string_view text) {
  uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::string msg(text);
  // Taken before padding, because the digest needs the length of the original text.
  const uint64_t bit_len = static_cast<uint64_t>(msg.size()) * 8;
  // Padding is one 0x80 byte, zeros up to 56 modulo 64, and then eight length bytes, high byte
  // first. A 3-byte text gets 52 zeros and fills one block of 64; a text of 56 bytes already needs
  // two.
  msg.push_back(static_cast<char>(0x80));
  while (msg.size() % 64 != 56) msg.push_back('\0');
  for (int i = 7; i >= 0; --i) msg.push_back(static_cast<char>((bit_len >> (i * 8)) & 0xFF));
  const auto rol = [](uint32_t v, int s) { return (v << s) | (v >> (32 - s)); };
  for (size_t chunk = 0; chunk < msg.size(); chunk += 64) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i) {
      // Read as unsigned bytes, since a negative char would spread its sign bits over the word.
      // The first byte is the highest.
      const auto* p = reinterpret_cast<const unsigned char*>(msg.data() + chunk + static_cast<size_t>(i) * 4);
      w[i] = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    }
    for (int i = 16; i < 80; ++i) w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
      uint32_t f, k;
      if (i < 20) {
        f = (b & c) | (~b & d), k = 0x5A827999;
      } else if (i < 40) {
        f = b ^ c ^ d, k = 0x6ED9EBA1;
      } else if (i < 60) {
        f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
      } else {
        f = b ^ c ^ d, k = 0xCA62C1D6;
      }
      const uint32_t t = rol(a, 5) + f + e + k + w[i];
      // The order matters: going from e back to a, each variable takes its neighbour's old value
      // before that is overwritten.
      e = d, d = c, c = rol(b, 30), b = a, a = t;
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
  }
  // Each word is padded to eight digits, so the result always has 40 characters and
  // object_bake_sig can cut it to a fixed length.
  return fmt::format("{:08x}{:08x}{:08x}{:08x}{:08x}", h[0], h[1], h[2], h[3], h[4]);
}

// ---- signature pieces ---------------------------------------------------------------------------

std::string print_colors(const model::ColorList& colors) {
  // Layers are separated by ';' and their stops by ':', in stored order, so swapping two layers or
  // stops changes the signature.
  std::string out;
  for (const ColorSpec& spec : colors) {
    if (!out.empty()) out += ';';
    out += std::string(direction_name(spec.direction));
    for (const Rgb& stop : spec.stops) out += fmt::format(":{},{},{}", stop[0], stop[1], stop[2]);
  }
  return out;
}

std::string print_gaps(const model::RealList& gaps) {
  std::string out;
  for (double g : gaps) {
    if (!out.empty()) out += ',';
    out += fmt::format("{}", g);
  }
  return out;
}

// Zero counts as "not set"; negative values pass through. The signature and the rasterisers use
// the same fallbacks, so a default changed in one place must be changed in the other.
double or_default(double v, double fallback) { return v != 0 ? v : fallback; }

// ---- the stale mark and the stored bake ---------------------------------------------------------

void set_dirty(EditorObject& o, bool dirty) { o.extras[std::string(BAKE_DIRTY_MARK)] = dirty; }

// ---- a small RGBA canvas ------------------------------------------------------------------------

struct Canvas {
  int w = 0, h = 0;
  // Four bytes per pixel, row by row from the top, starting fully transparent.
  std::vector<std::uint8_t> rgba;
  Canvas(int width, int height) : w(width), h(height), rgba(static_cast<size_t>(width) * height * 4, 0) {}

  // Replaces the pixel including its alpha, so later layers cover earlier ones completely. Pixels
  // outside the canvas are ignored, so shapes may reach over its edges.
  void set(int x, int y, const std::array<std::uint8_t, 4>& c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    std::memcpy(&rgba[(static_cast<size_t>(y) * w + x) * 4], c.data(), 4);
  }
  // Lays a colour over the pixel with `coverage` as its alpha; the colour's own fourth byte is not
  // used. The result is not premultiplied: white at 0.5 over opaque black gives 128 with alpha
  // 255, and over an empty pixel white with alpha 128.
  void blend(int x, int y, const std::array<std::uint8_t, 4>& c, double coverage) {
    if (x < 0 || y < 0 || x >= w || y >= h || coverage <= 0) return;
    std::uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
    const double a = std::clamp(coverage, 0.0, 1.0);
    const double dst_a = p[3] / 255.0;
    const double out_a = a + dst_a * (1 - a);
    for (int i = 0; i < 3; ++i) {
      const double v = out_a > 0 ? (c[static_cast<size_t>(i)] * a + p[i] * dst_a * (1 - a)) / out_a : 0;
      p[i] = static_cast<std::uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0));
    }
    p[3] = static_cast<std::uint8_t>(std::clamp(std::nearbyint(out_a * 255.0), 0.0, 255.0));
  }
};

// Whether pixel (x, y) lies in the rounded rectangle spanning (x0, y0)..(x1, y1), both ends
// included, with corner radius r.
bool in_rounded_rect(double x, double y, double x0, double y0, double x1, double y1, double r) {
  if (x < x0 || x > x1 || y < y0 || y > y1) return false;
  if (r <= 0.5) return true;
  // The nearest point of the inner rectangle that joins the four corner centres. Along the
  // straight sides this only measures the distance to the edge; in the corners it gives the arc.
  // For 0 to 10 with r = 3, (0, 0) is 18 > 9 from (3, 3), outside, while (0, 5) is exactly 9,
  // inside.
  const double cx = std::clamp(x, x0 + r, x1 - r);
  const double cy = std::clamp(y, y0 + r, y1 - r);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

void fill_rect(Canvas& c, double x0, double y0, double x1, double y1, double r, const std::array<std::uint8_t, 4>& color) {
  // Pixels are tested at whole coordinates, so the range is rounded inwards: 1.2 to 5.8 visits 2
  // to 5. Clipping to the canvas here keeps the loops short.
  for (int y = std::max(0, int(std::ceil(y0))); y <= std::min(c.h - 1, int(std::floor(y1))); ++y) {
    for (int x = std::max(0, int(std::ceil(x0))); x <= std::min(c.w - 1, int(std::floor(x1))); ++x) {
      if (in_rounded_rect(x, y, x0, y0, x1, y1, r)) c.set(x, y, color);
    }
  }
}

// The border grows inwards: a pixel belongs to it if it is inside the outer shape but not inside
// the one shrunk by `width`. If the width uses up the whole shape, no inner part is left and
// everything is painted.
void outline_rect(Canvas& c, double x0, double y0, double x1, double y1, double r, double width,
                  const std::array<std::uint8_t, 4>& color) {
  const double ri = std::max(0.0, r - width);
  for (int y = std::max(0, int(std::ceil(y0))); y <= std::min(c.h - 1, int(std::floor(y1))); ++y) {
    for (int x = std::max(0, int(std::ceil(x0))); x <= std::min(c.w - 1, int(std::floor(x1))); ++x) {
      if (!in_rounded_rect(x, y, x0, y0, x1, y1, r)) continue;
      if (!in_rounded_rect(x, y, x0 + width, y0 + width, x1 - width, y1 - width, ri)) c.set(x, y, color);
    }
  }
}

using Pt = model::Point2;

// The point is inside unless it lies on different sides of two edges. This works for either
// winding of the corners, and points on an edge count as inside.
bool in_triangle(double x, double y, const std::array<Pt, 3>& p) {
  const auto side = [&](const Pt& a, const Pt& b) { return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x); };
  const double d0 = side(p[0], p[1]), d1 = side(p[1], p[2]), d2 = side(p[2], p[0]);
  const bool neg = d0 < 0 || d1 < 0 || d2 < 0;
  const bool pos = d0 > 0 || d1 > 0 || d2 > 0;
  return !(neg && pos);
}

double segment_distance(double x, double y, const Pt& a, const Pt& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  // The clamp keeps the nearest point between a and b. When both ends coincide the result is the
  // plain distance to that point.
  const double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
}

void fill_triangle(Canvas& c, const std::array<Pt, 3>& p, const std::array<std::uint8_t, 4>& color) {
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      if (in_triangle(x, y, p)) c.set(x, y, color);
    }
  }
}

// Unlike outline_rect, this line is centred on the edge, with half its width on either side.
// Measuring to segments also rounds the corners; what falls outside the canvas is dropped.
void outline_triangle(Canvas& c, const std::array<Pt, 3>& p, double width, const std::array<std::uint8_t, 4>& color) {
  const double half = width / 2.0;
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      for (int e = 0; e < 3; ++e) {
        if (segment_distance(x, y, p[static_cast<size_t>(e)], p[static_cast<size_t>((e + 1) % 3)]) <= half) {
          c.set(x, y, color);
          break;
        }
      }
    }
  }
}

// A bake paints each layer in one flat colour, the first stop. A layer without stops gives null,
// for which bake_color_bytes uses its default.
Json first_stop_json(const ColorSpec& spec) {
  if (spec.stops.empty()) return Json();
  return Json::array({spec.stops[0][0], spec.stops[0][1], spec.stops[0][2]});
}

Json rgb_json(const Rgb& rgb) { return Json::array({rgb[0], rgb[1], rgb[2]}); }

// Paints the layers from the outermost inwards, each one over the last. The object is not const
// because the ensure calls take it as modifiable.
BakedImage rectangle_bake(EditorObject& o, BakeSize world) {
  const BakePixels px = bake_texture_size(world);
  Canvas canvas(px.w, px.h);
  const double s = px.scale;
  const double r0 = std::max(0.0, o.corner_radius) * s;
  const double stroke = std::max(1.0, or_default(o.rect_width, 2.0) * s);
  const model::ColorList& colors = model::ensure_rect_layer_colors(o);
  const model::RealList& gaps = model::ensure_rect_layer_gaps(o);
  const double hw = std::max(1.0, px.w / 2.0), hh = std::max(1.0, px.h / 2.0);
  double inset = 0.0;
  for (size_t i = 0; i < colors.size(); ++i) {
    // Gaps add up from layer to layer: gaps of 4 and 6 at scale 1 give insets of 0, 4 and 10. A
    // missing gap counts as 4 and a negative one as 0.
    if (i >= 1) inset += std::max(0.0, i - 1 < gaps.size() ? gaps[i - 1] : 4.0) * s;
    // The inset becomes a shrink factor with a floor of 0.05, so deep layers stay visible. For a
    // 200-pixel width and an inset of 10 it is 0.9, which gives back a margin of 10 on either
    // side.
    const double sx = std::max(0.05, 1.0 - inset / hw), sy = std::max(0.05, 1.0 - inset / hh);
    const double ix = (1 - sx) / 2 * px.w, iy = (1 - sy) / 2 * px.h;
    // Both ends are pixel positions that belong to the shape, hence the -1: a margin of 10 in 200
    // pixels spans 10 to 189.
    const double x0 = ix, y0 = iy, x1 = px.w - 1 - ix, y1 = px.h - 1 - iy;
    // Written as a negated comparison so that a NaN bound is skipped too.
    if (!(x1 > x0) || !(y1 > y0)) continue;
    // Limited to half of each side so that the corner centres used by in_rounded_rect do not
    // cross.
    const double r = std::min({r0 * std::min(sx, sy), (x1 - x0) / 2, (y1 - y0) / 2});
    const auto color = bake_color_bytes(first_stop_json(colors[i]));
    if (o.rect_fill) fill_rect(canvas, x0, y0, x1, y1, r, color);
    // Only the outermost layer has an outline. With the fill off, the inner layers therefore leave
    // no mark.
    if (i == 0) outline_rect(canvas, x0, y0, x1, y1, r, std::max(1.0, std::nearbyint(stroke)), color);
  }
  return {std::move(canvas.rgba), px.w, px.h, world.w, world.h};
}

BakedImage triangle_bake(EditorObject& o, BakeSize world) {
  const BakePixels px = bake_texture_size(world);
  Canvas canvas(px.w, px.h);
  const double s = px.scale;
  const double stroke = std::max(1.0, or_default(o.tri_width, 2.0) * s);
  const auto pts = model::detail::tri_pts(o);
  // The top left of the bounding box lands on canvas position (0, 0). draw_baked relies on this
  // when it centres the quad on the same box.
  const double min_x = std::min({pts[0].x, pts[1].x, pts[2].x}), min_y = std::min({pts[0].y, pts[1].y, pts[2].y});
  const Pt c = {(pts[0].x + pts[1].x + pts[2].x) / 3.0, (pts[0].y + pts[1].y + pts[2].y) / 3.0};
  const double half = std::max(1.0, std::min(world.w, world.h) / 2.0);
  const model::ColorList& colors = model::ensure_tri_layer_colors(o);
  const model::RealList& gaps = model::ensure_tri_layer_gaps(o);
  double inset = 0.0;
  for (size_t i = 0; i < colors.size(); ++i) {
    // This inset stays in world units, because the corners are shrunk before they are scaled to
    // pixels; rectangle_bake scales its inset instead.
    if (i >= 1) inset += std::max(0.0, i - 1 < gaps.size() ? gaps[i - 1] : 4.0);
    // Corners move towards the centroid by this factor: an inset of 10 with a half size of 50
    // gives 0.8.
    const double k = std::max(0.05, 1.0 - inset / half);
    std::array<Pt, 3> p;
    for (size_t j = 0; j < 3; ++j) {
      const Pt q = {c.x + (pts[j].x - c.x) * k, c.y + (pts[j].y - c.y) * k};
      p[j] = {(q.x - min_x) * s, (q.y - min_y) * s};
    }
    const auto color = bake_color_bytes(first_stop_json(colors[i]));
    if (o.tri_fill) fill_triangle(canvas, p, color);
    if (i == 0) outline_triangle(canvas, p, std::max(1.0, std::nearbyint(stroke)), color);
  }
  return {std::move(canvas.rgba), px.w, px.h, world.w, world.h};
}

BakedImage textbox_bake(EditorObject& o, BakeSize world) {
  const BakePixels px = bake_texture_size(world);
  Canvas canvas(px.w, px.h);
  const double s = px.scale;
  // Without a border neither box nor fill is painted, and the canvas holds only text on a
  // transparent ground.
  if (o.border) {
    std::array<std::uint8_t, 4> box_color;
    try {
      const model::ColorList& rect_colors = model::ensure_rect_layer_colors(o);
      box_color = bake_color_bytes(rect_colors.empty() ? rgb_json(o.color) : first_stop_json(rect_colors[0]));
    } catch (const std::exception&) {
      box_color = bake_color_bytes(rgb_json({0.2, 0.2, 0.25}));
    }
    const double r = std::min({o.corner_radius * s, px.w / 2.0, px.h / 2.0});
    if (o.rect_fill) fill_rect(canvas, 0, 0, px.w - 1, px.h - 1, r, box_color);
    const double width = std::max(1.0, std::nearbyint(std::max(1.0, or_default(o.rect_width, 2.0) * s)));
    outline_rect(canvas, 0, 0, px.w - 1, px.h - 1, r, width, box_color);
  }
  // The text, in the one face the bake uses whatever the object's font id says.
  try {
    // Font size in texture pixels, so a large box whose texture was scaled down gets smaller text,
    // but not below 8.
    const double size = std::max(8.0, round_half_even(or_default(o.font_size, 28.0) * s));
    std::array<std::uint8_t, 4> color;
    try {
      const model::ColorList& text_colors = model::ensure_text_layer_colors(o);
      color = bake_color_bytes(text_colors.empty() ? rgb_json(o.color) : first_stop_json(text_colors[0]));
    } catch (const std::exception&) {
      color = bake_color_bytes(rgb_json({0.9, 0.9, 0.92}));
    }
    const engine::AtlasPtr atlas = get_atlas("arial", o.bold);
    // Without an atlas, or with empty text, the bake still succeeds with just its box.
    if (atlas && !o.text.empty()) {
      engine::TextLayout layout;
      engine::layout_text(*atlas, o.text, size, true, "top_left", layout);
      // Held for the whole text: the atlas may give its bytes back meanwhile.
      const auto pixels = atlas->rgba.pixels();
      const std::vector<std::uint8_t>& coverage_rgba = *pixels;
      const double tw = layout.bounds.width(), th = layout.bounds.height();
      // Centres the bounds of the laid-out text, which need not start at 0. In 100 pixels, bounds
      // of 10 to 50 give an offset of 20, so the text runs from 30 to 70.
      const double ox = (px.w - tw) / 2.0 - layout.bounds.min_x, oy = (px.h - th) / 2.0 - layout.bounds.min_y;
      for (const engine::GlyphQuad& q : layout.quads) {
        if (q.glyph == nullptr) continue;
        const double gx0 = q.x0 + ox, gx1 = q.x1 + ox, gy0 = q.top + oy, gy1 = q.bottom + oy;
        for (int y = std::max(0, int(std::floor(gy0))); y < std::min(px.h, int(std::ceil(gy1))); ++y) {
          for (int x = std::max(0, int(std::floor(gx0))); x < std::min(px.w, int(std::ceil(gx1))); ++x) {
            // Where the pixel's centre falls within the glyph's quad, from 0 to 1. The small
            // minimum avoids dividing by a zero width.
            const double fx = (x + 0.5 - gx0) / std::max(1e-9, gx1 - gx0);
            const double fy = (y + 0.5 - gy0) / std::max(1e-9, gy1 - gy0);
            if (fx < 0 || fx > 1 || fy < 0 || fy > 1) continue;
            // Picks a single texel without blending its neighbours. The clamp covers the far edge,
            // where the product may reach the atlas width itself.
            const int ax = std::clamp(int((q.glyph->u0 + (q.glyph->u1 - q.glyph->u0) * fx) * atlas->width), 0,
                                      atlas->width - 1);
            const int ay = std::clamp(int((q.glyph->v0 + (q.glyph->v1 - q.glyph->v0) * fy) * atlas->height), 0,
                                      atlas->height - 1);
            // Only the atlas's alpha byte is used, as coverage; the colour comes from the object.
            const double coverage = coverage_rgba[(static_cast<size_t>(ay) * atlas->width + ax) * 4 + 3] / 255.0;
            canvas.blend(x, y, color, coverage);
          }
        }
      }
    }
  } catch (const std::exception&) {
    // A text that cannot be drawn leaves the canvas without text.
  }
  return {std::move(canvas.rgba), px.w, px.h, world.w, world.h};
}

}  // namespace

bool is_bakeable_kind(std::string_view kind) {
  return std::find(BAKEABLE_KINDS.begin(), BAKEABLE_KINDS.end(), kind) != BAKEABLE_KINDS.end();
}

// Position is left out, so moving a rectangle or textbox keeps its bake. A triangle has its
// position in its corners, so moving one changes the signature. Sizes are rounded as printed:
// widths of 10.01 and 10.04 both read 10.0 and count as equal.
std::string object_bake_sig(const EditorObject& o) {
  std::string text = o.kind + "|" + o.name + "|" + fmt::format("rot={:.2f}|cr={:.2f}", o.rotation, o.corner_radius);
  if (o.kind == model::KIND_RECTANGLE) {
    text += fmt::format("|w={:.1f}|h={:.1f}|fill={}|rw={:.1f}|ly={}|lg={}", o.rect_w, o.rect_h, o.rect_fill ? 1 : 0,
                        or_default(o.rect_width, 2.0), print_colors(o.rect_layer_colors), print_gaps(o.rect_layer_gaps));
  } else if (o.kind == model::KIND_TRIANGLE) {
    text += fmt::format("|pts={},{},{},{},{},{}|fill={}|tw={:.1f}|ly={}|lg={}|cr={:.2f}", o.tx0, o.ty0, o.tx1, o.ty1,
                        o.tx2, o.ty2, o.tri_fill ? 1 : 0, or_default(o.tri_width, 2.0),
                        print_colors(o.tri_layer_colors), print_gaps(o.tri_layer_gaps), o.corner_radius);
  } else if (o.kind == model::KIND_TEXTBOX) {
    text += "|t=" + o.text;
    text += fmt::format("|fs={:.1f}|ft={}|b={}|bd={}|bw={:.1f}|bh={:.1f}|rw={:.1f}|rh={:.1f}|pad={},{},{},{}",
                        or_default(o.font_size, 28.0), o.font_type, o.bold ? 1 : 0, o.border ? 1 : 0, o.box_width,
                        o.box_height, o.rect_w, o.rect_h, o.pad_top, o.pad_bottom, o.pad_left, o.pad_right);
    text += fmt::format("|col={},{},{}|tly={}|rly={}", o.color[0], o.color[1], o.color[2],
                        print_colors(o.text_layer_colors), print_colors(o.rect_layer_colors));
  }
  return sha1_hex(text).substr(0, 20);
}

bool bake_is_dirty(const EditorObject& o) {
  const auto it = o.extras.find(BAKE_DIRTY_MARK);
  // An object that has no mark at all counts as stale.
  return it == o.extras.end() || truthy(it->second);
}

// The attachments own the result; the pointer is good until the bake is replaced or cleared. An
// attachment of another type gives null.
const BakeData* stored_bake(const EditorObject& o) {
  const auto it = o.attachments.find(BAKE_ATTACHMENT);
  if (it == o.attachments.end()) return nullptr;
  return dynamic_cast<const BakeData*>(it->second.get());
}

// Keeps the stored pixels and only stops their use, whereas clear_bake also drops them.
void mark_bake_dirty(EditorObject& o) { set_dirty(o, true); }

void clear_bake(EditorObject& o) {
  o.attachments.erase(std::string(BAKE_ATTACHMENT));
  set_dirty(o, true);
}

bool has_valid_bake(const EditorObject& o) {
  if (!is_bakeable_kind(o.kind)) return false;
  const BakeData* bake = stored_bake(o);
  // The cheap tests come first so that stale or missing bakes do not cost a hash. The signature
  // then catches changes made without setting the mark.
  if (bake == nullptr || !bake->rgba || bake->rgba->empty() || bake_is_dirty(o)) return false;
  try {
    return bake->sig == object_bake_sig(o);
  } catch (const std::exception&) {
    return false;
  }
}

bool bake_object(EditorObject& o) {
  if (!is_bakeable_kind(o.kind)) return false;
  // draw_baked places an unrotated quad, so a turned object gets no bake and loses any it had.
  // Rotations up to 0.5 either way are still baked.
  if (std::fabs(o.rotation) > 0.5) {
    clear_bake(o);
    return false;
  }
  BakedImage image;
  try {
    image = rasterize_bake(o);
  } catch (const std::exception& e) {
    // A failure here leaves an earlier bake and its mark as they were.
    scene_log("bake", o.name + ": " + e.what());
    return false;
  }
  auto data = std::make_shared<BakeData>();
  data->rgba = engine::make_pixel_buffer(std::move(image.rgba));
  data->tw = image.tw;
  data->th = image.th;
  data->ww = image.ww;
  data->wh = image.wh;
  // Computed after rasterising, because that step may have brought the layer colours and gaps into
  // shape. A signature taken earlier could differ from the one has_valid_bake computes later.
  data->sig = object_bake_sig(o);
  o.attachments[std::string(BAKE_ATTACHMENT)] = std::move(data);
  set_dirty(o, false);
  return true;
}

// Bakes what has no valid bake yet and returns how many were made. A key that cannot be resolved
// or baked is passed over, so one bad object does not stop the others.
int bake_objects_leaving_selection(EditorModel* model, std::span<const std::string> leaving_keys) {
  if (model == nullptr) return 0;
  int baked = 0;
  for (const std::string& key : leaving_keys) {
    EditorObject* o = nullptr;
    try {
      o = model::get_object(*model, key);
    } catch (const std::exception&) {
      continue;
    }
    if (o == nullptr || !is_bakeable_kind(o->kind) || has_valid_bake(*o)) continue;
    if (!bake_object(*o)) continue;
    // Not null here: bake_object returned true, so it has just stored the bake.
    const BakeData* bake = stored_bake(*o);
    scene_log("bake", fmt::format("{}:{} \u2192 {}x{}", o->kind, o->name, bake->tw, bake->th));
    ++baked;
  }
  return baked;
}

bool draw_baked(engine::DrawApi& renderer, const EditorObject& o) {
  if (!has_valid_bake(o)) return false;
  const BakeData* bake = stored_bake(o);
  if (bake == nullptr || !bake->rgba || bake->tw < 1 || bake->th < 1) return false;
  double cx = o.x, cy = o.y;
  // The centre of the bounding box, not the centroid, to match how triangle_bake placed the
  // corners: x from 10 to 50 gives 30.
  if (o.kind == model::KIND_TRIANGLE) {
    cx = (std::min({o.tx0, o.tx1, o.tx2}) + std::max({o.tx0, o.tx1, o.tx2})) / 2.0;
    cy = (std::min({o.ty0, o.ty1, o.ty2}) + std::max({o.ty0, o.ty1, o.ty2})) / 2.0;
  }
  try {
    // The quad has the world size stored with the bake, even where the texture was scaled down.
    // The key ends in the signature, so a changed look is drawn under a new key.
    renderer.draw_image_rect({.corner_0 = engine::Vec3{cx - bake->ww / 2, cy - bake->wh / 2, 0},
                              .corner_3 = engine::Vec3{cx + bake->ww / 2, cy + bake->wh / 2, 0},
                              .texture_key = "bake::" + o.kind + ":" + (o.name.empty() ? "obj" : o.name) + ":" + bake->sig,
                              .rgba_bytes = bake->rgba,
                              .tex_w = bake->tw,
                              .tex_h = bake->th});
    return true;
  } catch (const std::exception& e) {
    scene_log("bake", "draw " + o.name + ": " + e.what());
    return false;
  }
}

BakeAtlas& scene_atlas() {
  // Built on the first call and then shared by all callers for the life of the process.
  static BakeAtlas atlas(std::string(SCENE_ATLAS_KEY), SCENE_ATLAS_SIZE, SCENE_ATLAS_SIZE, 1);
  return atlas;
}

// Lets the model code drop a bake through its hook. Until this has run, that hook is not connected
// to clear_bake.
void install_object_bake_hooks() { model::object_hooks().clear_bake = [](EditorObject& o) { clear_bake(o); }; }

BakeSize bake_world_size(EditorObject& o) {
  if (o.kind == model::KIND_RECTANGLE) {
    // A side of zero counts as 100, and no side goes below 4.
    return {std::max(4.0, or_default(o.rect_w, 100.0)), std::max(4.0, or_default(o.rect_h, 100.0))};
  }
  if (o.kind == model::KIND_TRIANGLE) {
    return {std::max(4.0, std::max({o.tx0, o.tx1, o.tx2}) - std::min({o.tx0, o.tx1, o.tx2})),
            std::max(4.0, std::max({o.ty0, o.ty1, o.ty2}) - std::min({o.ty0, o.ty1, o.ty2}))};
  }
  if (o.kind == model::KIND_TEXTBOX) {
    try {
      // Adjusts the object's pads before the box is measured, which is why the object is not
      // const.
      repair_border_pads(o);
      const CenteredBox box = textbox_border_box(o);
      return {std::max(4.0, box.w), std::max(4.0, box.h)};
    } catch (const std::exception&) {
      // If measuring fails, the size is estimated from the text length: 10 characters at size 20
      // give 126 by 36.
      const double size = or_default(o.font_size, 28.0);
      const double chars = static_cast<double>(utf8_length(o.text));
      return {std::max(40.0, chars * size * 0.55 + 16), std::max(24.0, size * 1.4 + 8)};
    }
  }
  return {64.0, 64.0};
}

BakePixels bake_texture_size(BakeSize world) {
  const double w = std::max(1.0, world.w), h = std::max(1.0, world.h);
  // Only ever shrinks: a longer edge of twice BAKE_MAX_EDGE gives 0.5, and smaller objects keep
  // scale 1. Both edges share the factor, so the proportions hold apart from rounding up and the
  // minimum of 2 pixels.
  const double scale = std::min(1.0, BAKE_MAX_EDGE / std::max(w, h));
  return {std::max(2, static_cast<int>(std::ceil(w * scale))), std::max(2, static_cast<int>(std::ceil(h * scale))),
          scale};
}

std::array<std::uint8_t, 4> bake_color_bytes(const Json& entry) {
  // Stays in force when the entry is null, has another shape or cannot be read as a colour.
  std::array<double, 3> c = {0.3, 0.5, 0.9};
  const auto read3 = [](const Json& v) -> std::optional<std::array<double, 3>> {
    try {
      return to_rgb(v);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  };
  std::optional<std::array<double, 3>> read;
  if (entry.is_object() && entry.contains("stops") && entry["stops"].is_array() && !entry["stops"].empty()) {
    read = read3(entry["stops"][0]);
  } else if (entry.is_array()) {
    read = read3(entry);
  }
  if (read) c = *read;
  // One channel beyond 1.5 marks the whole colour as running from 0 to 255: {255, 128, 0} is
  // divided by 255. {1.2, 0, 0} is left as it is, and its red is clamped to 255 below.
  if (std::fabs(c[0]) > 1.5 || std::fabs(c[1]) > 1.5 || std::fabs(c[2]) > 1.5) {
    for (double& v : c) v /= 255.0;
  }
  std::array<std::uint8_t, 4> out{0, 0, 0, 255};
  for (size_t i = 0; i < 3; ++i) {
    out[i] = static_cast<std::uint8_t>(std::clamp(round_half_even(c[i] * 255.0), 0.0, 255.0));
  }
  return out;
}

// Any kind other than rectangle and triangle is drawn as a textbox, so callers filter kinds first,
// as bake_object does.
BakedImage rasterize_bake(EditorObject& o) {
  const BakeSize world = bake_world_size(o);
  if (o.kind == model::KIND_RECTANGLE) return rectangle_bake(o, world);
  if (o.kind == model::KIND_TRIANGLE) return triangle_bake(o, world);
  return textbox_bake(o, world);
}

}  // namespace morlo::scene
