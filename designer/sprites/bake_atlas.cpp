// designer/sprites/bake_atlas.cpp — shelf allocation, pixel copies and snapshots of a bake atlas.
#include "designer/sprites/bake_atlas.h"

#include <algorithm>
#include <memory>

namespace morlo::sprites {

namespace {

// Packs images into rows of one pixel buffer and hands that buffer out as snapshots. put_rgba
// finds a place through allocate, copies the pixels in and marks the atlas changed; rgba_bytes
// makes a new snapshot when next asked, which sync_bank passes to the bank and image_rect puts in
// its record. Several puts before a draw therefore share one snapshot. Shelf space is handed out
// but not taken back until clear() empties the whole atlas.
struct Place {
  int x = 0, y = 0;
};

// Widened before multiplying, so the product cannot overflow an int. A negative size would wrap to
// a huge value, which is why put_rgba tests the sizes first.
std::uint64_t bytes_of(int w, int h) { return static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * 4u; }

// First fit over the shelves, else a new shelf below; absent when full. The caller commits.
std::optional<Place> allocate(BakeAtlas& a, int w, int h) {
  // The pad lies right of and below an entry and counts against the atlas edge: with a pad of 1
  // and a width of 2048, the widest entry that fits is 2047.
  const long long need_w = static_cast<long long>(w) + a.pad;
  const long long need_h = static_cast<long long>(h) + a.pad;
  // A shelf keeps the height its first entry gave it. With a pad of 1, a 100 x 20 image opens a
  // shelf 21 high; a 50 x 20 one then goes beside it at x = 101, while a 50 x 21 one needs 22 and
  // opens a shelf below.
  for (scene::BakeAtlasShelf& shelf : a.shelves) {
    if (shelf.height >= need_h && shelf.next_x + need_w <= a.width) {
      const Place p{shelf.next_x, shelf.y};
      shelf.next_x += static_cast<int>(need_w);
      return p;
    }
  }
  // A new shelf must hold the entry across as well as down, or its pixels would run past the edge.
  if (a.next_shelf_y + need_h > a.height || need_w > a.width) return std::nullopt;
  const Place p{0, a.next_shelf_y};
  a.shelves.push_back({a.next_shelf_y, static_cast<int>(need_h), static_cast<int>(need_w)});
  a.next_shelf_y += static_cast<int>(need_h);
  return p;
}

void copy_in(BakeAtlas& a, const AtlasEntry& e, std::span<const std::uint8_t> rgba) {
  const std::size_t row = static_cast<std::size_t>(e.w) * 4;
  for (int y = 0; y < e.h; ++y) {
    // Byte offset of the row's first pixel: in an atlas 2048 wide, px = 101 and py = 21 give (21 *
    // 2048 + 101) * 4 = 172436 for row 0.
    const std::size_t to = (static_cast<std::size_t>(e.py + y) * static_cast<std::size_t>(a.width) + e.px) * 4;
    std::copy_n(rgba.data() + static_cast<std::size_t>(y) * row, row, a.rgba.data() + to);
  }
  a.changed = true;
}

AtlasEntry entry_at(const BakeAtlas& a, Place p, int w, int h) {
  const float fw = static_cast<float>(a.width), fh = static_cast<float>(a.height);
  return AtlasEntry{static_cast<float>(p.x) / fw, static_cast<float>(p.y) / fh, static_cast<float>(p.x + w) / fw,
                    static_cast<float>(p.y + h) / fh, p.x, p.y, w, h};
}

std::unique_ptr<BakeAtlas>& label_slot() {
  static std::unique_ptr<BakeAtlas> atlas;
  return atlas;
}

std::unique_ptr<BakeAtlas>& ui_slot() {
  static std::unique_ptr<BakeAtlas> atlas;
  return atlas;
}

}  // namespace

void clear(BakeAtlas& a) {
  a.rgba.assign(static_cast<std::size_t>(bytes_of(a.width, a.height)), 0);
  a.shelves.clear();
  a.entries.clear();
  a.next_shelf_y = 0;
  a.changed = true;
  a.snapshot.reset();
  // Forgetting the upload makes the next sync_bank register the emptied atlas even though the bank
  // still has the key.
  a.uploaded.reset();
}

bool has(const BakeAtlas& a, std::string_view id) { return a.entries.find(id) != a.entries.end(); }

// The pointer looks into the atlas's own table, so it must not be held across clear().
const AtlasEntry* get(const BakeAtlas& a, std::string_view id) {
  const auto it = a.entries.find(id);
  return it == a.entries.end() ? nullptr : &it->second;
}

std::optional<AtlasEntry> put_rgba(BakeAtlas& a, std::string_view id, std::span<const std::uint8_t> rgba, int w,
                                   int h) {
  if (w < 1 || h < 1 || rgba.size() < bytes_of(w, h)) return std::nullopt;
  if (w > a.width || h > a.height) return std::nullopt;
  if (const auto it = a.entries.find(id); it != a.entries.end() && it->second.w == w && it->second.h == h) {
    copy_in(a, it->second, rgba);
    return it->second;
  }
  // A new id or a changed size takes fresh space; the old area of a resized image stays occupied.
  // The table is updated last, so a full atlas leaves the old entry usable.
  const std::optional<Place> place = allocate(a, w, h);
  if (!place) return std::nullopt;
  const AtlasEntry e = entry_at(a, *place, w, h);
  copy_in(a, e, rgba);
  a.entries.insert_or_assign(std::string(id), e);
  return e;
}

engine::PixelBuffer rgba_bytes(BakeAtlas& a) {
  if (a.changed || !a.snapshot) {
    // A fresh buffer, not an overwrite, lets sync_bank tell old pixels from new by comparing
    // snapshots.
    a.snapshot = engine::make_pixel_buffer(a.rgba);
    a.changed = false;
  }
  return a.snapshot;
}

std::string sync_bank(BakeAtlas& a, TextureBank& bank) {
  const engine::PixelBuffer snap = rgba_bytes(a);
  if (!bank.has(a.key) || a.uploaded != snap) {
    bank.add_rgba(a.key, snap, a.width, a.height);
    a.uploaded = snap;
  }
  return a.key;
}

double draw_entry(SpriteLists& sprites, TextureBank& bank, BakeAtlas& a, std::string_view id, double x, double y,
                  std::string_view tag, int layer, double scale) {
  const AtlasEntry* e = get(a, id);
  if (e == nullptr) return 0;
  const std::string key = sync_bank(a, bank);
  const double w = e->w * scale;
  sprites.append(key, x, y, x + w, y + e->h * scale, layer, tag, e->u0, e->v0, e->u1, e->v1);
  return w;
}

std::optional<engine::ImageRectOptions> image_rect(BakeAtlas& a, std::string_view id, double x0, double y0,
                                                   double x1, double y1) {
  const AtlasEntry* e = get(a, id);
  if (e == nullptr) return std::nullopt;
  const AtlasEntry entry = *e;
  return engine::ImageRectOptions{.corner_0 = engine::Vec3{x0, y0, 0},
                                  .corner_3 = engine::Vec3{x1, y1, 0},
                                  .texture_key = a.key,
                                  .rgba_bytes = rgba_bytes(a),
                                  .tex_w = a.width,
                                  .tex_h = a.height,
                                  .u0 = entry.u0,
                                  .v0 = entry.v0,
                                  .u1 = entry.u1,
                                  .v1 = entry.v1};
}

BakeAtlas& label_atlas() {
  auto& slot = label_slot();
  if (!slot) slot = std::make_unique<BakeAtlas>("atlas:botlab", 2048, 2048, 1);
  return *slot;
}

BakeAtlas& ui_atlas() {
  auto& slot = ui_slot();
  if (!slot) slot = std::make_unique<BakeAtlas>("atlas:ui_panels", 2048, 2048, 1);
  return *slot;
}

void reset_atlases() {
  // Clearing in place keeps references returned by label_atlas() and ui_atlas() valid.
  if (label_slot()) clear(*label_slot());
  if (ui_slot()) clear(*ui_slot());
}

}  // namespace morlo::sprites
