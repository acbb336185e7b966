// shared_engine/text_batch.cpp — laying textboxes out into glyph quads, their boxes and underlines,
// and measuring the box a text is drawn in.
#include "shared_engine/text_batch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "common/numbers.h"
#include "shared_engine/font_registry.h"

namespace morlo::engine {

namespace {

// Streams the code points of UTF-8 text without a decoded copy, by the same rule as
// common/utf8.h (a malformed sequence is U+FFFD for one byte), so caret indexes, which count code
// points, meet the glyphs drawn here. U+FFFD then draws as "?" like any character outside the atlas.
class CodePoints {
 public:
  explicit CodePoints(std::string_view s) : s_(s) {}
  // Returns false only at the end of the text. Every other call consumes at least one byte and
  // yields exactly one code point, so a loop over it ends on any input.
  bool next(char32_t& out) {
    if (i_ >= s_.size()) return false;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s_[k]); };
    const unsigned char b0 = byte(i_);
    if (b0 < 0x80) {
      ++i_;
      out = b0;
      return true;
    }
    int extra = 0;
    char32_t cp = 0, min = 0;
    // The lead byte gives the count of continuation bytes, its own payload bits and the smallest
    // value that length may encode. E2 82 AC starts at 0x2, becomes 0x82 after the second byte and
    // 0x20AC after the third.
    if ((b0 & 0xE0) == 0xC0) {
      extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
      return bad(out);
    }
    for (int k = 1; k <= extra; ++k) {
      // The length test must come before the read. On failure only the lead byte is consumed, so
      // the bytes after it are decoded afresh: E2 41 yields U+FFFD and then "A".
      if (i_ + k >= s_.size() || (byte(i_ + k) & 0xC0) != 0x80) return bad(out);
      cp = (cp << 6) | (byte(i_ + k) & 0x3F);
    }
    // Refuses overlong forms, values past the Unicode range and surrogates. C0 80 decodes to 0,
    // below the two-byte minimum 0x80, so it comes out as two U+FFFD, one for each byte.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return bad(out);
    i_ += static_cast<std::size_t>(extra) + 1;
    out = cp;
    return true;
  }

 private:
  bool bad(char32_t& out) {
    ++i_;
    out = 0xFFFD;
    return true;
  }
  std::string_view s_;
  std::size_t i_ = 0;
};

// Compares with ASCII case folded, so "TOP_LEFT" matches too. Any other string, the empty one
// included, selects the ink centre in the layout.
bool is_top_left(std::string_view anchor) {
  constexpr std::string_view want = "top_left";
  if (anchor.size() != want.size()) return false;
  for (std::size_t i = 0; i < want.size(); ++i) {
    char c = anchor[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != want[i]) return false;
  }
  return true;
}

void require_rgb(const DrawColor& c) {
  if (c.size < 3) throw std::invalid_argument("color must be rgb or rgba");
}

// A side that is set wins over the common padding even when it is 0, because the optional is
// tested and not its value.
BoxPads pads_of(const TextboxInstance& box) {
  return {.top = box.pad_top.value_or(box.padding),
          .bottom = box.pad_bottom.value_or(box.padding),
          .left = box.pad_left.value_or(box.padding),
          .right = box.pad_right.value_or(box.padding)};
}

// Works in the unrotated frame of the anchor, where the ink bounds live, and rotates just the
// bar's centre about the box position. The bars carry the same rotation themselves, so they stay
// parallel to the text.
void append_underline(const TextboxInstance& box, const InkBounds& ink, std::vector<TextRectangle>& out) {
  // A width of 0 means 2.0 here, and anything thinner than 0.5 is raised to 0.5.
  const double thickness = std::max(0.5, box.underline_width != 0 ? box.underline_width : 2.0);
  const double offset = box.underline_offset;
  const double ink_h = ink.height();
  // The gap is 8% of the ink height but at least 0.5: ink 20 high gives 1.6, ink 5 high gives 0.5
  // in place of 0.4. Ink without height gets 1.
  const double gap = ink_h > 1e-6 ? std::max(0.5, 0.08 * ink_h) : 1.0;
  const double lx = 0.5 * (ink.min_x + ink.max_x);
  // "Below" is +y when y points down and -y otherwise, and a positive offset moves the bar further
  // below in both cases. Half the thickness is added because this is the bar's centre line. With
  // max_y 10, gap 1.6, thickness 2 and offset 0, ly is 12.6.
  const double ly = box.y_down ? ink.max_y + gap + thickness / 2 + offset : ink.min_y - gap - thickness / 2 - offset;
  const double cs = std::cos(box.rotation_z), sn = std::sin(box.rotation_z);
  const std::array<double, 3> centre{box.position[0] + lx * cs - ly * sn, box.position[1] + lx * sn + ly * cs,
                                     box.position[2]};

  const bool own_shells = box.underline_layer_colors && !box.underline_layer_colors->empty();
  const std::size_t shells = own_shells ? box.underline_layer_colors->size() : 1;
  double inset = 0;
  for (std::size_t i = 0; i < shells; ++i) {
    // Gap i - 1 lies between shell i - 1 and shell i, and the inset adds up from the outermost
    // shell inward. A missing, negative or non-finite gap adds nothing, so that shell keeps the
    // size of the one before it.
    if (i > 0 && box.underline_layer_gaps && i - 1 < box.underline_layer_gaps->size()) {
      const double g = (*box.underline_layer_gaps)[i - 1];
      if (std::isfinite(g)) inset += std::max(0.0, g);
    }
    // The inset is taken from both sides, hence the factor 2: thickness 6 with gaps 1 and 1 gives
    // bars 6, 4 and 2 thick. The lower limits keep deeply inset shells from vanishing or turning
    // negative.
    const double bar_len = std::max(1.0, ink.width() - 2 * inset);
    const double bar_th = std::max(0.5, thickness - 2 * inset);
    // A corner radius over half the thickness would not fit the bar, and bars thinner than 1.5 are
    // drawn square.
    double radius = std::min(std::max(0.0, box.underline_corner_radius), bar_th / 2);
    if (bar_th < 1.5) radius = 0;
    // The text colour stands in when there are no shell colours or when a shell's entry has fewer
    // than three components. A fourth component is dropped; opacity comes from the box's
    // transparency.
    DrawColor colour = DrawColor::rgb(box.color.c[0], box.color.c[1], box.color.c[2]);
    if (own_shells) {
      const auto& entry = (*box.underline_layer_colors)[std::min(i, shells - 1)];
      if (entry.size() >= 3) colour = DrawColor::rgb(entry[0], entry[1], entry[2]);
    }
    out.push_back(TextRectangle{.color = colour,
                                .fill = true,
                                .transparency = box.transparency,
                                .center = centre,
                                .rotation_z = box.rotation_z,
                                .lengths = {bar_len, bar_th},
                                .corner_radius = radius});
  }
}

}  // namespace

namespace {

// The layout before the anchor moves it: quads relative to the pen's start, the bounds already
// relative to the anchor, and the anchor's origin, which every quad still has to be moved by.
struct Origin {
  double x = 0, y = 0;
};
// One pass moves a pen along each line, emits a quad per visible glyph and widens the ink bounds.
// A caller must subtract the returned origin from the quads but not from out.bounds, which have
// had it subtracted here.
Origin layout_unshifted(const FontAtlasData& atlas, std::string_view text, double font_size, bool y_down,
                        bool top_left, TextLayout& out) {
  out.quads.clear();
  // Scales atlas pixels so that the ascent comes out font_size tall: ascent 50 at size 25 gives
  // 0.5, and an advance of 30 moves the pen by 15. The lower limit of 1 avoids dividing by zero.
  const double scale = font_size / std::max(static_cast<double>(atlas.ascent), 1.0);
  const double lh = atlas.line_height * scale;
  out.scale = scale;
  out.line_height = lh;

  int line = 0;
  double pen = 0, widest = 0;
  // The ink bounds grow glyph by glyph in the one pass that lays the glyphs out.
  InkBounds b{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
              -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  CodePoints cps(text);
  char32_t c = 0;
  while (cps.next(c)) {
    // A line break emits no glyph; it records the finished line's pen width and returns the pen to
    // the left. A trailing break still counts as a further line in the height used for text
    // without quads.
    if (c == U'\n') {
      widest = std::max(widest, pen);
      ++line;
      pen = 0;
      continue;
    }
    // Printable ASCII sits at its own place in every atlas.
    const GlyphInfo* g = c >= 32 && c <= 126 ? &atlas.glyphs[c - 32] : atlas.glyph_or_fallback(c);
    // A character with neither a glyph nor a fallback is skipped whole: it draws nothing and the
    // pen stays where it is.
    if (!g) continue;
    // A space moves the pen but makes no quad, so leading and trailing spaces do not widen the ink
    // bounds, and centring ignores them.
    if (c == U' ') {
      pen += g->advance * scale;
      continue;
    }
    // The first line's baseline is y = 0 and later lines go down the screen, which is +y or -y
    // depending on the direction.
    const double baseline = y_down ? line * lh : -line * lh;
    GlyphQuad q;
    q.x0 = pen + g->bearing_x * scale;
    q.x1 = q.x0 + g->width * scale;
    // The glyph's top and bottom are distances from the baseline, up and down the screen, so their
    // signs swap with the y direction.
    if (y_down) {
      q.top = baseline - g->top * scale;
      q.bottom = baseline + g->bottom * scale;
    } else {
      q.top = baseline + g->top * scale;
      q.bottom = baseline - g->bottom * scale;
    }
    q.glyph = g;
    out.quads.push_back(q);
    // Both edges go into the minimum and the maximum, since top is the smaller y when y points
    // down and the larger one when it points up.
    b.min_x = std::min({b.min_x, q.x0, q.x1});
    b.max_x = std::max({b.max_x, q.x0, q.x1});
    b.min_y = std::min({b.min_y, q.top, q.bottom});
    b.max_y = std::max({b.max_y, q.top, q.bottom});
    pen += g->advance * scale;
  }
  widest = std::max(widest, pen);

  // Text without visible glyphs has no ink, and the bounds are still infinite. It gets the pen
  // width by its line count instead, starting at the anchor point whatever the anchor is: two
  // spaces that advance 10 each on one line give 20 by one line height.
  if (out.quads.empty()) {
    out.bounds = {0, 0, widest, lh * (line + 1)};
    return {};
  }
  double ox, oy;
  // The top edge on screen is the smallest y when y points down and the largest when it points up.
  // With the centre anchor, ink from 2 to 12 gives an origin of 7 and final bounds from -5 to 5.
  if (top_left) {
    ox = b.min_x;
    oy = y_down ? b.min_y : b.max_y;
  } else {
    ox = 0.5 * (b.min_x + b.max_x);
    oy = 0.5 * (b.min_y + b.max_y);
  }
  out.bounds = {b.min_x - ox, b.min_y - oy, b.max_x - ox, b.max_y - oy};
  return {ox, oy};
}

}  // namespace

void layout_text(const FontAtlasData& atlas, std::string_view text, double font_size, bool y_down,
                 std::string_view anchor, TextLayout& out) {
  const Origin o = layout_unshifted(atlas, text, font_size, y_down, is_top_left(anchor), out);
  for (GlyphQuad& q : out.quads) {
    q.x0 -= o.x;
    q.x1 -= o.x;
    q.top -= o.y;
    q.bottom -= o.y;
  }
}

// The pads are both input and output: where the minimum size exceeds the padded ink, the caller's
// pads are enlarged in place. Neither side of the box goes below 1.
BorderBox box_around_ink(const InkBounds& ink, BoxPads& pads, double box_width, double box_height, bool y_down) {
  double width = std::max(1.0, ink.width() + pads.left + pads.right);
  double height = std::max(1.0, ink.height() + pads.top + pads.bottom);
  // The missing width is split evenly, so it leaves the centre offset unchanged: ink 10 with pads
  // 2 and 2 is 14 wide, and a minimum of 20 makes both pads 5. The height below works alike.
  if (box_width > width) {
    const double extra = box_width - width;
    pads.left += extra / 2;
    pads.right += extra / 2;
    width = box_width;
  }
  if (box_height > height) {
    const double extra = box_height - height;
    pads.top += extra / 2;
    pads.bottom += extra / 2;
    height = box_height;
  }
  // Uneven pads shift the centre toward the larger one: left 2 and right 6 give +2. The vertical
  // sign follows the y direction.
  return {.center_x = 0.5 * (pads.right - pads.left),
          .center_y = y_down ? 0.5 * (pads.bottom - pads.top) : 0.5 * (pads.top - pads.bottom),
          .width = width,
          .height = height};
}

namespace {

// Whether every option outside the queue head is at its record default, so the head alone gives
// back the record.
bool plain_record(const TextboxInstance& b) {
  // These values must equal the defaults in TextboxInstance, and a new option outside the queue
  // head must be tested here, or record() would lose it. The anchor test is case-sensitive on
  // purpose of fidelity: "TOP_LEFT" takes the whole-record path and so keeps its spelling.
  return !b.underlined && b.underline_width == 2.0 && b.underline_offset == 0 && b.underline_corner_radius == 0 &&
         !b.underline_layer_colors && !b.underline_layer_gaps && !b.background_color && !b.border && !b.border_color &&
         b.border_width == 1.0 && b.corner_radius == 0 && b.padding == 0.02 && !b.pad_top && !b.pad_bottom &&
         !b.pad_left && !b.pad_right && b.box_width == 0 && b.box_height == 0 && b.glyph_inset_px == 0 &&
         (b.anchor == "top_left" || b.anchor == "center");
}

}  // namespace

TextQueue& TextQueue::operator=(std::initializer_list<TextboxInstance> boxes) {
  clear();
  for (const TextboxInstance& b : boxes) push(b);
  return *this;
}

void TextQueue::clear() {
  heads_.clear();
  arena_.clear();
  full_.clear();
  // Font names are few and kept from frame to frame; a caller that cycles through many is not
  // allowed to grow the table without end.
  if (fonts_.size() > 256) {
    fonts_.clear();
    last_font_ = 0;
  }
}

// Tries the font used last before searching the table, which makes runs of one font cheap. Names
// are compared as spelled, so "Arial" and "arial" get different indexes.
std::uint16_t TextQueue::font_index(std::string_view font_type) {
  if (last_font_ < fonts_.size() && fonts_[last_font_] == font_type) return last_font_;
  for (std::size_t i = 0; i < fonts_.size(); ++i) {
    if (fonts_[i] == font_type) return last_font_ = static_cast<std::uint16_t>(i);
  }
  if (fonts_.size() >= 0xFFFF) throw std::length_error("Too many font names in one frame");
  fonts_.emplace_back(font_type);
  return last_font_ = static_cast<std::uint16_t>(fonts_.size() - 1);
}

void TextQueue::put_text(QueuedText& head, std::string_view text) {
  // Offsets and sizes are 32-bit. This check keeps the arena within that range, so the subtraction
  // cannot wrap, while adding the two sizes first would need a wider type on some platforms.
  if (text.size() > 0xFFFFFFFFu - arena_.size()) throw std::length_error("Too much text in one frame");
  head.text_offset = static_cast<std::uint32_t>(arena_.size());
  head.text_size = static_cast<std::uint32_t>(text.size());
  arena_.append(text);
}

// The caller fills the placement, colour, size and flags. The head is stored last, so if the font
// table or the arena is full and throws, no draw is added.
void TextQueue::push_plain(std::string_view text, std::string_view font_type, QueuedText head) {
  head.font = font_index(font_type);
  head.full = QueuedText::NO_FULL;
  put_text(head, text);
  heads_.push_back(head);
}

void TextQueue::push(const TextboxInstance& b) {
  QueuedText head;
  head.position = b.position;
  head.color = b.color.c;
  // Clamped to fit a byte. A size under 3 is kept as it is and refused only when the vertices are
  // built.
  head.color_size = static_cast<std::uint8_t>(std::min<std::size_t>(b.color.size, 255));
  head.font_size = b.font_size;
  head.rotation_z = b.rotation_z;
  head.transparency = b.transparency;
  head.flags = static_cast<std::uint8_t>((b.bold ? QueuedText::BOLD : 0) | (b.y_down ? QueuedText::Y_DOWN : 0) |
                                         (is_top_left(b.anchor) ? QueuedText::TOP_LEFT : 0));
  if (plain_record(b)) {
    push_plain(b.text, b.font_type, head);
    return;
  }
  head.font = font_index(b.font_type);
  put_text(head, b.text);
  // The index is the size before the push. Whole records are added in head order, which pop_back()
  // relies on.
  head.full = static_cast<std::uint32_t>(full_.size());
  full_.push_back(b);
  full_.back().text.clear();  // the arena holds it
  heads_.push_back(head);
}

void TextQueue::append(std::span<const TextboxInstance> boxes) {
  for (const TextboxInstance& b : boxes) push(b);
}

void TextQueue::pop_back() {
  if (heads_.empty()) return;
  // The last whole record belongs to the last draw that has one, so it is removed only if this
  // draw refers to one. An empty queue is left alone.
  if (heads_.back().full != QueuedText::NO_FULL) full_.pop_back();
  heads_.pop_back();
}

// Starts from the whole record, or from defaults plus the anchor flag, and then writes the head's
// fields over it. The text must come from the arena because push() empties it in the stored
// record. The index is not checked here; at() does that.
TextboxInstance TextQueue::record(std::size_t i) const {
  const QueuedText& h = heads_[i];
  TextboxInstance b;
  if (const TextboxInstance* f = full(h)) {
    b = *f;
  } else {
    b.anchor = (h.flags & QueuedText::TOP_LEFT) ? "top_left" : "center";
  }
  b.text = text(h);
  b.font_type = font(h);
  b.font_size = h.font_size;
  b.position = h.position;
  b.rotation_z = h.rotation_z;
  b.color = DrawColor{h.color, h.color_size};
  b.bold = (h.flags & QueuedText::BOLD) != 0;
  b.y_down = (h.flags & QueuedText::Y_DOWN) != 0;
  b.transparency = h.transparency;
  return b;
}

TextboxInstance TextQueue::at(std::size_t i) const {
  if (i >= size()) throw std::out_of_range("TextQueue::at");
  return record(i);
}

BorderBox measure_textbox_border_box(std::string_view text, const MeasureOptions& o) {
  // One process-wide measuring batch: it never gets vertex memory, only atlases.
  static TextBatch measure_batch;
  static TextLayout layout;
  // The batch and the layout are static and changed by each call, so calls from several threads
  // need outside locking. An empty font name or anchor falls back to the default.
  AtlasPtr atlas = measure_batch.ensure_atlas(o.font_type.empty() ? "arial" : o.font_type, o.bold, 0);
  layout_text(*atlas, text, o.font_size, o.y_down, o.anchor.empty() ? "center" : o.anchor, layout);
  BoxPads pads{.top = o.pad_top, .bottom = o.pad_bottom, .left = o.pad_left, .right = o.pad_right};
  BorderBox box = box_around_ink(layout.bounds, pads, o.box_width, o.box_height, o.y_down);
  box.center_x += o.position[0];
  box.center_y += o.position[1];
  return box;
}

// Drops only the batch's own records and the count. Atlases, remembered layouts and the attached
// memory stay for the next frame.
void TextBatch::clear() {
  boxes.clear();
  vertex_count = 0;
}

void TextBatch::add(TextboxInstance box) { boxes.push_back(std::move(box)); }

AtlasPtr TextBatch::ensure_atlas(std::string_view font_type, bool bold, double inset_atlas_px) {
  int inset = 0;
  // A negative or non-finite inset counts as 0 and a fraction is cut off, so 2.7 asks for 2. The
  // upper limit keeps the conversion to int in range.
  if (std::isfinite(inset_atlas_px) && inset_atlas_px > 0) {
    inset = static_cast<int>(std::min(inset_atlas_px, 1e6));
  }
  for (const MemoEntry& e : memo_) {
    if (e.bold == bold && e.inset == inset && e.font_type == font_type) return e.atlas;
  }
  AtlasPtr atlas = build_font_atlas_inset(font_type, bold, DEFAULT_PIXEL_SIZE, inset, DEFAULT_ATLAS_PADDING);
  // Entries stay for the batch's lifetime. The layout memo identifies an atlas by its address, so
  // releasing one here would also require emptying that memo, lest a new atlas at the same address
  // match old layouts.
  memo_.push_back(MemoEntry{std::string(font_type), bold, inset, atlas});
  return atlas;
}

// Converts output units to atlas pixels through the scale the layout uses, taken from the atlas
// without inset. With ascent 64 and font size 32 the scale is 0.5, so an inset of 1.5 becomes 3
// pixels.
int TextBatch::atlas_inset_for(const TextboxInstance& box) {
  const double scene_inset = std::isfinite(box.glyph_inset_px) ? std::max(0.0, box.glyph_inset_px) : 0.0;
  if (scene_inset == 0) return 0;
  AtlasPtr base = ensure_atlas(box.font_type, box.bold, 0);
  const double scale = box.font_size / std::max(static_cast<double>(base->ascent), 1.0);
  const double px = std::min(scene_inset / std::max(scale, 1e-6), 1e6);
  return static_cast<int>(std::max(0.0, round_half_even(px)));
}

const std::vector<TextGroup>& TextBatch::group_by_atlas(std::span<const TextboxInstance> queued,
                                                        std::span<const TextboxInstance> extra) {
  for (TextGroup& g : groups_) g.boxes.clear();
  std::size_t used = 0;
  // Runs of records in one font are the rule; a record asking what the one before asked joins its
  // group without another atlas lookup.
  const TextboxInstance* last = nullptr;
  int last_inset = 0;
  TextGroup* last_group = nullptr;
  const auto place = [&](const TextboxInstance& box) {
    const int inset = atlas_inset_for(box);
    // The last_ values mean something only once a record has been placed, so last is tested first.
    if (last && inset == last_inset && box.bold == last->bold && box.font_type == last->font_type) {
      last_group->boxes.push_back(&box);
      last = &box;
      return;
    }
    AtlasPtr atlas = ensure_atlas(box.font_type, box.bold, inset);
    TextGroup* group = nullptr;
    for (std::size_t i = 0; i < used; ++i) {
      // Groups are matched by atlas and not by font name, so different spellings that yield the
      // same atlas share one group.
      if (groups_[i].atlas == atlas && groups_[i].key.bold == box.bold && groups_[i].key.inset == inset) {
        group = &groups_[i];
        break;
      }
    }
    if (!group) {
      // Growing the vector can move the groups and leave last_group dangling; it is set again
      // below before its next use.
      if (used == groups_.size()) groups_.emplace_back();
      group = &groups_[used++];
      group->key = AtlasKey{normalize_font_id(box.font_type), box.bold, inset};
      group->atlas = atlas;
    }
    group->boxes.push_back(&box);
    last = &box;
    last_inset = inset;
    last_group = group;
  };
  for (const TextboxInstance& box : queued) place(box);
  for (const TextboxInstance& box : extra) place(box);
  // Removes groups left from a longer earlier call. The returned reference shows this result only
  // until the next grouping call.
  groups_.resize(used);
  return groups_;
}

const std::vector<TextGroup>& TextBatch::group_by_atlas(const TextQueue& queued, const TextQueue& extra) {
  return group_queued(queued, 0, queued.size(), &extra);
}

const std::vector<TextGroup>& TextBatch::group_by_atlas(const TextQueue& queued, std::size_t begin, std::size_t end) {
  // An end past the queue is cut to its size, and a begin at or past the end yields no groups.
  return group_queued(queued, begin, std::min(end, queued.size()), nullptr);
}

const std::vector<TextGroup>& TextBatch::group_queued(const TextQueue& queued, std::size_t begin, std::size_t end,
                                                      const TextQueue* extra) {
  for (TextGroup& g : groups_) {
    g.boxes.clear();
    g.draws.clear();
  }
  std::size_t used = 0;
  // Runs of draws in one font are the rule: a draw that asks what the one before asked joins its
  // group on the font's index alone. A plain draw has no glyph inset, so it needs no atlas to
  // find one.
  const TextQueue* last_queue = nullptr;
  std::uint16_t last_font = 0;
  int last_inset = 0;
  bool last_bold = false;
  TextGroup* last_group = nullptr;
  const auto place = [&](const TextQueue& queue, std::uint32_t index) {
    const QueuedText& h = queue.heads()[index];
    const TextboxInstance* full = queue.full(h);
    const int inset = full ? atlas_inset_for(*full) : 0;
    const bool bold = (h.flags & QueuedText::BOLD) != 0;
    // Font indexes belong to one queue, so the queue has to match as well. last_queue starts as
    // null, which sends the first draw down the full path and sets last_group before it is used
    // here.
    if (last_queue == &queue && h.font == last_font && inset == last_inset && bold == last_bold) {
      // The draw before is the last of this group's last run.
      ++last_group->draws.back().count;
      return;
    }
    const std::string_view font_type = queue.font(h);
    AtlasPtr atlas = ensure_atlas(font_type, bold, inset);
    TextGroup* group = nullptr;
    for (std::size_t i = 0; i < used; ++i) {
      if (groups_[i].atlas == atlas && groups_[i].key.bold == bold && groups_[i].key.inset == inset) {
        group = &groups_[i];
        break;
      }
    }
    if (!group) {
      if (used == groups_.size()) groups_.emplace_back();
      group = &groups_[used++];
      group->key = AtlasKey{normalize_font_id(font_type), bold, inset};
      group->atlas = atlas;
    }
    // Reached when neighbouring draws share an atlas under different font indexes, such as two
    // spellings of a name. A run at index 3 with count 2 covers 3 and 4, so draw 5 extends it
    // while draw 7 starts a new run.
    if (!group->draws.empty() && group->draws.back().queue == &queue &&
        group->draws.back().index + group->draws.back().count == index) {
      ++group->draws.back().count;
    } else {
      group->draws.push_back({&queue, index});
    }
    last_queue = &queue;
    last_font = h.font;
    last_inset = inset;
    last_bold = bold;
    last_group = group;
  };
  for (std::size_t i = begin; i < end; ++i) place(queued, static_cast<std::uint32_t>(i));
  if (extra) {
    for (std::uint32_t i = 0; i < extra->size(); ++i) place(*extra, i);
  }
  groups_.resize(used);
  return groups_;
}

// Copies the records into a scratch queue so that both forms share one build path. Rectangles go
// straight to the output, while vertices pass through a scratch array and are appended; the inner
// call sets vertex_count.
void TextBatch::build_for_atlas(const AtlasKey& key, std::span<const TextboxInstance* const> records, TextBuild& out) {
  scratch_.clear();
  scratch_refs_.clear();
  for (const TextboxInstance* rec : records) {
    scratch_refs_.push_back({&scratch_, static_cast<std::uint32_t>(scratch_.size())});
    scratch_.push(*rec);
  }
  scratch_vertices_.clear();
  build_for_atlas(key, scratch_refs_, scratch_vertices_, out.rectangles);
  const auto built = scratch_vertices_.view();
  out.vertices.insert(out.vertices.end(), built.begin(), built.end());
}

namespace {

// The background, border and underline of a draw that asks for them.
void append_box_rectangles(const TextboxInstance& box, const QueuedText& h, const InkBounds& ink,
                           std::vector<TextRectangle>& out) {
  // pads is a local copy, so the growth for a minimum size does not reach the record.
  BoxPads pads = pads_of(box);
  const BorderBox bb = box_around_ink(ink, pads, std::max(0.0, box.box_width), std::max(0.0, box.box_height), box.y_down);
  const std::array<double, 3> centre{h.position[0] + bb.center_x, h.position[1] + bb.center_y, h.position[2]};
  if (box.background_color) {
    require_rgb(*box.background_color);
    out.push_back(TextRectangle{.color = *box.background_color,
                                .fill = true,
                                .transparency = box.transparency,
                                .center = centre,
                                .rotation_z = box.rotation_z,
                                .lengths = {bb.width, bb.height},
                                .corner_radius = box.corner_radius});
  }
  if (box.border) {
    // Without a border colour of its own the border takes the text colour. It is added after the
    // background, and the underline after both.
    const DrawColor c = box.border_color.value_or(box.color);
    require_rgb(c);
    out.push_back(TextRectangle{.color = c,
                                .fill = false,
                                .width = std::max(0.5, box.border_width != 0 ? box.border_width : 1.0),
                                .transparency = box.transparency,
                                .center = centre,
                                .rotation_z = box.rotation_z,
                                .lengths = {bb.width, bb.height},
                                .border_color = c,
                                .corner_radius = box.corner_radius});
  }
  // Spaces alone still have a width from the layout, so they are underlined; empty text is not.
  if (box.underlined && ink.width() > 0) append_underline(box, ink, out);
}

}  // namespace

namespace {

constexpr std::size_t MEMO_FIRST_SLOTS = 256;
// The slot counts must be powers of two because probing wraps with a mask. Doubling from 256
// reaches 8192 exactly.
constexpr std::size_t MEMO_MAX_SLOTS = 8192;
constexpr std::size_t MEMO_MAX_QUADS = 1 << 16;
constexpr std::size_t MEMO_MAX_TEXT = 1 << 20;

// Equal bytes, short texts (the rule for labels) compared without a library call.
bool same_bytes(const char* a, const char* b, std::size_t n) {
  if (n <= 8) {
    // Both words start as zero, so the bytes past n are equal and the comparison depends on the
    // first n alone.
    std::uint64_t x = 0, y = 0;
    std::memcpy(&x, a, n);
    std::memcpy(&y, b, n);
    return x == y;
  }
  return std::memcmp(a, b, n) == 0;
}

// The laid-out quads moved by the anchor's origin, appended to `out`.
void place_quads(const TextLayout& layout, double ox, double oy, std::vector<detail::LayoutMemo::PlacedQuad>& out) {
  for (const GlyphQuad& q : layout.quads) {
    const GlyphInfo& g = *q.glyph;
    out.push_back({.x0 = q.x0 - ox, .x1 = q.x1 - ox, .top = q.top - oy, .bottom = q.bottom - oy,
                   .u0 = g.u0, .v0 = g.v0, .u1 = g.u1, .v1 = g.v1});
  }
}

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  // The product wraps, which is defined for unsigned values. The shift then folds the high half
  // into the low bits, the ones that choose a slot.
  h = (h ^ v) * 0x9E3779B97F4A7C15ULL;
  return h ^ (h >> 32);
}

std::uint64_t layout_hash(const FontAtlasData* atlas, std::string_view text, std::uint64_t size_bits,
                          std::uint8_t flags) {
  std::uint64_t h = mix(0x84222325CBF29CE4ULL, reinterpret_cast<std::uintptr_t>(atlas));
  // The length goes in because the last partial word is padded with zeros: "a" and "a" followed by
  // a zero byte would otherwise feed in the same words. A collision costs only extra probing,
  // since a lookup compares the full key.
  h = mix(h, size_bits ^ (static_cast<std::uint64_t>(flags) << 56) ^ text.size());
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    h = mix(h, word);
  }
  if (i < text.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, text.size() - i);
    h = mix(h, word);
  }
  return h | 1;  // never the empty slot's 0
}

}  // namespace

// The returned entry is valid only until the next call, which may rehash, empty the memo or
// overwrite the unkept entry. The caller must finish with it and its quads first.
const detail::LayoutMemo::Entry& TextBatch::memo_layout(const FontAtlasData& atlas, std::string_view text,
                                                        double font_size, std::uint8_t flags) {
  using Entry = detail::LayoutMemo::Entry;
  detail::LayoutMemo& m = layouts_;
  if (text.size() > MEMO_MAX_QUADS / 4) {
    // Too long to keep: laid out into the batch's own layout every time.
    const Origin o = layout_unshifted(atlas, text, font_size, (flags & QueuedText::Y_DOWN) != 0,
                                      (flags & QueuedText::TOP_LEFT) != 0, layout_);
    m.unkept = Entry{.quad_count = static_cast<std::uint32_t>(layout_.quads.size()), .bounds = layout_.bounds};
    m.unkept_quads.clear();
    place_quads(layout_, o.x, o.y, m.unkept_quads);
    return m.unkept;
  }
  // The size is compared by its bits, so a remembered layout is reused only for exactly the same
  // value.
  const std::uint64_t size_bits = std::bit_cast<std::uint64_t>(font_size);
  const std::uint64_t hash = layout_hash(&atlas, text, size_bits, flags);
  if (m.slots.empty()) m.slots.resize(MEMO_FIRST_SLOTS);
  const auto probe = [&]() -> Entry& {
    const std::size_t mask = m.slots.size() - 1;
    // Linear probing ends at a match or at an empty slot. The loop has no other exit, so it
    // depends on the table being at most half full.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Entry& e = m.slots[i];
      if (e.hash == 0) return e;
      if (e.hash == hash && e.atlas == &atlas && e.font_size_bits == size_bits && e.flags == flags &&
          e.text_size == text.size() && same_bytes(m.texts.data() + e.text_offset, text.data(), text.size())) {
        return e;
      }
    }
  };
  Entry* e = &probe();
  if (e->hash != 0) return *e;

  // A new layout. Past the memo's bounds it starts over; under half full it stays quick to probe.
  const bool over = m.quads.size() + text.size() > MEMO_MAX_QUADS || m.texts.size() + text.size() > MEMO_MAX_TEXT;
  // With 256 slots the 128th entry still fits, and the 129th doubles the table to 512. At 8192
  // slots, or when the texts or quads are full, everything is emptied instead.
  if (over || 2 * (m.used + 1) > m.slots.size()) {
    const std::size_t slots = !over && m.slots.size() < MEMO_MAX_SLOTS ? 2 * m.slots.size() : m.slots.size();
    const bool rehash = !over && slots > m.slots.size();
    if (rehash) {
      // After the swap the memo has the larger empty table. Entries are placed again by their
      // stored hash, and their offsets stay right because texts and quads are not touched.
      std::vector<Entry> old(slots);
      old.swap(m.slots);
      for (const Entry& k : old) {
        if (k.hash == 0) continue;
        for (std::size_t i = k.hash & (slots - 1);; i = (i + 1) & (slots - 1)) {
          if (m.slots[i].hash == 0) {
            m.slots[i] = k;
            break;
          }
        }
      }
    } else {
      // Slots, texts and quads have to be emptied together, because entries hold offsets into both
      // arrays.
      std::fill(m.slots.begin(), m.slots.end(), Entry{});
      m.used = 0;
      m.texts.clear();
      m.quads.clear();
    }
    // The slot found earlier belonged to the old table or its old contents, so it has to be looked
    // up again.
    e = &probe();
  }
  const Origin o = layout_unshifted(atlas, text, font_size, (flags & QueuedText::Y_DOWN) != 0,
                                    (flags & QueuedText::TOP_LEFT) != 0, layout_);
  *e = Entry{.hash = hash,
             .atlas = &atlas,
             .font_size_bits = size_bits,
             .text_offset = static_cast<std::uint32_t>(m.texts.size()),
             .text_size = static_cast<std::uint32_t>(text.size()),
             .first_quad = static_cast<std::uint32_t>(m.quads.size()),
             .quad_count = static_cast<std::uint32_t>(layout_.quads.size()),
             .flags = flags,
             .bounds = layout_.bounds};
  // Appended only after the entry has taken the current sizes as its offsets; the other order
  // would point it past its own data.
  m.texts.append(text);
  place_quads(layout_, o.x, o.y, m.quads);
  ++m.used;
  return *e;
}

void TextBatch::build_for_atlas(const AtlasKey& key, std::span<const TextRef> draws, TextVertexArray& vertices,
                                std::vector<TextRectangle>& rectangles) {
  AtlasPtr atlas = ensure_atlas(key.font_id, key.bold, key.inset);
  const std::size_t first_vertex = vertices.size();
  std::size_t glyphs = 0;
  for (const TextRef& run : draws) {
    for (std::uint32_t k = 0; k < run.count; ++k) {
      const TextRef ref{run.queue, run.index + k};
      const QueuedText& h = ref.queue->heads()[ref.index];
      if (h.color_size < 3) throw std::invalid_argument("color must be rgb or rgba");
      // A fourth colour component multiplies the transparency, so 0.5 and 0.5 give an alpha of
      // 0.25. With three components the transparency alone is the alpha.
      const double alpha = h.color_size >= 4 ? h.color[3] * h.transparency : h.transparency;
      const HalfColor rgba = half_color(static_cast<float>(h.color[0]), static_cast<float>(h.color[1]),
                                        static_cast<float>(h.color[2]), static_cast<float>(alpha));
      // Boldness is left out of the key's flags because the bold atlas is a different one already.
      const auto& laid = memo_layout(*atlas, ref.queue->text(h), h.font_size,
                                     h.flags & (QueuedText::Y_DOWN | QueuedText::TOP_LEFT));
      const detail::LayoutMemo::PlacedQuad* quads =
          laid.hash != 0 ? layouts_.quads.data() + laid.first_quad : layouts_.unkept_quads.data();
      if (const TextboxInstance* full = ref.queue->full(h)) append_box_rectangles(*full, h, laid.bounds, rectangles);

      // Counts the glyphs of all draws in this call and is tested before vertices are claimed. A
      // throw leaves the output of earlier draws in place and vertex_count unchanged.
      glyphs += laid.quad_count;
      if (glyphs > MAX_GLYPHS) throw std::runtime_error("Too many glyphs in one frame");
      const bool rotate = std::abs(h.rotation_z) >= 1e-12;
      // An unrotated box, the common one, needs no sine or cosine.
      const double cs = rotate ? std::cos(h.rotation_z) : 1.0, sn = rotate ? std::sin(h.rotation_z) : 0.0;
      const double px = h.position[0], py = h.position[1];
      const float pz = static_cast<float>(h.position[2]);
      auto place = [&](double x, double y, float u, float v) {
        double wx = x, wy = y;
        if (rotate) {
          wx = x * cs - y * sn;
          wy = x * sn + y * cs;
        }
        // The corner turns about the anchor point first and is moved to the position after that.
        // Narrowing to float comes last, so the sums keep double precision.
        return TextVertex{static_cast<float>(wx + px), static_cast<float>(wy + py), pz, u, v, rgba};
      };
      // The box's quads are written in place, all four corners of a glyph at once.
      TextVertex* v = vertices.claim(VERTICES_PER_GLYPH * laid.quad_count);
      for (const auto& q : std::span(quads, laid.quad_count)) {
        // The corners run bottom left, bottom right, top right, top left, and the bottom edge
        // takes v1. The index pattern for quads has to agree with this order.
        v[0] = place(q.x0, q.bottom, q.u0, q.v1);
        v[1] = place(q.x1, q.bottom, q.u1, q.v1);
        v[2] = place(q.x1, q.top, q.u1, q.v0);
        v[3] = place(q.x0, q.top, q.u0, q.v0);
        v += VERTICES_PER_GLYPH;
      }
    }
  }
  vertex_count = vertices.size() - first_vertex;
}

TextBuild TextBatch::build_for_atlas(const AtlasKey& key, std::span<const TextboxInstance* const> records) {
  TextBuild out;
  build_for_atlas(key, records, out);
  return out;
}

void TextBatch::attach_vertex_memory(void* mapped, std::size_t capacity_bytes) {
  // The memory stays the caller's and is neither freed nor copied here. Detaching also sets the
  // capacity to 0.
  mapped_ = mapped;
  capacity_ = mapped ? capacity_bytes : 0;
}

void TextBatch::upload_vertices(std::span<const TextVertex> vertices) {
  if (!mapped_) throw std::runtime_error("TextBatch.create_buffer() was not called");
  vertex_count = vertices.size();
  // An empty frame still sets the count to 0 but copies nothing. Other uploads overwrite the
  // memory from its start, so one call has to carry all the vertices of a frame.
  if (vertices.empty()) return;
  if (vertices.size_bytes() > capacity_) throw std::runtime_error("Text vertex data exceeds buffer capacity");
  std::memcpy(mapped_, vertices.data(), vertices.size_bytes());
}

}  // namespace morlo::engine
