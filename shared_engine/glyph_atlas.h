// shared_engine/glyph_atlas.h — CPU glyph atlases: the atlas characters of one font (ASCII, Latin-1,
// Latin Extended-A and the system's punctuation; what the font lacks taken from a fallback font)
// rasterised once at 64 px into an RGBA8 image, with the metrics text layout and caret placement
// need. Every text size is drawn from that one atlas by scaling; inset atlases erode the ink for
// inner shells.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morlo::engine {

// Printable ASCII 32..126, then the degree sign: the first 96 atlas places, which never move.
inline constexpr std::u32string_view ATLAS_CHARS =
    U" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~\u00B0";
inline constexpr int ATLAS_CHAR_COUNT = 96;
// After them: Latin-1 Supplement U+00A0..U+00FF (the degree sign already placed), Latin Extended-A
// U+0100..U+017F, then the punctuation, arrows and signs the system's own texts use, in ascending
// code-point order (the lookup searches it).
inline constexpr int ATLAS_LATIN1_FIRST = ATLAS_CHAR_COUNT;  // U+00A0..U+00FF without U+00B0
inline constexpr int ATLAS_LATIN_EXT_A_FIRST = ATLAS_LATIN1_FIRST + 95;  // U+0100..U+017F
inline constexpr int ATLAS_SYMBOLS_FIRST = ATLAS_LATIN_EXT_A_FIRST + 128;
inline constexpr std::u32string_view ATLAS_SYMBOLS =
    U"\u2013\u2014\u2018\u2019\u201A\u201C\u201D\u201E\u2020\u2021\u2022\u2026\u2030\u2032\u2039\u203A"
    U"\u20AC\u2122\u2190\u2191\u2192\u2193\u2212\u2248\u2260\u2264\u2265\u25B2\u25B6\u25BC\u25C0\u25CF"
    U"\u2713\u2715";
// Every character the atlas holds a place for.
inline constexpr int ATLAS_GLYPH_COUNT = ATLAS_SYMBOLS_FIRST + static_cast<int>(ATLAS_SYMBOLS.size());
inline constexpr int DEFAULT_PIXEL_SIZE = 64;
inline constexpr int DEFAULT_ATLAS_PADDING = 2;
inline constexpr int ATLAS_COLUMNS = 16;

// One glyph, in atlas pixels. With the pen at (pen_x, baseline) and a scale s the ink spans x from
// pen_x + bearing_x·s to that plus width·s, and vertically from top·s above the baseline to bottom·s
// below it. top + bottom == height: a glyph whose ink ends above the baseline ("-", quotes, "=")
// has a negative bottom, one that starts below it a negative top, so no glyph is stretched.
struct GlyphInfo {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // ink rectangle as fractions of the atlas; v = 0 is the first row
  float width = 0, height = 0;
  float bearing_x = 0;
  float top = 0;
  float bottom = 0;
  float advance = 0;
};

// An atlas's RGBA8 pixels (white ink, coverage in alpha). Once the atlas is on the GPU only a
// compact copy of the coverage needs to stay: release() drops the RGBA bytes and keeps the alpha
// plane's runs (a fraction of the size, since most of an atlas is empty), and the next read builds
// the very same bytes again. Pixels whose colour is not determined by their alpha (white where
// alpha > 0, else black) are never released.
class AtlasPixels {
 public:
  AtlasPixels() = default;
  explicit AtlasPixels(std::vector<std::uint8_t> rgba);
  AtlasPixels(const AtlasPixels& other);
  AtlasPixels& operator=(const AtlasPixels& other);
  AtlasPixels(AtlasPixels&& other) noexcept;
  AtlasPixels& operator=(AtlasPixels&& other) noexcept;
  ~AtlasPixels() = default;

  // The RGBA bytes, rebuilt first when released. The span stays valid until the next release();
  // a reader on another thread than the one that releases holds pixels() instead.
  std::span<const std::uint8_t> view() const;
  operator std::span<const std::uint8_t>() const { return view(); }  // NOLINT: read where a span is taken
  std::shared_ptr<const std::vector<std::uint8_t>> pixels() const;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const std::uint8_t* data() const { return view().data(); }
  const std::uint8_t& operator[](std::size_t i) const;
  const std::uint8_t* begin() const { return data(); }
  const std::uint8_t* end() const { return data() + size_; }

  // Drops the RGBA bytes when they can be built again from the compact copy; true when it did.
  bool release() const;
  // Whether the RGBA bytes are held now (not released, or read since).
  bool held() const;
  // Bytes kept while released (the compact copy); 0 before the first release.
  std::size_t compact_bytes() const;

 private:
  void copy_from(const AtlasPixels& other);
  mutable std::mutex mutex_;
  mutable std::shared_ptr<const std::vector<std::uint8_t>> rgba_;
  mutable std::atomic<const std::uint8_t*> fast_{nullptr};  // rgba_'s bytes while held
  mutable std::vector<std::uint8_t> runs_;                   // the alpha plane, run-length coded
  mutable bool runs_made_ = false;
  mutable bool releasable_ = false;
  std::size_t size_ = 0;
};

struct FontAtlasData {
  std::string font_type;  // as requested, not normalised
  bool bold = false;
  int pixel_size = DEFAULT_PIXEL_SIZE;
  int width = 1, height = 1;
  AtlasPixels rgba;  // width * height * 4, rows top to bottom, white ink with coverage alpha
  int padding = DEFAULT_ATLAS_PADDING;
  // Indexed by atlas place (atlas_char_index). A character that neither the font nor a fallback font
  // has holds a copy of the "?" glyph, so measuring and drawing treat it alike.
  GlyphInfo glyphs[ATLAS_GLYPH_COUNT];
  float ascent = 0, descent = 0;  // both positive
  float line_height = 0;          // ascent + descent + padding
  std::string source_file;        // the font file rasterised; empty for the built-in fallback

  // The glyph of a character, or null when the atlas has none for it.
  const GlyphInfo* glyph(char32_t c) const;
  // The character's own glyph, else that of "?", else null.
  const GlyphInfo* glyph_or_fallback(char32_t c) const;
};

using AtlasPtr = std::shared_ptr<const FontAtlasData>;

// The atlas place of a character, or -1 for a character outside the atlas set.
int atlas_char_index(char32_t c);
// The character at an atlas place (0..ATLAS_GLYPH_COUNT - 1), or 0 outside.
char32_t atlas_char(int index);

// The cached atlas for (normalised id, bold, pixel size, padding), built on first request. A font
// file that cannot be loaded is reported on the console and the next candidate file is tried;
// with no loadable file at all the atlas falls back to plain box glyphs.
AtlasPtr build_font_atlas(std::string_view font_type = "arial", bool bold = false,
                          int pixel_size = DEFAULT_PIXEL_SIZE, int padding = DEFAULT_ATLAS_PADDING);

// The base atlas for inset_px <= 0, else its ink eroded by inset_px (truncated) pixels.
AtlasPtr build_font_atlas_inset(std::string_view font_type = "arial", bool bold = false,
                                int pixel_size = DEFAULT_PIXEL_SIZE, double inset_px = 0,
                                int padding = DEFAULT_ATLAS_PADDING);

// The base atlas itself for an inset that truncates to 0 or less; else a cached copy whose glyph
// ink is eroded by a square minimum filter of radius inset, with identical layout metrics.
AtlasPtr erode_font_atlas(const AtlasPtr& base, double inset_px);

// Empties both atlas caches; atlases already handed out stay valid.
void clear_font_atlas_cache();

// Releases the RGBA bytes of every cached atlas (AtlasPixels::release): call once the atlases drawn
// so far are on the GPU. Returns the bytes freed; costs one atomic load when nothing was read since
// the last call. On the thread that draws.
std::size_t release_font_atlas_pixels();

namespace detail {

// One rasterised glyph before packing: coverage rows top to bottom, the ink's left edge relative to
// the pen and its top edge above the baseline (both in pixels).
struct RasterGlyph {
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = 0;
  float advance = 0;
  std::vector<std::uint8_t> coverage;  // width * rows
  bool missing = false;  // no font had the character: the place takes the "?" glyph
};

// Packs rasterised glyphs given in atlas order and fills in the metrics: the first 96 into a 16 x 6
// grid of equal cells, the others on shelves below it, tallest first. At least the first 96 are
// given; a place past the given ones, or one marked missing, holds "?".
FontAtlasData pack_glyph_atlas(const std::vector<RasterGlyph>& glyphs, float ascent, float descent,
                               int pixel_size, int padding);

}  // namespace detail

}  // namespace morlo::engine
