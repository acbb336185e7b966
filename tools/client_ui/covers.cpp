// tools/client_ui/covers.cpp — the four store covers: a vertical fade from the game's tint to the
// card grey with a large motif in lighter tints (two rows of board points for Tavlo, stacked squares
// for Stakkor), no text. Drawn from whole-number arithmetic alone, so a run writes the same bytes.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "tools/client_ui/client_ui.h"

namespace morlo::client_ui {

namespace {

struct Rgb8 {
  int r, g, b;
};

constexpr Rgb8 TAV8 = {46, 74, 117};
constexpr Rgb8 STK8 = {107, 56, 77};
constexpr Rgb8 S1_8 = {42, 43, 46};

Rgb8 mix(Rgb8 a, Rgb8 b, int num, int den) {
  return {a.r + (b.r - a.r) * num / den, a.g + (b.g - a.g) * num / den, a.b + (b.b - a.b) * num / den};
}

// A tint lifted toward white by num / den.
Rgb8 lighter(Rgb8 c, int num, int den) { return mix(c, {255, 255, 255}, num, den); }

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h * 3) {}
  int w() const { return w_; }
  int h() const { return h_; }
  void set(int x, int y, Rgb8 c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    const std::size_t at = (static_cast<std::size_t>(y) * w_ + x) * 3;
    px_[at] = static_cast<std::uint8_t>(c.r);
    px_[at + 1] = static_cast<std::uint8_t>(c.g);
    px_[at + 2] = static_cast<std::uint8_t>(c.b);
  }
  void fill_rect(int x0, int y0, int x1, int y1, Rgb8 c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) set(x, y, c);
  }
  // A triangle with its base on row `base_y` from x0 to x1 and its tip at (tip_x, tip_y).
  void fill_point(int x0, int x1, int base_y, int tip_x, int tip_y, Rgb8 c) {
    const int rows = std::abs(tip_y - base_y);
    const int step = tip_y > base_y ? 1 : -1;
    for (int k = 0; k <= rows; ++k) {
      const int y = base_y + k * step;
      const int left = x0 + (tip_x - x0) * k / rows;
      const int right = x1 + (tip_x - x1) * k / rows;
      for (int x = left; x <= right; ++x) set(x, y, c);
    }
  }
  void write(const std::filesystem::path& file) const {
    if (!stbi_write_png(file.string().c_str(), w_, h_, 3, px_.data(), w_ * 3)) {
      throw GeneratorError("cannot write the cover image " + file.string());
    }
  }

 private:
  int w_, h_;
  std::vector<std::uint8_t> px_;
};

void fade_background(Canvas& c, Rgb8 tint) {
  for (int y = 0; y < c.h(); ++y) {
    const Rgb8 row = mix(tint, S1_8, y, c.h() - 1);
    for (int x = 0; x < c.w(); ++x) c.set(x, y, row);
  }
}

// Twelve points a side, in two rows facing each other, on a board frame.
void tavlo_motif(Canvas& c) {
  const int w = c.w(), h = c.h();
  const int bx0 = w / 10, bx1 = w - w / 10, by0 = h / 8, by1 = h - h / 8;
  c.fill_rect(bx0, by0, bx1, by1, lighter(TAV8, 1, 6));
  const int inset = w / 64;
  c.fill_rect(bx0 + inset, by0 + inset, bx1 - inset, by1 - inset, mix(TAV8, S1_8, 1, 3));
  const int ix0 = bx0 + inset, ix1 = bx1 - inset, iy0 = by0 + inset, iy1 = by1 - inset;
  const int points = 12;
  // Six points each side of the bar.
  const int bar = 2 * inset;
  const int pw = (ix1 - ix0 - bar) / points;
  const int depth = (iy1 - iy0) * 2 / 5;
  for (int i = 0; i < points; ++i) {
    const Rgb8 shade = i % 2 == 0 ? lighter(TAV8, 2, 5) : lighter(STK8, 1, 3);
    const int start = ix0 + i * pw + (i >= points / 2 ? bar : 0);
    const int x0 = start + pw / 10, x1 = start + pw - pw / 10;
    c.fill_point(x0, x1, iy0, (x0 + x1) / 2, iy0 + depth, shade);
    const Rgb8 other = i % 2 == 0 ? lighter(STK8, 1, 3) : lighter(TAV8, 2, 5);
    c.fill_point(x0, x1, iy1 - 1, (x0 + x1) / 2, iy1 - 1 - depth, other);
  }
  // The bar across the middle.
  const int bar_x = ix0 + (points / 2) * pw;
  c.fill_rect(bar_x, iy0, bar_x + bar, iy1, lighter(TAV8, 1, 6));
}

// A stack of squares, wider at the bottom, with a falling piece above it.
void stakkor_motif(Canvas& c) {
  const int w = c.w(), h = c.h();
  const int cell = h / 9;
  const int gap = cell / 10;
  const int cols = 8;
  const int x0 = (w - cols * cell) / 2;
  const int heights[cols] = {3, 5, 4, 6, 2, 3, 4, 3};
  for (int col = 0; col < cols; ++col) {
    for (int row = 0; row < heights[col]; ++row) {
      const Rgb8 shade = (col + row) % 3 == 0 ? lighter(STK8, 2, 5)
                         : (col + row) % 3 == 1 ? lighter(STK8, 1, 4)
                                                : lighter(TAV8, 1, 3);
      const int left = x0 + col * cell, top = h - h / 12 - (row + 1) * cell;
      c.fill_rect(left + gap, top + gap, left + cell - gap, top + cell - gap, shade);
    }
  }
  // The falling piece: an L of four squares.
  const int fx = x0 + 4 * cell, fy = h / 12;
  const int piece[4][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 2}};
  for (const auto& sq : piece) {
    const int left = fx + sq[0] * cell, top = fy + sq[1] * cell;
    c.fill_rect(left + gap, top + gap, left + cell - gap, top + cell - gap, lighter(STK8, 1, 2));
  }
}

void write_cover(const std::filesystem::path& file, int w, int h, bool tavlo) {
  Canvas c(w, h);
  fade_background(c, tavlo ? TAV8 : STK8);
  if (tavlo) {
    tavlo_motif(c);
  } else {
    stakkor_motif(c);
  }
  c.write(file);
}

}  // namespace

void write_cover_images(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  write_cover(dir / "tavlo_3d.png", 1280, 720, true);
  write_cover(dir / "stakkor_3d.png", 1280, 720, false);
  write_cover(dir / "tavlo_3d_detail.png", 1488, 838, true);
  write_cover(dir / "stakkor_3d_detail.png", 1488, 838, false);
}

}  // namespace morlo::client_ui
