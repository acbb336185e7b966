// designer/sprites/sprites.cpp — the texture bank, the quad lists and their hand-off to the renderer.
#include "designer/sprites/sprites.h"

#include <algorithm>
#include <stdexcept>

#include "designer/scene/textures.h"

namespace morlo::sprites {

namespace {

// Shared gate of the add_ functions. The sizes are tested first because a negative int cast to
// unsigned would turn into a huge count; a 2x3 texture must then bring exactly 24 bytes.
void check_size(std::string_view key, std::size_t bytes, int w, int h) {
  if (w < 1 || h < 1) {
    throw std::invalid_argument("texture " + std::string(key) + ": size " + std::to_string(w) + "x" +
                                std::to_string(h) + " is below 1");
  }
  // Multiplied in 64 bits, where even the two largest int sizes times 4 still fit.
  const std::uint64_t want = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * 4u;
  if (bytes != want) {
    throw std::invalid_argument("texture " + std::string(key) + ": " + std::to_string(bytes) +
                                " bytes for " + std::to_string(w) + "x" + std::to_string(h));
  }
}

// Clamped before narrowing, since a bare cast would wrap 300 to 44 instead of giving 255.
std::uint8_t channel(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// The swatch test has to come first: those tags also begin with "ui:" and the second test would
// hide them.
bool hidden_under_modal(const std::string& tag) {
  if (tag.starts_with("ui:bot:rgb:")) return false;
  if (tag.starts_with("ui:") && !tag.starts_with("ui:modal:")) return true;
  return tag.starts_with("scene:sel") || tag.starts_with("scene:ghost");
}

}  // namespace

// Counting starts at 1, which leaves 0 free for SpriteLists to mean that no bank's lookups are
// remembered.
std::uint64_t TextureBank::next_id() {
  static std::uint64_t counter = 0;
  return ++counter;
}

// A null buffer counts as 0 bytes and is refused like any wrong length, before the map is touched.
// Since a replaced texture keeps its node, pointers remembered by render_batch show the new pixels
// in the next frame without a version change.
std::string TextureBank::add_rgba(std::string_view key, engine::PixelBuffer rgba, int w, int h) {
  check_size(key, rgba ? rgba->size() : 0, w, h);
  auto it = textures_.find(key);
  if (it == textures_.end()) it = textures_.emplace(std::string(key), Texture{}).first;
  // Replaced in place, so the node (and a pointer to its texture) stays where it is.
  it->second = Texture{std::string(key), std::move(rgba), w, h};
  return std::string(key);
}

std::string TextureBank::add_rgba(std::string_view key, std::vector<std::uint8_t> rgba, int w, int h) {
  // Checked before the bytes are moved, so a refused size builds no pixel buffer.
  check_size(key, rgba.size(), w, h);
  return add_rgba(key, engine::make_pixel_buffer(std::move(rgba)), w, h);
}

// Decoding finishes before the bank changes, so a failed read leaves any texture already under the
// key in place.
std::string TextureBank::add_image(std::string_view key, const std::string& path) {
  std::string error;
  std::optional<scene::DecodedImage> image = scene::decode_image_file(path, &error);
  if (!image) {
    throw std::runtime_error("cannot read image " + path + ": " + (error.empty() ? "no pixels" : error));
  }
  return add_rgba(key, std::move(image->rgba), image->width, image->height);
}

std::string TextureBank::add_solid(std::string_view key, const Rgba8& rgba, int w, int h) {
  // For a size below 1 a byte count of 0 is passed instead of a wrapped product, so check_size
  // throws before the allocation below could ask for a huge vector.
  check_size(key, w >= 1 && h >= 1 ? static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4 : 0, w, h);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  const std::array<std::uint8_t, 4> px{channel(rgba[0]), channel(rgba[1]), channel(rgba[2]), channel(rgba[3])};
  for (std::size_t i = 0; i < bytes.size(); i += 4) std::copy(px.begin(), px.end(), bytes.begin() + i);
  return add_rgba(key, std::move(bytes), w, h);
}

// The returned reference is the caller's own argument, not a string of the bank, so it lives only
// as long as that argument.
const std::string& TextureBank::ensure_solid(const std::string& key, const Rgba8& rgba, int w, int h) {
  if (!has(key)) add_solid(key, rgba, w, h);
  return key;
}

const Texture* TextureBank::find(std::string_view key) const {
  const auto it = textures_.find(key);
  return it == textures_.end() ? nullptr : &it->second;
}

const Texture& TextureBank::get(std::string_view key) const {
  const Texture* t = find(key);
  if (t == nullptr) throw std::out_of_range("no texture under the key " + std::string(key));
  return *t;
}

// The version goes up so that render_batch drops its remembered draw order, even if the lists are
// refilled to the same length.
void SpriteLists::clear() {
  ++version_;
  for (auto* list : {&tex_key, &tag}) list->clear();
  for (auto* list : {&x0, &y0, &x1, &y1, &u0, &v0, &u1, &v1}) list->clear();
  layer.clear();
}

std::size_t SpriteLists::append(std::string_view key, double qx0, double qy0, double qx1, double qy1, int qlayer,
                                std::string_view qtag, double qu0, double qv0, double qu1, double qv1) {
  // Short coordinate lists must be filled up before the push. With five quads but only three u0
  // entries, the new value would otherwise land at index 3 and belong to an older quad.
  pad_uv();
  ++version_;
  const std::size_t i = tex_key.size();
  tex_key.emplace_back(key);
  x0.push_back(static_cast<float>(qx0));
  y0.push_back(static_cast<float>(qy0));
  x1.push_back(static_cast<float>(qx1));
  y1.push_back(static_cast<float>(qy1));
  layer.push_back(qlayer);
  tag.emplace_back(qtag);
  u0.push_back(static_cast<float>(qu0));
  v0.push_back(static_cast<float>(qv0));
  u1.push_back(static_cast<float>(qu1));
  v1.push_back(static_cast<float>(qv1));
  return i;
}

// Only grows the lists: coordinates already written stay, and missing ones become 0,0 to 1,1.
void SpriteLists::pad_uv() {
  const std::size_t n = tex_key.size();
  if (u0.size() < n) u0.resize(n, 0.0f);
  if (v0.size() < n) v0.resize(n, 0.0f);
  if (u1.size() < n) u1.resize(n, 1.0f);
  if (v1.size() < n) v1.resize(n, 1.0f);
}

std::size_t SpriteLists::remove_tag_prefix(std::string_view prefix) {
  const std::size_t n = size();
  std::size_t first = 0;
  while (first < n && !tag[first].starts_with(prefix)) ++first;
  // Returning before the version changes lets render_batch keep its remembered order when nothing
  // was removed.
  if (first == n) return 0;
  // The loop below indexes the coordinate lists for every quad, so they need full length first.
  pad_uv();
  ++version_;
  // One pass: kept quads slide down over the removed ones.
  std::size_t out = first;
  // out stays behind i, so no entry is overwritten before it was read. With tags a, m, b, m and
  // prefix m, first is 1, b moves to index 1, out ends at 2 and the result is 2. Later quads
  // change index, so stored indexes no longer hold.
  for (std::size_t i = first + 1; i < n; ++i) {
    if (tag[i].starts_with(prefix)) continue;
    tex_key[out] = std::move(tex_key[i]);
    tag[out] = std::move(tag[i]);
    x0[out] = x0[i], y0[out] = y0[i], x1[out] = x1[i], y1[out] = y1[i];
    layer[out] = layer[i];
    u0[out] = u0[i], v0[out] = v0[i], u1[out] = u1[i], v1[out] = v1[i];
    ++out;
  }
  for (auto* list : {&tex_key, &tag}) list->resize(out);
  for (auto* list : {&x0, &y0, &x1, &y1, &u0, &v0, &u1, &v1}) list->resize(out);
  layer.resize(out);
  return n - out;
}

// Linear search; with duplicate tags the earliest appended quad wins.
std::optional<std::size_t> SpriteLists::find_tag(std::string_view wanted) const {
  for (std::size_t i = 0; i < tag.size(); ++i) {
    if (tag[i] == wanted) return i;
  }
  return std::nullopt;
}

// Leaves the version alone, because render_batch reads coordinates afresh and the draw order
// doesn't depend on them.
void SpriteLists::set_rect(std::size_t i, double qx0, double qy0, double qx1, double qy1) {
  if (i >= size()) throw std::out_of_range("no quad " + std::to_string(i) + " of " + std::to_string(size()));
  x0[i] = static_cast<float>(qx0);
  y0[i] = static_cast<float>(qy0);
  x1[i] = static_cast<float>(qx1);
  y1[i] = static_cast<float>(qy1);
}

void SpriteLists::set_tex(std::size_t i, std::string_view key) {
  if (i >= size()) throw std::out_of_range("no quad " + std::to_string(i) + " of " + std::to_string(size()));
  tex_key[i].assign(key);
  // Forces a new lookup. A key the bank lacks isn't noticed here but raises in the next
  // render_batch.
  ++version_;
}

void render_batch(engine::DrawApi& renderer, const TextureBank& bank, SpriteLists& s) {
  const std::size_t n = s.size();
  if (n == 0) return;
  s.pad_uv();

  // One options record serves all quads and keeps its values from one to the next, so draw sets
  // each varying field every time.
  engine::ImageRectOptions& o = s.draw_;
  const auto draw = [&](std::size_t i) {
    const Texture& t = *s.resolved_[i];
    const int layer = s.layer[i];
    o.corner_0 = engine::Vec3{s.x0[i], s.y0[i], 0};
    o.corner_3 = engine::Vec3{s.x1[i], s.y1[i], 0};
    o.texture_key.assign(t.key);
    o.rgba_bytes = t.rgba;
    o.tex_w = t.w;
    o.tex_h = t.h;
    o.background = layer <= LAYER_SHELL;
    o.overlay = layer >= LAYER_MODAL;
    o.u0 = s.u0[i];
    o.v0 = s.v0[i];
    o.u1 = s.u1[i];
    o.v1 = s.v1[i];
    renderer.draw_image_rect(o);
  };

  // The texture lookups and the draw order of the previous frame stand while the lists kept their
  // keys, tags and layers (same bank, same length, no change through the operations or touch()).
  // Coordinates are read afresh every frame.
  if (s.resolved_bank_ == bank.id() && s.resolved_version_ == s.version_ && s.resolved_.size() == n) {
    for (const std::uint32_t i : s.sorted_) draw(i);
    o.rgba_bytes.reset();
    return;
  }

  // Every key is looked up before anything is queued, so a missing one leaves the frame empty. A
  // quad whose key is still the one its last lookup in this bank found keeps that lookup.
  const bool same_bank = s.resolved_bank_ == bank.id();
  // Cleared until the pass succeeds. If a missing key throws halfway, resolved_ is only partly
  // updated, and the 0 keeps the next call from relying on it.
  s.resolved_bank_ = 0;
  s.resolved_.resize(n, nullptr);
  const Texture* last = nullptr;
  int lo = s.layer[0], hi = s.layer[0];
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& key = s.tex_key[i];
    const Texture* t = same_bank ? s.resolved_[i] : nullptr;
    // After a removal the remembered entries may belong to other quads, so each is accepted only
    // if its key matches. Reading t->key is valid because the bank doesn't remove textures.
    if (t == nullptr || t->key != key) {
      // Runs of quads with the same key reuse the previous result and skip the map search.
      t = last != nullptr && last->key == key ? last : bank.find(key);
      if (t == nullptr) throw std::out_of_range("no texture under the key " + key);
    }
    s.resolved_[i] = last = t;
    lo = std::min(lo, s.layer[i]);
    hi = std::max(hi, s.layer[i]);
  }
  const bool modal = hi >= LAYER_MODAL;

  // The quads to draw, by layer and then append order: what a dialog hides is left out in the same
  // pass that counts the layers, and with the few layers in use a counting sort is the cheap stable
  // one; far-apart layers are sorted instead.
  const long long span = static_cast<long long>(hi) - lo + 1;
  const bool counting = span <= 64;
  s.counts_.assign(counting ? static_cast<std::size_t>(span) + 1 : 0, 0);
  s.order_.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const int layer = s.layer[i];
    if (modal && layer < LAYER_MODAL && hidden_under_modal(s.tag[i])) continue;
    s.order_.push_back(static_cast<std::uint32_t>(i));
    // Counted one slot higher than the layer's own, so that the running sum turns each slot into
    // the start position of its layer.
    if (counting) ++s.counts_[static_cast<std::size_t>(layer - lo) + 1];
  }
  if (counting) {
    // Layers 2, 3, 2 give counts 0, 2, 1 and sums 0, 2, 3: layer 2 starts at position 0 and layer
    // 3 at 2. The pass below then yields quads 0, 2, 1, keeping append order within a layer.
    for (std::size_t b = 1; b < s.counts_.size(); ++b) s.counts_[b] += s.counts_[b - 1];
    s.sorted_.resize(s.order_.size());
    for (const std::uint32_t i : s.order_) s.sorted_[s.counts_[static_cast<std::size_t>(s.layer[i] - lo)]++] = i;
  } else {
    // std::sort isn't stable, so equal layers are settled by index to keep append order.
    std::sort(s.order_.begin(), s.order_.end(), [&](std::uint32_t a, std::uint32_t b) {
      return s.layer[a] != s.layer[b] ? s.layer[a] < s.layer[b] : a < b;
    });
    s.sorted_.assign(s.order_.begin(), s.order_.end());
  }
  // Recorded only once lookups and order are complete, which is what allows the short path next
  // frame. The remembered order already leaves out what a dialog hides.
  s.resolved_bank_ = bank.id();
  s.resolved_version_ = s.version_;
  for (const std::uint32_t i : s.sorted_) draw(i);
  // The scratch keeps no texture alive past the frame.
  o.rgba_bytes.reset();
}

}  // namespace morlo::sprites
