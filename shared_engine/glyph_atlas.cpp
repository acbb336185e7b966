// shared_engine/glyph_atlas.cpp — rasterising fonts (with fallback fonts for what a font lacks) into
// glyph atlases with FreeType, and eroding their ink for inset text shells.
#include "shared_engine/glyph_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "common/files.h"
#include "common/log.h"
#include "common/numbers.h"
#include "shared_engine/font_registry.h"

namespace morlo::engine {

namespace {

// Set whenever some atlas holds RGBA bytes that a release could free.
std::atomic<bool> g_pixels_held{false};

void put_count(std::vector<std::uint8_t>& out, std::size_t n) {
  while (n >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(n | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(n));
}

std::size_t take_count(const std::uint8_t*& p) {
  std::size_t n = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t b = *p++;
    n |= static_cast<std::size_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return n;
  }
}

// The alpha plane as (transparent run, ink run, ink alphas) triples; nullopt when a pixel's colour
// is not the one its alpha implies, so the bytes could not be built from the alpha alone.
std::optional<std::vector<std::uint8_t>> alpha_runs(std::span<const std::uint8_t> rgba) {
  std::vector<std::uint8_t> out;
  const std::size_t n = rgba.size() / 4;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t clear_from = i;
    while (i < n && rgba[i * 4 + 3] == 0) {
      if (rgba[i * 4] || rgba[i * 4 + 1] || rgba[i * 4 + 2]) return std::nullopt;
      ++i;
    }
    const std::size_t ink_from = i;
    while (i < n && rgba[i * 4 + 3] != 0) {
      if (rgba[i * 4] != 255 || rgba[i * 4 + 1] != 255 || rgba[i * 4 + 2] != 255) return std::nullopt;
      ++i;
    }
    put_count(out, ink_from - clear_from);
    put_count(out, i - ink_from);
    for (std::size_t k = ink_from; k < i; ++k) out.push_back(rgba[k * 4 + 3]);
  }
  out.shrink_to_fit();
  return out;
}

std::vector<std::uint8_t> rgba_from_runs(const std::vector<std::uint8_t>& runs, std::size_t size) {
  std::vector<std::uint8_t> rgba(size, 0);
  const std::uint8_t* p = runs.data();
  const std::uint8_t* const end = p + runs.size();
  std::size_t at = 0;
  while (p < end) {
    at += take_count(p);
    const std::size_t ink = take_count(p);
    for (std::size_t k = 0; k < ink; ++k, ++at) {
      std::uint8_t* px = &rgba[at * 4];
      px[0] = px[1] = px[2] = 255;
      px[3] = *p++;
    }
  }
  return rgba;
}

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

// One character from the face, unhinted, so that one 64 px raster scales evenly to every size.
// False when the face has no glyph for it; a glyph that fails to render stays without ink.
bool render_char(FT_Face face, char32_t c, detail::RasterGlyph& g) {
  const FT_UInt index = FT_Get_Char_Index(face, c);
  if (index == 0) return false;
  g = detail::RasterGlyph{};
  FT_Error error = FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING);
  if (error != 0) {
    log_font("glyph " + std::to_string(static_cast<unsigned>(c)) + " not rendered: " + freetype_error_text(error));
    return true;
  }
  FT_GlyphSlot slot = face->glyph;
  g.advance = static_cast<float>(slot->linearHoriAdvance / 65536.0);
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return true;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.width = static_cast<int>(bitmap.width);
  g.rows = static_cast<int>(bitmap.rows);
  g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
  for (int y = 0; y < g.rows; ++y) {
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    std::copy(row, row + g.width, g.coverage.begin() + static_cast<std::ptrdiff_t>(y) * g.width);
  }
  return true;
}

// The fonts asked for a character the main face lacks, in order, each opened on first need (most
// atlases never open one) and at most once.
class FallbackFaces {
 public:
  FallbackFaces(std::vector<std::filesystem::path> files, int pixel_size)
      : files_(std::move(files)), faces_(files_.size()), pixel_size_(pixel_size) {}

  // True when some fallback face rendered the character into g.
  bool render(char32_t c, detail::RasterGlyph& g) {
    for (size_t i = 0; i < files_.size(); ++i) {
      FT_Face face = open(i);
      if (face && render_char(face, c, g)) return true;
    }
    return false;
  }

 private:
  FT_Face open(size_t i) {
    if (!faces_[i]) {
      faces_[i].emplace();
      try {
        *faces_[i] = open_face(files_[i], pixel_size_);
      } catch (const std::exception& e) {
        log_font("cannot load fallback font " + files_[i].string() + " (" + e.what() + ")");
        faces_[i]->face.reset();
      }
    }
    return faces_[i]->face.get();
  }

  std::vector<std::filesystem::path> files_;
  std::vector<std::optional<LoadedFace>> faces_;
  int pixel_size_;
};

std::vector<detail::RasterGlyph> rasterise(FT_Face face, FallbackFaces& fallback) {
  std::vector<detail::RasterGlyph> out(ATLAS_GLYPH_COUNT);
  for (int i = 0; i < ATLAS_GLYPH_COUNT; ++i) {
    const char32_t c = atlas_char(i);
    detail::RasterGlyph& g = out[static_cast<size_t>(i)];
    if (render_char(face, c, g) || fallback.render(c, g)) continue;
    g.missing = true;
  }
  return out;
}

// With no loadable font at all, text still lays out and shows as plain boxes of a small cell font.
std::vector<detail::RasterGlyph> builtin_box_glyphs() {
  std::vector<detail::RasterGlyph> out(ATLAS_GLYPH_COUNT);
  for (int i = 0; i < ATLAS_GLYPH_COUNT; ++i) {
    detail::RasterGlyph& g = out[static_cast<size_t>(i)];
    g.advance = 6;
    if (atlas_char(i) == U' ' || atlas_char(i) == U'\u00A0') continue;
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
  const std::vector<std::filesystem::path> candidates = font_file_candidates(font_type, bold);
  for (size_t k = 0; k < candidates.size(); ++k) {
    const auto& path = candidates[k];
    try {
      LoadedFace loaded = open_face(path, pixel_size);
      FT_Face face = loaded.face.get();
      ascent = static_cast<float>(face->size->metrics.ascender / 64.0);
      descent = static_cast<float>(-face->size->metrics.descender / 64.0);
      if (ascent <= 0) {
        ascent = static_cast<float>(pixel_size);
        descent = 0.25f * static_cast<float>(pixel_size);
      }
      // What the font lacks comes from the id's later candidates, then the general fallback fonts.
      std::vector<std::filesystem::path> others(candidates.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                                                candidates.end());
      for (auto& file : fallback_font_files(bold)) {
        if (file != path && std::find(others.begin(), others.end(), file) == others.end()) others.push_back(file);
      }
      FallbackFaces fallback(std::move(others), pixel_size);
      glyphs = rasterise(face, fallback);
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

// Text is measured on workers too (a project loading beside the window).
std::recursive_mutex& cache_mutex() {
  static std::recursive_mutex m;
  return m;
}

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

AtlasPixels::AtlasPixels(std::vector<std::uint8_t> rgba) : size_(rgba.size()) {
  auto held = std::make_shared<const std::vector<std::uint8_t>>(std::move(rgba));
  fast_.store(held->data());
  rgba_ = std::move(held);
  if (size_ > 0) g_pixels_held.store(true);
}

// Both locks are held by the caller.
void AtlasPixels::copy_from(const AtlasPixels& other) {
  rgba_ = other.rgba_;
  fast_.store(rgba_ ? rgba_->data() : nullptr);
  runs_ = other.runs_;
  runs_made_ = other.runs_made_;
  releasable_ = other.releasable_;
  size_ = other.size_;
  if (rgba_ && size_ > 0) g_pixels_held.store(true);
}

AtlasPixels::AtlasPixels(const AtlasPixels& other) {
  std::scoped_lock lock(other.mutex_);
  copy_from(other);
}

AtlasPixels& AtlasPixels::operator=(const AtlasPixels& other) {
  if (this != &other) {
    std::scoped_lock lock(mutex_, other.mutex_);
    copy_from(other);
  }
  return *this;
}

AtlasPixels::AtlasPixels(AtlasPixels&& other) noexcept { *this = std::move(other); }

AtlasPixels& AtlasPixels::operator=(AtlasPixels&& other) noexcept {
  if (this != &other) {
    std::scoped_lock lock(mutex_, other.mutex_);
    rgba_ = std::move(other.rgba_);
    fast_.store(rgba_ ? rgba_->data() : nullptr);
    other.fast_.store(nullptr);
    runs_ = std::move(other.runs_);
    runs_made_ = other.runs_made_;
    releasable_ = other.releasable_;
    size_ = other.size_;
    other.size_ = 0;
  }
  return *this;
}

std::shared_ptr<const std::vector<std::uint8_t>> AtlasPixels::pixels() const {
  std::scoped_lock lock(mutex_);
  if (!rgba_) {
    rgba_ = std::make_shared<const std::vector<std::uint8_t>>(rgba_from_runs(runs_, size_));
    fast_.store(rgba_->data());
    g_pixels_held.store(true);
  }
  return rgba_;
}

std::span<const std::uint8_t> AtlasPixels::view() const {
  if (const std::uint8_t* p = fast_.load()) return {p, size_};
  return {pixels()->data(), size_};
}

const std::uint8_t& AtlasPixels::operator[](std::size_t i) const {
  if (const std::uint8_t* p = fast_.load()) return p[i];
  return pixels()->data()[i];
}

bool AtlasPixels::release() const {
  std::scoped_lock lock(mutex_);
  if (!rgba_ || size_ == 0) return false;
  if (!runs_made_) {
    runs_made_ = true;
    if (auto runs = alpha_runs(*rgba_)) {
      runs_ = std::move(*runs);
      releasable_ = true;
    }
  }
  if (!releasable_) return false;
  fast_.store(nullptr);
  rgba_.reset();
  return true;
}

bool AtlasPixels::held() const {
  std::scoped_lock lock(mutex_);
  return rgba_ != nullptr;
}

std::size_t AtlasPixels::compact_bytes() const {
  std::scoped_lock lock(mutex_);
  return runs_.size();
}

int atlas_char_index(char32_t c) {
  if (c >= 32 && c <= 126) return static_cast<int>(c - 32);
  if (c == U'\u00B0') return 95;
  if (c >= 0xA0 && c <= 0xFF) return ATLAS_LATIN1_FIRST + static_cast<int>(c - 0xA0) - (c > 0xB0 ? 1 : 0);
  if (c >= 0x100 && c <= 0x17F) return ATLAS_LATIN_EXT_A_FIRST + static_cast<int>(c - 0x100);
  const auto it = std::lower_bound(ATLAS_SYMBOLS.begin(), ATLAS_SYMBOLS.end(), c);
  if (it == ATLAS_SYMBOLS.end() || *it != c) return -1;
  return ATLAS_SYMBOLS_FIRST + static_cast<int>(it - ATLAS_SYMBOLS.begin());
}

char32_t atlas_char(int index) {
  if (index < 0 || index >= ATLAS_GLYPH_COUNT) return 0;
  if (index < ATLAS_CHAR_COUNT) return ATLAS_CHARS[static_cast<size_t>(index)];
  if (index < ATLAS_LATIN_EXT_A_FIRST) {
    const char32_t c = 0xA0 + static_cast<char32_t>(index - ATLAS_LATIN1_FIRST);
    return c >= 0xB0 ? c + 1 : c;
  }
  if (index < ATLAS_SYMBOLS_FIRST) return 0x100 + static_cast<char32_t>(index - ATLAS_LATIN_EXT_A_FIRST);
  return ATLAS_SYMBOLS[static_cast<size_t>(index - ATLAS_SYMBOLS_FIRST)];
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
  if (glyphs.size() < static_cast<size_t>(ATLAS_CHAR_COUNT) || glyphs.size() > static_cast<size_t>(ATLAS_GLYPH_COUNT)) {
    throw std::invalid_argument("atlas needs 96 to " + std::to_string(ATLAS_GLYPH_COUNT) + " glyphs");
  }
  const int count = static_cast<int>(glyphs.size());
  padding = std::max(0, padding);  // a negative pad would overlap the cells
  FontAtlasData atlas;
  atlas.pixel_size = pixel_size;
  atlas.padding = padding;
  atlas.ascent = ascent;
  atlas.descent = descent;
  atlas.line_height = ascent + descent + static_cast<float>(padding);

  // The first 96 keep their 16-column grid of equal cells, sized by their own largest glyph; the
  // places after them are packed below it on shelves, tallest first, each glyph only as wide as its
  // ink, which keeps the atlas about half the size a grid of all places would take.
  int max_w = 1, max_h = 1;
  for (int i = 0; i < ATLAS_CHAR_COUNT; ++i) {
    const RasterGlyph& g = glyphs[static_cast<size_t>(i)];
    if (g.missing) continue;
    max_w = std::max(max_w, std::max(1, g.width));
    max_h = std::max(max_h, std::max(1, g.rows));
  }
  const int cell_w = max_w + 2 * padding;
  const int cell_h = max_h + 2 * padding;
  const int grid_rows = (ATLAS_CHAR_COUNT + ATLAS_COLUMNS - 1) / ATLAS_COLUMNS;
  int width = ATLAS_COLUMNS * cell_w;
  std::vector<int> shelved;
  for (int i = ATLAS_CHAR_COUNT; i < count; ++i) {
    const RasterGlyph& g = glyphs[static_cast<size_t>(i)];
    if (g.missing) continue;
    shelved.push_back(i);
    width = std::max(width, std::max(1, g.width) + 2 * padding);
  }
  std::stable_sort(shelved.begin(), shelved.end(), [&](int l, int r) {
    return std::max(1, glyphs[static_cast<size_t>(l)].rows) > std::max(1, glyphs[static_cast<size_t>(r)].rows);
  });
  std::vector<std::pair<int, int>> corner(static_cast<size_t>(count));
  for (int i = 0; i < ATLAS_CHAR_COUNT; ++i) {
    corner[static_cast<size_t>(i)] = {(i % ATLAS_COLUMNS) * cell_w + padding, (i / ATLAS_COLUMNS) * cell_h + padding};
  }
  int shelf_x = 0, shelf_y = grid_rows * cell_h, shelf_h = 0;
  for (int i : shelved) {
    const RasterGlyph& g = glyphs[static_cast<size_t>(i)];
    const int w = std::max(1, g.width) + 2 * padding, h = std::max(1, g.rows) + 2 * padding;
    if (shelf_x + w > width) {
      shelf_y += shelf_h;
      shelf_x = 0;
      shelf_h = 0;
    }
    corner[static_cast<size_t>(i)] = {shelf_x + padding, shelf_y + padding};
    shelf_x += w;
    shelf_h = std::max(shelf_h, h);
  }
  atlas.width = std::max(1, width);
  atlas.height = std::max(1, shelf_y + shelf_h);
  std::vector<std::uint8_t> rgba(static_cast<size_t>(atlas.width) * atlas.height * 4, 0);
  const float W = static_cast<float>(atlas.width), H = static_cast<float>(atlas.height);

  for (int i = 0; i < count; ++i) {
    const RasterGlyph& src = glyphs[static_cast<size_t>(i)];
    if (src.missing) continue;
    GlyphInfo& g = atlas.glyphs[i];
    const int w = std::max(1, src.width), h = std::max(1, src.rows);
    const auto [cx, cy] = corner[static_cast<size_t>(i)];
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
        std::uint8_t* p = &rgba[(static_cast<size_t>(cy + y) * atlas.width + (cx + x)) * 4];
        p[0] = p[1] = p[2] = 255;
        p[3] = a;
      }
    }
  }
  atlas.rgba = AtlasPixels(std::move(rgba));
  GlyphInfo& space = atlas.glyphs[0];
  if (glyphs[0].missing || glyphs[0].advance <= 0) space = GlyphInfo{.advance = 0.35f * static_cast<float>(pixel_size)};
  // What no font has draws and measures as "?".
  const int question = atlas_char_index(U'?');
  for (int i = 0; i < ATLAS_GLYPH_COUNT; ++i) {
    if (i != question && (i >= count || glyphs[static_cast<size_t>(i)].missing)) atlas.glyphs[i] = atlas.glyphs[question];
  }
  return atlas;
}

}  // namespace detail

AtlasPtr build_font_atlas(std::string_view font_type, bool bold, int pixel_size, int padding) {
  AtlasKey key{normalize_font_id(font_type), bold, pixel_size, padding};
  std::scoped_lock lock(cache_mutex());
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
  std::scoped_lock lock(cache_mutex());
  auto& cache = inset_cache();
  auto key = std::make_pair(base.get(), r);
  if (auto it = cache.find(key); it != cache.end()) return it->second.second;

  const int W = base->width, H = base->height;
  const auto base_pixels = base->rgba.pixels();
  const std::vector<std::uint8_t>& base_rgba = *base_pixels;
  std::vector<std::uint8_t> alpha(static_cast<size_t>(W) * H, 0);
  auto clamp_i = [](long long v, long long lo, long long hi) { return static_cast<int>(std::clamp(v, lo, hi)); };
  const GlyphInfo& question = *base->glyph(U'?');
  for (int i = 0; i < ATLAS_GLYPH_COUNT; ++i) {
    const GlyphInfo& g = base->glyphs[i];
    if (!(g.width > 0 && g.height > 0)) continue;
    // Places that hold the "?" glyph share its rectangle: erode it once.
    if (&g != &question && g.u0 == question.u0 && g.v0 == question.v0) continue;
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
      for (int x = 0; x < w; ++x) cut[y * w + x] = base_rgba[(static_cast<size_t>(y0 + y) * W + (x0 + x)) * 4 + 3];
    }
    std::vector<std::uint8_t> eroded = min_filter(cut, w, h, r);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) alpha[static_cast<size_t>(y0 + y) * W + (x0 + x)] = eroded[y * w + x];
    }
  }

  auto out = std::make_shared<FontAtlasData>(*base);
  std::vector<std::uint8_t> rgba = base_rgba;
  for (size_t i = 0; i < alpha.size(); ++i) {
    std::uint8_t* p = &rgba[i * 4];
    p[3] = alpha[i];
    if (alpha[i] == 0) p[0] = p[1] = p[2] = 0;
  }
  out->rgba = AtlasPixels(std::move(rgba));
  AtlasPtr result = out;
  cache.emplace(key, std::make_pair(base, result));
  return result;
}

void clear_font_atlas_cache() {
  std::scoped_lock lock(cache_mutex());
  atlas_cache().clear();
  inset_cache().clear();
}

std::size_t release_font_atlas_pixels() {
  if (!g_pixels_held.exchange(false)) return 0;
  std::scoped_lock lock(cache_mutex());
  std::size_t freed = 0;
  const auto release = [&freed](const AtlasPtr& atlas) {
    if (atlas && atlas->rgba.release()) freed += atlas->rgba.size();
  };
  for (const auto& [key, atlas] : atlas_cache()) release(atlas);
  for (const auto& [key, pair] : inset_cache()) release(pair.second);
  return freed;
}

}  // namespace morlo::engine
