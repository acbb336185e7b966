// designer/sprites/edit_caret.cpp — the edit buffer, its caret and the caret quad.
#include "designer/sprites/edit_caret.h"

#include <algorithm>
#include <array>

#include "common/utf8.h"
#include "designer/sprites/dirty.h"
#include "designer/sprites/text_draw.h"

namespace morlo::sprites {

namespace {

// Edits a single line of UTF-8 text kept in the session together with its caret. begin_edit fills
// both, and the insert, delete and move functions then change them, turning caret indices into
// byte offsets just before they touch the string. Clicks become indices by walking glyph advances,
// and drawing measures the text before the caret to get an x again. The editing functions change
// session state and mark nothing, so a redraw needs mark_edit_dirty, which picks the region from
// the target's prefix.
long long length_of(const std::string& text) { return static_cast<long long>(utf8_length(text)); }

// Clamping on reading means a caret left past the end of a shortened buffer still gives a valid
// position.
long long clamp_caret(const Session& s) { return std::clamp<long long>(s.edit_caret, 0, length_of(s.edit_buffer)); }

std::size_t byte_at(const std::string& text, long long index) {
  return utf8_byte_offset(text, static_cast<std::size_t>(std::max<long long>(0, index)));
}

double caret_x(const GlyphBank& glyphs, std::string_view text, double origin_x, long long caret_i) {
  const long long n = static_cast<long long>(utf8_length(text));
  const long long i = std::clamp<long long>(caret_i, 0, n);
  return origin_x + string_width(glyphs, utf8_substr(text, 0, static_cast<std::size_t>(i)));
}

}  // namespace

void begin_edit(Session& session, std::string_view target, std::string_view text, std::optional<long long> caret) {
  session.editing_text = true;
  session.edit_target.assign(target);
  session.edit_buffer.assign(text);
  const long long n = length_of(session.edit_buffer);
  session.edit_caret = caret ? std::clamp<long long>(*caret, 0, n) : n;
  session.caret_visible = true;
  session.caret_blink_t = 0.0;
}

long long caret_index_at_x(const GlyphBank& glyphs, std::string_view text, double origin_x, double click_x) {
  double pen = origin_x;
  long long i = 0;
  for (const char32_t c : utf8_decode(text)) {
    const GlyphBank::Glyph* g = glyphs.glyph(c);
    // A character outside the glyph set counts as half the pixel size, 6.5 at size 13, so the walk
    // still moves forward.
    const double adv = g ? g->advance : glyphs.pixel_size / 2.0;
    // With the pen at 100 and an advance of 8, a click at 103 stops before this character, while
    // one at 104 goes on to the next.
    if (click_x < pen + adv / 2) return i;
    pen += adv;
    ++i;
  }
  return i;
}

long long caret_index_in_box(const GlyphBank& glyphs, std::string_view text, double x0, double x1, double click_x) {
  // For a box from 100 to 200 and text 40 wide, the text starts at 150 - 20 = 130.
  const double origin = (x0 + x1) / 2 - string_width(glyphs, text) / 2;
  return caret_index_at_x(glyphs, text, origin, click_x);
}

void insert_char(Session& session, std::string_view ch) {
  const long long caret = clamp_caret(session);
  session.edit_buffer.insert(byte_at(session.edit_buffer, caret), ch);
  // The caret moves by the code points inserted, not the bytes, so it also ends up after a longer
  // string passed in one call.
  session.edit_caret = caret + static_cast<long long>(utf8_length(ch));
  session.caret_visible = true;
}

bool delete_backward(Session& session) {
  const long long caret = clamp_caret(session);
  if (caret <= 0 || session.edit_buffer.empty()) return false;
  const std::size_t from = byte_at(session.edit_buffer, caret - 1);
  // The length is the distance between two byte offsets, so a multi-byte character goes whole: in
  // "aé" with the caret at 2, bytes 1 to 3 are erased.
  session.edit_buffer.erase(from, byte_at(session.edit_buffer, caret) - from);
  session.edit_caret = caret - 1;
  session.caret_visible = true;
  return true;
}

bool delete_forward(Session& session) {
  const long long caret = clamp_caret(session);
  if (caret >= length_of(session.edit_buffer)) return false;
  const std::size_t from = byte_at(session.edit_buffer, caret);
  session.edit_buffer.erase(from, byte_at(session.edit_buffer, caret + 1) - from);
  // The index stays put because the following text moves up to it; writing it back stores the
  // clamped value.
  session.edit_caret = caret;
  session.caret_visible = true;
  return true;
}

bool move_caret(Session& session, long long delta) {
  const long long n = length_of(session.edit_buffer);
  const long long from = std::clamp<long long>(session.edit_caret, 0, n);
  const long long to = std::clamp<long long>(from + delta, 0, n);
  // The comparison uses the stored caret, so a stale 9 in a five-character buffer is corrected to
  // 5 and reported as a change.
  if (to == session.edit_caret) return false;
  session.edit_caret = to;
  session.caret_visible = true;
  return true;
}

bool move_caret_home_end(Session& session, bool home) {
  const long long to = home ? 0 : length_of(session.edit_buffer);
  if (session.edit_caret == to) return false;
  session.edit_caret = to;
  session.caret_visible = true;
  return true;
}

void draw_caret_at(SpriteLists& sprites, TextureBank& bank, const GlyphBank& glyphs, std::string_view text,
                   double origin_x, double origin_y, long long caret_i, std::string_view tag, bool visible) {
  if (!visible) return;
  static const std::string key(CARET_TEXTURE_KEY);
  bank.ensure_solid(key, {255, 255, 255, 255}, 2, 8);
  const double x = caret_x(glyphs, text, origin_x, caret_i);
  // A line height of 20 gives a caret 17 high; at 14 the product is 11.9, so the minimum of 12
  // applies.
  const double height = std::max(12.0, 0.85 * glyphs.line_height);
  const int layer = tag.starts_with("ui:modal:") ? LAYER_MODAL_TEXT : LAYER_UI;
  sprites.append(key, x, origin_y, x + 2, origin_y + height, layer, tag);
}

void draw_caret_in_box(SpriteLists& sprites, TextureBank& bank, const GlyphBank& glyphs, std::string_view text,
                       double x0, double y0, double x1, double y1, long long caret_i, std::string_view tag,
                       bool visible) {
  // Empty text has no width, which puts the caret in the middle of the box.
  const double ox = (x0 + x1) / 2 - (text.empty() ? 0.0 : string_width(glyphs, text)) / 2;
  const double oy = (y0 + y1) / 2 - glyphs.line_height / 2.0;
  draw_caret_at(sprites, bank, glyphs, text, ox, oy, caret_i, tag, visible);
}

void mark_edit_dirty(Session& session, const model::EditorModel* /*model*/) {
  const std::string_view t = session.edit_target;
  if (t.starts_with("param:")) {
    // Six is the length of "param:", so "param:size" marks "create_param:size".
    mark(session, param(t.substr(6)));
  } else if (t.starts_with(scene::EDIT_TARGET_SCENE_TEXT)) {
    mark(session, obj(t.substr(scene::EDIT_TARGET_SCENE_TEXT.size())), SELECTED);
  } else if (t.starts_with(scene::EDIT_TARGET_SEL_TEXT)) {
    // The scene draws that textbox with the buffer, so its object is redrawn too.
    mark(session, SELECTED, obj(t.substr(scene::EDIT_TARGET_SEL_TEXT.size())));
  } else if (t.starts_with("sel:")) {
    mark(session, SELECTED);
  } else if (t.starts_with("settings_field:") || t.starts_with("settings_bg_texture")) {
    // The Settings dialog shows these fields, so the modal layer redraws them.
    mark(session, MODAL);
  } else {
    static constexpr std::array<std::string_view, 6> list_prefixes{"game:", "state:", "cond:", "var:", "obj:", "hb:"};
    for (std::string_view p : list_prefixes) {
      if (t.starts_with(p)) return mark(session, STATES);
    }
    // A target matching none of the prefixes falls through to the whole Create region.
    mark(session, t.starts_with("modal:") ? MODAL : CREATE);
  }
}

}  // namespace morlo::sprites
