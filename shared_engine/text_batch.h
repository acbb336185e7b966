// shared_engine/text_batch.h — text layout from glyph atlases: textbox draw records become textured
// glyph quads plus the rectangles of their backgrounds, borders and underlines. The same layout
// measures the box drawn around a text, so hit boxes, borders and drawn glyphs always agree.
//
// The batch is the CPU half of text drawing. The frame code owns the Vulkan vertex buffer: it maps
// it once, hands the mapping to attach_vertex_memory, uploads the frame's glyph vertices through
// upload_vertices and binds the buffer itself (one texture and one draw per atlas group).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "shared_engine/glyph_atlas.h"
#include "shared_engine/vertex_layouts.h"

namespace morlo::engine {

// A draw colour of three or four components, 0..1; fewer than three is refused where it is used.
struct DrawColor {
  std::array<double, 4> c{1, 1, 1, 1};
  std::size_t size = 3;

  static DrawColor rgb(double r, double g, double b) { return {{r, g, b, 1}, 3}; }
  static DrawColor rgba(double r, double g, double b, double a) { return {{r, g, b, a}, 4}; }
  bool operator==(const DrawColor&) const = default;
};

// One textbox draw. Positions are 3D (a 2D caller leaves z at 0).
struct TextboxInstance {
  std::string text{};
  std::string font_type = "arial";
  double font_size = 0.08;  // the font's ascent is drawn this tall
  std::array<double, 3> position{0, 0, 0};
  double rotation_z = 0;  // radians about the anchor point; +x turns toward +y
  DrawColor color{};
  bool bold = false;
  bool underlined = false;
  double underline_width = 2.0;
  double underline_offset = 0.0;
  double underline_corner_radius = 0.0;
  std::optional<std::vector<std::vector<double>>> underline_layer_colors{};  // outer shell first
  std::optional<std::vector<double>> underline_layer_gaps{};
  std::optional<DrawColor> background_color{};
  bool border = false;
  std::optional<DrawColor> border_color{};
  double border_width = 1.0;
  double corner_radius = 0.0;
  double transparency = 1.0;
  double padding = 0.02;
  std::optional<double> pad_top{}, pad_bottom{}, pad_left{}, pad_right{};
  double box_width = 0, box_height = 0;  // minimum box size
  bool y_down = false;
  std::string anchor = "center";  // "top_left", anything else the ink centre
  double glyph_inset_px = 0.0;    // erode the ink inward by this many output units
  bool operator==(const TextboxInstance&) const = default;
};

// One queued text draw as the frame reads it: placement, size, colour, font and flags, its text a
// run of its queue's one text arena. A plain label (the common draw) is only this. The options it
// leaves at their record defaults (box, pads, background, border, underline, glyph inset, an anchor
// other than "top_left" or "center") are kept in a whole record beside it, for the draws that set them.
struct QueuedText {
  static constexpr std::uint32_t NO_FULL = 0xFFFFFFFF;
  enum Flag : std::uint8_t { BOLD = 1, Y_DOWN = 2, TOP_LEFT = 4 };

  std::array<double, 3> position{0, 0, 0};
  std::array<double, 4> color{1, 1, 1, 1};
  double font_size = 0.08;
  double rotation_z = 0;
  double transparency = 1;
  std::uint32_t text_offset = 0, text_size = 0;  // into the queue's text arena
  std::uint32_t full = NO_FULL;                  // into the queue's whole records
  std::uint16_t font = 0;                        // into the queue's font names
  std::uint8_t color_size = 3;
  std::uint8_t flags = 0;
};

// The textbox draws of one list in queue order. Clearing keeps every array's storage (and the font
// names), so a steady frame of labels queues without allocating. Reading a draw back as a whole
// TextboxInstance gives the record exactly as it was queued.
class TextQueue {
 public:
  TextQueue() = default;
  TextQueue(std::initializer_list<TextboxInstance> boxes) { *this = boxes; }
  TextQueue& operator=(std::initializer_list<TextboxInstance> boxes);

  void clear();
  bool empty() const { return heads_.empty(); }
  std::size_t size() const { return heads_.size(); }

  void push(const TextboxInstance& box);
  void append(std::span<const TextboxInstance> boxes);
  // A draw with every option outside the head at its record default; `head`'s text and font
  // fields are filled here.
  void push_plain(std::string_view text, std::string_view font_type, QueuedText head);
  // Drops the last draw (its arena text stays until the next clear).
  void pop_back();

  std::span<const QueuedText> heads() const { return heads_; }
  std::string_view text(const QueuedText& h) const { return {arena_.data() + h.text_offset, h.text_size}; }
  std::string_view font(const QueuedText& h) const { return fonts_[h.font]; }
  // The whole record of a draw that sets rare options, else null.
  const TextboxInstance* full(const QueuedText& h) const {
    return h.full == QueuedText::NO_FULL ? nullptr : &full_[h.full];
  }

  TextboxInstance record(std::size_t i) const;
  TextboxInstance operator[](std::size_t i) const { return record(i); }
  TextboxInstance at(std::size_t i) const;
  TextboxInstance back() const { return record(size() - 1); }

  class iterator {
   public:
    using value_type = TextboxInstance;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const TextQueue* q, std::size_t i) : q_(q), i_(i) {}
    TextboxInstance operator*() const { return q_->record(i_); }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++i_;
      return old;
    }
    bool operator==(const iterator& o) const { return i_ == o.i_; }

   private:
    const TextQueue* q_ = nullptr;
    std::size_t i_ = 0;
  };
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, size()}; }

 private:
  std::uint16_t font_index(std::string_view font_type);
  void put_text(QueuedText& head, std::string_view text);

  std::vector<QueuedText> heads_;
  std::string arena_;
  std::vector<std::string> fonts_;
  std::uint16_t last_font_ = 0;
  std::vector<TextboxInstance> full_;
};

// A filled or outlined rectangle in centre form, for the frame's rectangle batch: a textbox
// background, border or underline bar. The frame code turns each into a RectangleInstance.
struct TextRectangle {
  DrawColor color{};
  bool fill = true;
  double width = 1.0;  // outline stroke
  double transparency = 1.0;
  std::array<double, 3> center{0, 0, 0};
  double rotation_z = 0;
  std::array<double, 2> lengths{0, 0};
  std::optional<DrawColor> border_color{};
  double corner_radius = 0;
};

// One laid-out glyph, in the record's frame (anchor origin, before rotation and position).
struct GlyphQuad {
  double x0 = 0, x1 = 0;
  double top = 0, bottom = 0;  // y of the edge nearer the top / bottom of the screen
  const GlyphInfo* glyph = nullptr;
};

struct InkBounds {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  double width() const { return max_x - min_x > 0 ? max_x - min_x : 0; }
  double height() const { return max_y - min_y > 0 ? max_y - min_y : 0; }
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  InkBounds bounds;
  double scale = 1;
  double line_height = 0;  // in output units
};

// Lays the text (all its lines) out against an atlas, relative to the anchor point. Reuses the
// storage of `out`.
void layout_text(const FontAtlasData& atlas, std::string_view text, double font_size, bool y_down,
                 std::string_view anchor, TextLayout& out);

// The box around laid-out ink, with per-side pads and a minimum size.
struct BoxPads {
  double top = 0, bottom = 0, left = 0, right = 0;
};
struct BorderBox {
  double center_x = 0, center_y = 0, width = 0, height = 0;
};
// Grows pads for a minimum size and returns the box's centre offset from the anchor point and size.
BorderBox box_around_ink(const InkBounds& ink, BoxPads& pads, double box_width, double box_height, bool y_down);

struct MeasureOptions {
  std::string_view font_type = "arial";
  double font_size = 28.0;
  bool bold = false;
  std::array<double, 3> position{0, 0, 0};
  double pad_top = 4.0, pad_bottom = 4.0, pad_left = 4.0, pad_right = 4.0;
  double box_width = 0.0, box_height = 0.0;
  bool y_down = true;
  std::string_view anchor = "center";
};

// The background/border box that drawing gives the same text; rotation is not applied (the
// caller turns the box about its centre).
BorderBox measure_textbox_border_box(std::string_view text, const MeasureOptions& options = {});

// (font id lower-cased and trimmed, bold, atlas inset in pixels): one atlas texture per key.
struct AtlasKey {
  std::string font_id;
  bool bold = false;
  int inset = 0;
  auto operator<=>(const AtlasKey&) const = default;
};

// Glyph and image vertices of one frame.
using TextVertexArray = KeptVertexArray<TextVertex>;

// The vertices and rectangles of one atlas group. Lines stay empty: every text stroke is a
// rectangle, but the frame code keeps a place for them.
struct TextBuild {
  std::vector<TextVertex> vertices;
  std::vector<TextRectangle> rectangles;
  std::vector<std::array<double, 6>> lines;  // (x0, y0, z0, x1, y1, z1); none today
};

// A run of consecutive draws of a text queue (one draw by default).
struct TextRef {
  const TextQueue* queue = nullptr;
  std::uint32_t index = 0;
  std::uint32_t count = 1;
};

struct TextGroup {
  AtlasKey key;
  AtlasPtr atlas;
  std::vector<const TextboxInstance*> boxes;  // grouped records
  std::vector<TextRef> draws;                 // grouped queue draws, as runs
};

namespace detail {
// Layouts a batch has made, kept from frame to frame: a UI draws the same labels every frame, and
// a label laid out once is only looked up after that. Keyed by atlas, size, direction, anchor and
// the text itself; bounded, and emptied whole when full.
struct LayoutMemo {
  // A laid-out glyph moved by the anchor, with its atlas corners.
  struct PlacedQuad {
    double x0 = 0, x1 = 0, top = 0, bottom = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  };
  struct Entry {
    std::uint64_t hash = 0;  // 0: an empty slot
    const FontAtlasData* atlas = nullptr;
    std::uint64_t font_size_bits = 0;
    std::uint32_t text_offset = 0, text_size = 0;  // into `texts`
    std::uint32_t first_quad = 0, quad_count = 0;  // into `quads`
    std::uint8_t flags = 0;
    InkBounds bounds;  // relative to the anchor
  };
  std::vector<Entry> slots;  // open addressing, a power of two long
  std::size_t used = 0;
  std::string texts;
  std::vector<PlacedQuad> quads;
  Entry unkept;                         // a text too long to keep (hash 0)
  std::vector<PlacedQuad> unkept_quads;  // its quads, until the next one
};
}  // namespace detail

class TextBatch {
 public:
  static constexpr std::size_t MAX_GLYPHS = 16384;
  // Each glyph or image rectangle is one quad of four vertices (see QUAD_INDEX_PATTERN).
  static constexpr std::size_t VERTICES_PER_GLYPH = VERTICES_PER_QUAD;
  static constexpr std::size_t MAX_VERTICES = VERTICES_PER_GLYPH * MAX_GLYPHS;
  static constexpr std::size_t CAPACITY_BYTES = MAX_VERTICES * sizeof(TextVertex);

  // Records the batch keeps itself (the frame code's light labels), grouped after the queued ones.
  std::vector<TextboxInstance> boxes;
  std::size_t vertex_count = 0;

  void clear();
  void add(TextboxInstance box);

  // Memoised per batch under (font id lower-cased, bold, inset); 64 px, padding 2.
  AtlasPtr ensure_atlas(std::string_view font_type, bool bold, double inset_atlas_px = 0);
  // The atlas inset, in atlas pixels, that a record's glyph inset asks for.
  int atlas_inset_for(const TextboxInstance& box);

  // Groups in the order of their first record, records in queue order (`queued` first, then
  // `extra`); atlases built here. The groups point into the records, which the caller keeps.
  const std::vector<TextGroup>& group_by_atlas(std::span<const TextboxInstance> queued,
                                               std::span<const TextboxInstance> extra = {});
  // The same over this batch's own records.
  const std::vector<TextGroup>& group_by_atlas() { return group_by_atlas(boxes); }
  // The same over queued draws (`queued` first, then `extra`); the groups' `draws` point into
  // the queues.
  const std::vector<TextGroup>& group_by_atlas(const TextQueue& queued, const TextQueue& extra);
  // The same over the draws [begin, end) of one queue.
  const std::vector<TextGroup>& group_by_atlas(const TextQueue& queued, std::size_t begin, std::size_t end);
  // Glyph vertices and rectangles of one group, appended to `out`; sets vertex_count to this
  // group's vertices. Throws "Too many glyphs in one frame" past MAX_GLYPHS quads.
  void build_for_atlas(const AtlasKey& key, std::span<const TextboxInstance* const> records, TextBuild& out);
  TextBuild build_for_atlas(const AtlasKey& key, std::span<const TextboxInstance* const> records);
  void build_for_atlas(const AtlasKey& key, std::span<const TextRef> draws, TextVertexArray& vertices,
                       std::vector<TextRectangle>& rectangles);

  // The frame code's mapped vertex buffer (host-visible, coherent, at least CAPACITY_BYTES);
  // null detaches it.
  void attach_vertex_memory(void* mapped, std::size_t capacity_bytes);
  bool has_vertex_memory() const { return mapped_ != nullptr; }
  // Copies the frame's vertices to the start of the mapped memory; vertex_count = their number.
  void upload_vertices(std::span<const TextVertex> vertices);

 private:
  struct MemoEntry {
    std::string font_type;  // as asked, so repeated asks compare without allocating
    bool bold = false;
    int inset = 0;
    AtlasPtr atlas;
  };
  std::vector<MemoEntry> memo_;
  std::vector<TextGroup> groups_;
  TextLayout layout_;
  TextQueue scratch_;  // records built through the queue path
  std::vector<TextRef> scratch_refs_;
  TextVertexArray scratch_vertices_;
  detail::LayoutMemo layouts_;
  const std::vector<TextGroup>& group_queued(const TextQueue& queued, std::size_t begin, std::size_t end,
                                              const TextQueue* extra);
  const detail::LayoutMemo::Entry& memo_layout(const FontAtlasData& atlas, std::string_view text, double font_size,
                                               std::uint8_t flags);
  void* mapped_ = nullptr;
  std::size_t capacity_ = 0;
};

}  // namespace morlo::engine
