// shared_engine/glyph_atlas.cpp — rasterising fonts into glyph atlases with FreeType, and eroding
// their ink for inset text shells.
#include "shared_engine/glyph_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "common/files.h"
#include "common/log.h"
#include "common/numbers.h"
#include "shared_engine/font_registry.h"

namespace morlo::engine {

namespace {

void log_font(std::string_view message) { log_line("font", message); }

FT_Library freetype() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("FreeType could not be initialised");
    return lib;
  }();
  return library;
}

struct FaceCloser {
  void operator()(FT_Face face) const {
    if (face) FT_Done_Face(face);
  }
};
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;

std::string freetype_error_text(FT_Error error) {
  const char* text = FT_Error_String(error);
  return text ? std::string(text) : "FreeType error " + std::to_string(error);
}

// One font file opened at the pixel size. The file's bytes are read first (through the portable
// file reader, so non-ASCII paths open on every system) and live as long as the face.
struct LoadedFace {
  std::unique_ptr<std::string> bytes;  // on the heap, so moving the struct never moves them
  FacePtr face;
};

// An exception with the reason when the file cannot be used.
LoadedFace open_face(const std::filesystem::path& path, int pixel_size) {
  LoadedFace loaded;
  auto bytes = read_file(path);
  if (!bytes) throw std::runtime_error("cannot read the file");
  loaded.bytes = std::make_unique<std::string>(std::move(*bytes));
  FT_Face raw = nullptr;
  FT_Error error = FT_New_Memory_Face(freetype(), reinterpret_cast<const FT_Byte*>(loaded.bytes->data()),
                                      static_cast<FT_Long>(loaded.bytes->size()), 0, &raw);
  loaded.face.reset(raw);
  if (error != 0) throw std::runtime_error(freetype_error_text(error));
  if (!FT_IS_SCALABLE(raw)) throw std::runtime_error("not a scalable font");
  error = FT_Set_Pixel_Sizes(raw, 0, static_cast<FT_UInt>(pixel_size));
  if (error != 0) throw std::runtime_error(freetype_error_text(error));
  return loaded;
}

// Unhinted outlines and advances, so that one 64 px raster scales evenly to every size.
std::vector<detail::RasterGlyph> rasterise(FT_Face face) {
  std::vector<detail::RasterGlyph> out(ATLAS_CHAR_COUNT);
  for (int i = 0; i < ATLAS_CHAR_COUNT; ++i) {
    detail::RasterGlyph& g = out[i];
    FT_Error error = FT_Load_Char(face, ATLAS_CHARS[i], FT_LOAD_RENDER | FT_LOAD_NO_HINTING);
    if (error != 0) {
      log_font("glyph " + std::to_string(static_cast<unsigned>(ATLAS_CHARS[i])) + " not rendered: " +
               freetype_error_text(error));
      continue;
    }
    FT_GlyphSlot slot = face->glyph;
    g.advance = static_cast<float>(slot->linearHoriAdvance / 65536.0);
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) continue;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bitmap.width);
    g.rows = static_cast<int>(bitmap.rows);
    g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
    for (int y = 0; y < g.rows; ++y) {
      const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
      std::copy(row, row + g.width, g.coverage.begin() + static_cast<std::ptrdiff_t>(y) * g.width);
    }
  }
  return out;
}

// With no loadable font at all, text still lays out and shows as plain boxes of a small cell font.
std::vector<detail::RasterGlyph> builtin_box_glyphs() {
  std::vector<detail::RasterGlyph> out(ATLAS_CHAR_COUNT);
  for (int i = 0; i < ATLAS_CHAR_COUNT; ++i) {
    detail::RasterGlyph& g = out[i];
    g.advance = 6;
    if (ATLAS_CHARS[i] == U' ') continue;
    g.left = 0;
    g.top = 8;
    g.width = 5;
    g.rows = 8;
    g.coverage.assign(40, 0);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 5; ++x) {
        if (x == 0 || x == 4 || y == 0 || y == 7) g.coverage[y * 5 + x] = 255;
      }
    }
  }
  return out;
}

std::shared_ptr<FontAtlasData> build_uncached(std::string_view font_type, bool bold, int pixel_size, int padding) {
  std::vector<detail::RasterGlyph> glyphs;
  float ascent = 10, descent = 2;
  std::string source;
  for (const auto& path : font_file_candidates(font_type, bold)) {
    try {
      LoadedFace loaded = open_face(path, pixel_size);
      FT_Face face = loaded.face.get();
      ascent = static_cast<float>(face->size->metrics.ascender / 64.0);
      descent = static_cast<float>(-face->size->metrics.descender / 64.0);
      if (ascent <= 0) {
        ascent = static_cast<float>(pixel_size);
        descent = 0.25f * static_cast<float>(pixel_size);
      }
      glyphs = rasterise(face);
      source = path.string();
      break;
    } catch (const std::exception& e) {
      // A damaged or unreadable file must not end the client: the next candidate serves instead.
      log_font("cannot load font file " + path.string() + " (" + e.what() + "); trying the next font");
    }
  }
  if (source.empty()) {
    glyphs = builtin_box_glyphs();
    ascent = 10;
    descent = 2;
  }
  auto atlas = std::make_shared<FontAtlasData>(detail::pack_glyph_atlas(glyphs, ascent, descent, pixel_size, padding));
  atlas->font_type = std::string(font_type);
  atlas->bold = bold;
  atlas->source_file = source;
  return atlas;
}

using AtlasKey = std::tuple<std::string, bool, int, int>;

std::map<AtlasKey, AtlasPtr>& atlas_cache() {
  static std::map<AtlasKey, AtlasPtr> cache;
  return cache;
}

// Keyed by the base atlas itself (kept alive here), so atlases of different padding never share
// an eroded copy.
std::map<std::pair<const FontAtlasData*, int>, std::pair<AtlasPtr, AtlasPtr>>& inset_cache() {
  static std::map<std::pair<const FontAtlasData*, int>, std::pair<AtlasPtr, AtlasPtr>> cache;
  return cache;
}

// Square minimum filter of radius r over a w x h plane whose outside counts as 0; separable.
std::vector<std::uint8_t> min_filter(const std::vector<std::uint8_t>& in, int w, int h, int r) {
  std::vector<std::uint8_t> tmp(in.size()), out(in.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t m = 255;
      if (x - r < 0 || x + r >= w) m = 0;
      for (int k = std::max(0, x - r); m > 0 && k <= std::min(w - 1, x + r); ++k) m = std::min(m, in[y * w + k]);
      tmp[y * w + x] = m;
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t m = 255;
      if (y - r < 0 || y + r >= h) m = 0;
      for (int k = std::max(0, y - r); m > 0 && k <= std::min(h - 1, y + r); ++k) m = std::min(m, tmp[k * w + x]);
      out[y * w + x] = m;
    }
  }
  return out;
}

}  // namespace

int atlas_char_index(char32_t c) {
  if (c >= 32 && c <= 126) return static_cast<int>(c - 32);
  if (c == U'\u00B0') return 95;
  return -1;
}

const GlyphInfo* FontAtlasData::glyph(char32_t c) const {
  int i = atlas_char_index(c);
  return i < 0 ? nullptr : &glyphs[i];
}

const GlyphInfo* FontAtlasData::glyph_or_fallback(char32_t c) const {
  if (const GlyphInfo* g = glyph(c)) return g;
  return glyph(U'?');
}

namespace detail {

FontAtlasData pack_glyph_atlas(const std::vector<RasterGlyph>& glyphs, float ascent, float descent, int pixel_size,
                               int padding) {
  if (glyphs.size() != static_cast<size_t>(ATLAS_CHAR_COUNT)) throw std::invalid_argument("atlas needs 96 glyphs");
  padding = std::max(0, padding);  // a negative pad would overlap the cells
  FontAtlasData atlas;
  atlas.pixel_size = pixel_size;
  atlas.padding = padding;
  atlas.ascent = ascent;
  atlas.descent = descent;
  atlas.line_height = ascent + descent + static_cast<float>(padding);

  int max_w = 1, max_h = 1;
  for (const auto& g : glyphs) {
    max_w = std::max(max_w, std::max(1, g.width));
    max_h = std::max(max_h, std::max(1, g.rows));
  }
  const int cell_w = max_w + 2 * padding;
  const int cell_h = max_h + 2 * padding;
  const int rows = (ATLAS_CHAR_COUNT + ATLAS_COLUMNS - 1) / ATLAS_COLUMNS;
  atlas.width = std::max(1, ATLAS_COLUMNS * cell_w);
  atlas.height = std::max(1, rows * cell_h);
  atlas.rgba.assign(static_cast<size_t>(atlas.width) * atlas.height * 4, 0);
  const float W = static_cast<float>(atlas.width), H = static_cast<float>(atlas.height);

  for (int i = 0; i < ATLAS_CHAR_COUNT; ++i) {
    const RasterGlyph& src = glyphs[i];
    GlyphInfo& g = atlas.glyphs[i];
    const int w = std::max(1, src.width), h = std::max(1, src.rows);
    const int cx = (i % ATLAS_COLUMNS) * cell_w + padding;
    const int cy = (i / ATLAS_COLUMNS) * cell_h + padding;
    g.width = static_cast<float>(w);
    g.height = static_cast<float>(h);
    g.bearing_x = static_cast<float>(src.left);
    const bool has_ink = src.width > 0 && src.rows > 0;
    // The raster's own extents: top above and bottom below the baseline, signed, so the quad is
    // exactly as tall as the ink wherever the ink lies.
    g.top = has_ink ? static_cast<float>(src.top) : 0.0f;
    g.bottom = has_ink ? static_cast<float>(src.rows - src.top) : 0.0f;
    g.advance = src.advance > 0 ? src.advance : static_cast<float>(w + 1);
    g.u0 = static_cast<float>(cx) / W;
    g.v0 = static_cast<float>(cy) / H;
    g.u1 = static_cast<float>(cx + w) / W;
    g.v1 = static_cast<float>(cy + h) / H;
    for (int y = 0; has_ink && y < src.rows; ++y) {
      for (int x = 0; x < src.width; ++x) {
        std::uint8_t a = src.coverage[static_cast<size_t>(y) * src.width + x];
        if (a == 0) continue;
        std::uint8_t* p = &atlas.rgba[(static_cast<size_t>(cy + y) * atlas.width + (cx + x)) * 4];
        p[0] = p[1] = p[2] = 255;
        p[3] = a;
      }
    }
  }
  GlyphInfo& space = atlas.glyphs[0];
  if (glyphs[0].advance <= 0) space = GlyphInfo{.advance = 0.35f * static_cast<float>(pixel_size)};
  return atlas;
}

}  // namespace detail

AtlasPtr build_font_atlas(std::string_view font_type, bool bold, int pixel_size, int padding) {
  AtlasKey key{normalize_font_id(font_type), bold, pixel_size, padding};
  auto& cache = atlas_cache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  AtlasPtr atlas = build_uncached(font_type, bold, pixel_size, padding);
  cache.emplace(std::move(key), atlas);
  return atlas;
}

AtlasPtr build_font_atlas_inset(std::string_view font_type, bool bold, int pixel_size, double inset_px, int padding) {
  AtlasPtr base = build_font_atlas(font_type, bold, pixel_size, padding);
  if (!(inset_px > 0)) return base;
  return erode_font_atlas(base, inset_px);
}

AtlasPtr erode_font_atlas(const AtlasPtr& base, double inset_px) {
  if (!base || !std::isfinite(inset_px)) return base;
  const int r = std::max(0, static_cast<int>(std::trunc(std::min(inset_px, 1e6))));
  if (r == 0) return base;
  auto& cache = inset_cache();
  auto key = std::make_pair(base.get(), r);
  if (auto it = cache.find(key); it != cache.end()) return it->second.second;

  const int W = base->width, H = base->height;
  std::vector<std::uint8_t> alpha(static_cast<size_t>(W) * H, 0);
  auto clamp_i = [](long long v, long long lo, long long hi) { return static_cast<int>(std::clamp(v, lo, hi)); };
  for (const GlyphInfo& g : base->glyphs) {
    if (!(g.width > 0 && g.height > 0)) continue;
    int x0 = clamp_i(round_to_whole(g.u0 * W), 0, W);
    int y0 = clamp_i(round_to_whole(g.v0 * H), 0, H);
    int x1 = clamp_i(round_to_whole(g.u1 * W), x0 + 1, W);
    int y1 = clamp_i(round_to_whole(g.v1 * H), y0 + 1, H);
    if (x0 >= W || y0 >= H) continue;
    const int w = x1 - x0, h = y1 - y0;
    // Ink touching the rectangle's edge erodes from that side too: the cut-out counts as
    // surrounded by transparent pixels.
    std::vector<std::uint8_t> cut(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) cut[y * w + x] = base->rgba[(static_cast<size_t>(y0 + y) * W + (x0 + x)) * 4 + 3];
    }
    std::vector<std::uint8_t> eroded = min_filter(cut, w, h, r);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) alpha[static_cast<size_t>(y0 + y) * W + (x0 + x)] = eroded[y * w + x];
    }
  }

  auto out = std::make_shared<FontAtlasData>(*base);
  for (size_t i = 0; i < alpha.size(); ++i) {
    std::uint8_t* p = &out->rgba[i * 4];
    p[3] = alpha[i];
    if (alpha[i] == 0) p[0] = p[1] = p[2] = 0;
  }
  AtlasPtr result = out;
  cache.emplace(key, std::make_pair(base, result));
  return result;
}

void clear_font_atlas_cache() {
  atlas_cache().clear();
  inset_cache().clear();
}

}  // namespace morlo::engine
