// designer/sprites/modal_texture_browser.cpp — the texture browser: the project's texture files as
// a scrolling list of file names headed by "(none)", for the scene background or the Create panel's
// texture tool.
#include <algorithm>
#include <cmath>
#include <string>

#include "common/utf8.h"
#include "designer/model/text_rules.h"
#include "designer/sprites/modal_dialogs.h"
#include "designer/sprites/modals.h"

namespace morlo::sprites::detail {

namespace {

// The list area is the height less 52 above and 56 below: 520 - 108 = 412. At a pitch of 26 that
// holds 15 whole rows, each 24 high with a gap of 2.
constexpr double TEX_W = 640, TEX_H = 520;
constexpr double TEX_ROW_H = 24, TEX_PITCH = 26;
// The kept part plus the three dots must equal the maximum: 45 + 3 = 48.
constexpr std::size_t TEX_NAME_MAX = 48, TEX_NAME_KEEP = 45;

}  // namespace

// Accepts both slash styles and measures in UTF-8 characters, not bytes, so a cut cannot split a
// multi-byte character. A name of 48 characters stays whole; one of 60 becomes its first 45 plus
// "...".
std::string texture_browser_label(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (utf8_length(name) <= TEX_NAME_MAX) return std::string(name);
  return utf8_substr(name, 0, TEX_NAME_KEEP) + "...";
}

void draw_texture_browser(SpriteLists& sprites, const GlyphBank& glyphs, TextureBank& bank, Session& session,
                          HitList& hits, double design_w, double design_h) {
  // The factor 0.28 puts the dialog above the middle: a design height of 1080 leaves 560 spare, of
  // which 156.8 goes above it.
  const double x0 = (design_w - TEX_W) * 0.5, y0 = (design_h - TEX_H) * 0.28;
  const double x1 = x0 + TEX_W, y1 = y0 + TEX_H;
  const double list_top = y0 + 52, list_bot = y1 - 56;
  // The purpose is matched without regard to ASCII case and changes only the fallback title and
  // the hint; rows and hit kinds are the same for both purposes.
  const bool for_create = model::ascii_lower(session.texture_browser_purpose) == "create_texture";

  hits.add(0, 0, design_w, design_h, hit_kind::TEX_BACKDROP, "backdrop");
  dialog_body(sprites, bank, x0, y0, x1, y1, "tex_");
  const std::string title =
      !session.modal_title.empty() ? session.modal_title : for_create ? std::string("Pick texture") : "Textures";
  text(sprites, glyphs, title, x0 + 16, y0 + 14, "tex_title");

  labelled_button(sprites, glyphs, close_red(bank), "X", x1 - 44, y0 + 10, x1 - 12, y0 + 42, "tex_x");
  hits.add(x1 - 44, y0 + 10, x1 - 12, y0 + 42, hit_kind::TEX_CLOSE, "close");

  const std::vector<std::string>& paths = session.texture_browser_paths;
  // Entry 0 is "(none)", so there is one entry more than there are files, and entry a stands for
  // paths[a - 1].
  const int entries = static_cast<int>(paths.size()) + 1;
  const int cap = std::max(1, static_cast<int>(std::floor((list_bot - list_top) / TEX_PITCH)));
  int scroll = std::max(0, session.texture_browser_scroll);
  // A list that has become shorter can leave the stored offset past its end. With 20 files there
  // are 21 entries and 15 rows, so the offset stops at 6, and the session is updated to what is
  // drawn.
  if (scroll > std::max(0, entries - cap)) {
    scroll = std::max(0, entries - cap);
    session.texture_browser_scroll = scroll;
  }

  const std::string count = std::to_string(paths.size());
  text(sprites, glyphs,
       for_create ? count + " assets  |  click to set place default  |  (none) = clear"
                  : count + " assets  |  click to apply  |  (none) = solid color",
       x0 + 16, y0 + 36, "tex_hint");

  // Here a is the index in the whole list, while a - scroll gives the row on screen.
  for (int a = scroll; a < std::min(entries, scroll + cap); ++a) {
    const double y = list_top + (a - scroll) * TEX_PITCH;
    const std::string id = std::to_string(a);
    const std::string label = a == 0 ? std::string("(none)") : texture_browser_label(paths[static_cast<std::size_t>(a - 1)]);
    quad(sprites, btn(bank), x0 + 12, y, x1 - 40, y + TEX_ROW_H, "tex_row" + id);
    text(sprites, glyphs, label, x0 + 20, y + 5, "tex_label" + id);
    if (a == 0) {
      hits.add(x0 + 12, y, x1 - 40, y + TEX_ROW_H, hit_kind::TEX_NONE, "none");
    } else {
      // The id is the index into texture_browser_paths, not the entry number: entry 3 sends "2".
      hits.add(x0 + 12, y, x1 - 40, y + TEX_ROW_H, hit_kind::TEX_PICK, std::to_string(a - 1));
    }
  }

  // Each arrow appears only when entries are hidden on its side. Rows end at x1 - 40 and arrows
  // begin at x1 - 36, so their hit zones do not overlap.
  if (scroll > 0) {
    labelled_button(sprites, glyphs, btn(bank), "^", x1 - 36, list_top, x1 - 12, list_top + 22, "tex_up");
    hits.add(x1 - 36, list_top, x1 - 12, list_top + 22, hit_kind::TEX_SCROLL_UP, "up");
  }
  if (scroll + cap < entries) {
    labelled_button(sprites, glyphs, btn(bank), "v", x1 - 36, list_bot - 24, x1 - 12, list_bot - 2, "tex_dn");
    hits.add(x1 - 36, list_bot - 24, x1 - 12, list_bot - 2, hit_kind::TEX_SCROLL_DOWN, "dn");
  }

  labelled_button(sprites, glyphs, accent(bank), "Close", x1 - 100, y1 - 48, x1 - 16, y1 - 16, "tex_close");
  hits.add(x1 - 100, y1 - 48, x1 - 16, y1 - 16, hit_kind::TEX_CLOSE, "close");
}

}  // namespace morlo::sprites::detail
