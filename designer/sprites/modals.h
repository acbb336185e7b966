// designer/sprites/modals.h — the sprite interface's dialog layer: one redraw of every dialog from the
// live session, the shared dialog textures, the pre-captured dialog images, the generic frame with the
// Points and Export bodies, and the RGB Values and Layers dialogs. Geometry and colour maths come from
// the chrome's shared layouts so both drawings of a dialog place everything in the same rectangles.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "common/color_spec.h"
#include "designer/sprites/glyphs.h"
#include "designer/sprites/hitboxes.h"
#include "designer/sprites/session.h"
#include "designer/sprites/sprites.h"

namespace morlo::sprites {

inline constexpr std::string_view MODAL_TAG = "ui:modal:";
inline constexpr std::string_view RGB_SHELL_FILE = "ui_rgb_values_empty.png";
inline constexpr std::string_view LAYERS_SHELL_FILE = "ui_layers_empty.png";

// Wipes every dialog quad and dialog hit box, then draws the open dialog (if any) anew from the
// session, and restacks the boxes (restack_for_modal) so the palette lies above the dialog. The only
// session writes are the drafts' normalisations of the dispatched dialog.
void draw_modal(SpriteLists& sprites, const GlyphBank& glyphs, TextureBank& bank, Session& session, HitList& hits,
                double design_w, double design_h);

struct ModalBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const ModalBox&) const = default;
};
ModalBox modal_rect(double design_w, double design_h, double w = 420, double h = 320);

namespace detail {

// Keys of the shared solid textures, made on first use.
const std::string& panel(TextureBank& bank);
const std::string& btn(TextureBank& bank);
const std::string& btn_hot(TextureBank& bank);
const std::string& accent(TextureBank& bank);
const std::string& border(TextureBank& bank);
const std::string& close_red(TextureBank& bank);
const std::string& crosshair(TextureBank& bank);  // white
const std::string& fade_ring(TextureBank& bank);
// "swq:r,g,b" of the channels rounded down to a multiple of the step (at least 1), clamped to 0..255.
std::string quant_swatch(TextureBank& bank, int r, int g, int b, int step = 8);

// True when the key is (now) in the bank. A missing file, or one that does not decode, is false; the
// latter also writes one "[modal]" console line. The image is made opaque over the dialog colour.
bool load_opaque_shell(TextureBank& bank, const std::string& key, const std::filesystem::path& path);
bool ensure_rgb_shell(TextureBank& bank);
bool ensure_layers_shell(TextureBank& bank);

// Points dialog rules on a draft.
int points_n(const scene::OrderedDraft& draft);
bool points_is_xy_size(const scene::OrderedDraft& draft);
double points_all_display(const scene::OrderedDraft& draft);
// Width and height of the Points dialog.
std::pair<double, double> points_size(const Session& session);

// RGB Values.
void draw_rgb_values(SpriteLists& sprites, const GlyphBank& glyphs, TextureBank& bank, Session& session, HitList& hits,
                     double design_w, double design_h);
std::string ensure_hsv_plane(TextureBank& bank, int w = 256, int h = 256);
std::string ensure_hsv_strip(TextureBank& bank, double hue, double saturation);
std::string ensure_fade_dir_icon(TextureBank& bank, std::string_view direction);
void draw_crosshair(SpriteLists& sprites, TextureBank& bank, double cx, double cy, std::string_view tag_prefix,
                    double half = 8, double t = 2);

// Layers.
void draw_layers_modal(SpriteLists& sprites, const GlyphBank& glyphs, TextureBank& bank, Session& session,
                       HitList& hits, double design_w, double design_h);
std::string layers_title(std::string_view shape);
std::array<int, 3> color_to_rgb255(const ColorSpec& entry);
std::string fmt_gap(double value);

// Shared drawing pieces of the dialogs; every tag gets the dialog prefix.
void quad(SpriteLists& sprites, std::string_view key, double x0, double y0, double x1, double y1, std::string_view tag,
          int layer = LAYER_MODAL);
void text(SpriteLists& sprites, const GlyphBank& glyphs, std::string_view s, double x, double y, std::string_view tag);
void text_in_box(SpriteLists& sprites, const GlyphBank& glyphs, std::string_view s, double x0, double y0, double x1,
                 double y1, std::string_view tag);

}  // namespace detail

}  // namespace morlo::sprites
