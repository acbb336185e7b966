// designer/sprites/tests/modal_fixture.h — a dialog layer over the fixed-advance glyph atlas in a
// fresh designer folder, with readers that turn its quads and hit boxes back into texts, keys and
// boxes by tag.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/utf8.h"
#include "designer/sprites/modals.h"
#include "designer/sprites/tests/bottom_fixture.h"
#include "designer/sprites/tests/glyph_atlas_fixture.h"

namespace morlo::sprites::fixtures {

inline constexpr double DW = 3840, DH = 2160;

class ModalTest : public ::testing::Test {
 protected:
  void draw() { draw_modal(sprites, glyphs, bank, session, hits, DW, DH); }
  void open(std::string name) {
    session.modal = std::move(name);
    draw();
  }

  // The text drawn under a tag prefix, spaces where characters have no quad.
  std::string text(std::string_view prefix) const {
    std::map<std::string, char32_t> by_key;
    for (const auto& [c, key] : glyphs.tex_key) by_key[key] = c;
    std::map<int, char32_t> chars;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
      const std::string& tag = sprites.tag[i];
      if (!tag.starts_with(prefix)) continue;
      const std::string_view rest = std::string_view(tag).substr(prefix.size());
      if (rest.empty() || rest.find_first_not_of("0123456789") != std::string_view::npos) continue;
      chars[std::stoi(std::string(rest))] = by_key.at(sprites.tex_key[i]);
    }
    std::string out;
    int at = 0;
    for (const auto& [i, c] : chars) {
      for (; at < i; ++at) out += ' ';
      utf8_append(out, c);
      ++at;
    }
    return out;
  }
  // A text as `text` reads it back once drawn: characters the glyph bank lacks leave blanks, and
  // blanks at the end leave nothing.
  std::string drawn(std::string_view s) const {
    std::string out;
    for (const char32_t c : utf8_decode(s)) {
      if (c == U' ' || glyphs.glyph(c) == nullptr) {
        out += ' ';
      } else {
        utf8_append(out, c);
      }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }
  std::string label(std::string_view tag) const { return text(std::string("ui:modal:") + std::string(tag) + ":"); }
  std::optional<std::size_t> quad(std::string_view tag) const { return sprites.find_tag(std::string("ui:modal:") + std::string(tag)); }
  std::string key_of(std::string_view tag) const {
    const auto i = quad(tag);
    return i ? sprites.tex_key[*i] : std::string("<none>");
  }
  const HitBox* box(std::string_view kind, std::string_view id) const {
    for (const HitBox& b : hits.boxes) {
      if (b.kind == kind && b.id == id) return &b;
    }
    return nullptr;
  }
  int count(std::string_view kind) const {
    int n = 0;
    for (const HitBox& b : hits.boxes) n += b.kind == kind ? 1 : 0;
    return n;
  }
  std::size_t caret_quads() const {
    std::size_t n = 0;
    for (const std::string& t : sprites.tag) n += t.starts_with("ui:modal:caret") ? 1 : 0;
    return n;
  }

  StripEnvironment env_;  // a fresh designer folder (no dialog images) and the default window
  TextureBank bank;
  GlyphBank glyphs{bank, fixed_advance_atlas(8, 12), 12, GLYPH_DEFAULT_COLOR, true};
  SpriteLists sprites;
  HitList hits;
  Session session;
};

}  // namespace morlo::sprites::fixtures
