// designer/sprites/sprites.h — the sprite interface's drawing input: a bank of RGBA textures by key
// and the tagged textured quads that use them, handed to the renderer once a frame in layer order.
// A region is redrawn by removing the quads under its tag prefix and appending new ones.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared_engine/draw_api.h"

namespace morlo::sprites {

inline constexpr int LAYER_SHELL = 0;       // the window's static backdrop (background pass)
inline constexpr int LAYER_SCENE = 1;
inline constexpr int LAYER_UI = 2;          // panels, rows, buttons, swatches, the strip's caret
inline constexpr int LAYER_TEXT = 3;        // glyph quads
inline constexpr int LAYER_CARET = 4;
inline constexpr int LAYER_MODAL = 5;       // dialog panels and controls (overlay pass)
inline constexpr int LAYER_MODAL_TEXT = 6;  // dialog text and a dialog field's caret

using Rgba8 = std::array<int, 4>;  // 0..255 each

// One texture of the bank: exactly w x h x 4 bytes, rows top-down. The bytes are shared, so
// handing them to the renderer every frame copies nothing and the renderer uploads them once.
struct Texture {
  std::string key;
  engine::PixelBuffer rgba;
  int w = 0;
  int h = 0;
};

class TextureBank {
 public:
  TextureBank() = default;
  // Each bank has its own identity, so quad lists that remember texture lookups of one bank never
  // use them with another; a moved-from bank takes a new one.
  TextureBank(const TextureBank& other) : textures_(other.textures_) {}
  TextureBank(TextureBank&& other) noexcept : textures_(std::move(other.textures_)), id_(other.id_) {
    other.id_ = next_id();
  }
  TextureBank& operator=(const TextureBank& other) {
    if (this != &other) {
      textures_ = other.textures_;
      id_ = next_id();
    }
    return *this;
  }
  TextureBank& operator=(TextureBank&& other) noexcept {
    if (this != &other) {
      textures_ = std::move(other.textures_);
      id_ = other.id_;
      other.id_ = next_id();
    }
    return *this;
  }

  // Stores the texture under `key`, replacing any, and returns the key. Sizes below 1 and byte
  // counts other than w x h x 4 are refused with std::invalid_argument and store nothing.
  std::string add_rgba(std::string_view key, std::vector<std::uint8_t> rgba, int w, int h);
  std::string add_rgba(std::string_view key, engine::PixelBuffer rgba, int w, int h);
  // The decoded image file at its own size; an unreadable or undecodable file raises
  // std::runtime_error with the image library's reason.
  std::string add_image(std::string_view key, const std::string& path);
  // A w x h texture of one colour (0..255 each, clamped); sizes as add_rgba.
  std::string add_solid(std::string_view key, const Rgba8& rgba, int w = 4, int h = 4);
  // Registers a solid texture only when the key is absent, so the first registration stays.
  const std::string& ensure_solid(const std::string& key, const Rgba8& rgba, int w = 4, int h = 4);

  // The texture of a key; an unknown key raises std::out_of_range.
  const Texture& get(std::string_view key) const;
  const Texture* find(std::string_view key) const;
  bool has(std::string_view key) const { return find(key) != nullptr; }
  std::size_t size() const { return textures_.size(); }
  std::uint64_t id() const { return id_; }

 private:
  static std::uint64_t next_id();
  // Textures are replaced in place and never removed, so a pointer to one stays valid for the
  // bank's life.
  std::map<std::string, Texture, std::less<>> textures_;
  std::uint64_t id_ = next_id();
};

// Eleven parallel lists, one entry per quad, indexed by append position (valid until the next
// removal). Writers that fill only the first seven may leave the texture coordinates short;
// render_batch pads them with the whole texture. render_batch remembers each quad's texture and
// the draw order between frames: a writer that changes a key, a tag or a layer in place, rather
// than through set_tex or a removal and append, calls touch() afterwards.
class SpriteLists {
 public:
  std::vector<std::string> tex_key;
  std::vector<float> x0, y0, x1, y1;  // design coordinates of the editor window
  std::vector<int> layer;
  std::vector<std::string> tag;
  std::vector<float> u0, v0, u1, v1;

  std::size_t size() const { return tex_key.size(); }
  void clear();
  std::size_t append(std::string_view key, double x0, double y0, double x1, double y1, int layer = LAYER_UI,
                     std::string_view tag = {}, double u0 = 0, double v0 = 0, double u1 = 1, double v1 = 1);
  // Removes every quad whose tag begins with the prefix (the empty prefix matches all), keeping
  // the others in order; the lists stay untouched when none matches.
  std::size_t remove_tag_prefix(std::string_view prefix);
  std::optional<std::size_t> find_tag(std::string_view tag) const;
  // Move or retexture one quad; an index out of range raises std::out_of_range.
  void set_rect(std::size_t i, double x0, double y0, double x1, double y1);
  void set_tex(std::size_t i, std::string_view key);
  // Gives the texture-coordinate lists the quad count, new entries the whole texture.
  void pad_uv();
  // Tells render_batch that keys, tags or layers were changed in place.
  void touch() { ++version_; }

 private:
  friend void render_batch(engine::DrawApi& renderer, const TextureBank& bank, SpriteLists& sprites);
  // Scratch of render_batch, kept so that a frame draws without allocating.
  std::vector<std::uint32_t> order_;
  std::vector<std::uint32_t> counts_;
  std::vector<std::uint32_t> sorted_;  // the draw order at resolved_version_
  std::uint64_t version_ = 0;  // counts changes of keys and tags through the operations
  std::vector<const Texture*> resolved_;  // the lookups in bank resolved_bank_ at resolved_version_
  std::uint64_t resolved_bank_ = 0;
  std::uint64_t resolved_version_ = 0;
  engine::ImageRectOptions draw_;
};

// Queues every quad to be drawn this frame through draw_image_rect, by layer and then append order:
// layer 0 and below in the background pass, 5 and above in the overlay pass. While any quad of
// layer 5 or more is present, the host's panels ("ui:" tags other than "ui:modal:"), the bottom
// strip (except the "ui:bot:rgb:" swatches) and the scene's "scene:sel" and "scene:ghost" marks
// below layer 5 are left out. A quad whose key the bank lacks raises std::out_of_range before
// anything is queued.
void render_batch(engine::DrawApi& renderer, const TextureBank& bank, SpriteLists& sprites);

}  // namespace morlo::sprites
