// screens/purchase_objects.cpp — see purchase_objects.h.
#include "screens/purchase_objects.h"

#include <algorithm>
#include <cctype>

namespace morlo::screens::purchase_detail {

// Stateless helpers that work on names, conditions and authored objects. The text functions
// compare or cut strings, the state functions find the state whose conditions are read or written,
// and the object functions edit an EditorObject in place. Visibility is held in `transparency`,
// where 1 is shown and 0 is hidden, and pressability separately in `has_hitbox`. trim_view returns
// a view into the caller's text, so that text must outlive it.
std::string_view trim_view(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string trim(std::string_view s) { return std::string(trim_view(s)); }

std::string lower(std::string_view s) {
  std::string out(s);
  // The unsigned char parameter matters: passing a negative char to std::tolower is undefined.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string first_chars(std::string_view text, std::size_t n) {
  std::size_t count = 0, i = 0;
  for (; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so only other bytes are counted.
    // Stopping at the start of character n+1 keeps the nth one whole: for "éa" and n = 1 the loop
    // stops at i = 2 and returns both bytes of "é".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (count == n) break;
      ++count;
    }
  }
  return std::string(text.substr(0, i));
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool icontains(std::string_view hay, std::string_view needle) {
  if (needle.empty()) return true;
  if (hay.size() < needle.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= hay.size(); ++i) {
    if (iequals(hay.substr(i, needle.size()), needle)) return true;
  }
  return false;
}

bool starts_with_any(std::string_view s, std::initializer_list<std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return s.starts_with(p); });
}

bool has_tag(const EditorObject& o, std::string_view tag) {
  return std::find(o.condition_tags.begin(), o.condition_tags.end(), tag) != o.condition_tags.end();
}

bool has_tag_prefix(const EditorObject& o, std::string_view prefix) {
  return std::any_of(o.condition_tags.begin(), o.condition_tags.end(),
                     [&](const std::string& t) { return t.starts_with(prefix); });
}

model::EditorState* first_state(PlayProject& project) {
  if (!project.model || project.model->states.empty()) return nullptr;
  return project.model->states.front().get();
}

model::EditorState* current_state(PlayProject& project) {
  if (!project.model || project.model->at_forest_root()) return nullptr;
  return &project.model->current();
}

bool condition_on(PlayProject& project, std::string_view name) {
  return project.model && runtime::cond_on(*project.model, name);
}

void write_flag(PlayProject& project, std::string_view name, bool on) {
  model::EditorState* s = current_state(project);
  if (!s) return;
  // No early exit, so duplicates of a name all get the same value; an unknown name changes
  // nothing.
  for (auto& c : s->conditions) {
    if (c.name == name) c.active = on;
  }
}

void show(EditorObject& o) { o.transparency = 1; }

void show_if_hidden(EditorObject& o) {
  // Partly faded objects, such as one at 0.5, keep their value.
  if (o.transparency < 0.01) o.transparency = 1;
}

// Also drops the hitbox, which show does not bring back; a button shown again needs make_button
// too.
void hide(EditorObject& o) {
  o.transparency = 0;
  o.has_hitbox = false;
}

void make_button(EditorObject& o) {
  o.has_hitbox = true;
  if (!o.hitbox_actions.empty()) o.hitbox_actions.clear();
  o.hitbox_defaults_seeded = true;
}

bool visible_enough(const EditorObject& o, double at_or_below) { return o.transparency > at_or_below; }

void move_to(EditorObject& o, double x, double y) {
  // The offset must be taken before x and y are overwritten. Moving x from 10 to 25 gives dx = 15,
  // so a rect_x0 of 4 becomes 19.
  const double dx = x - o.x, dy = y - o.y;
  o.x = x;
  o.y = y;
  if (dx == 0 && dy == 0) return;
  for (double* f : {&o.rect_x0, &o.rect_x1, &o.x0, &o.x1, &o.tx0, &o.tx1, &o.tx2}) *f += dx;
  for (double* f : {&o.rect_y0, &o.rect_y1, &o.y0, &o.y1, &o.ty0, &o.ty1, &o.ty2}) *f += dy;
}

double object_w(const EditorObject& o) {
  if (o.kind == model::KIND_TEXTBOX && o.box_width > 0) return o.box_width;
  // A zero rectangle width falls back to the box width, whatever the kind.
  return o.rect_w != 0 ? o.rect_w : o.box_width;
}

double object_h(const EditorObject& o) {
  if (o.kind == model::KIND_TEXTBOX && o.box_height > 0) return o.box_height;
  return o.rect_h != 0 ? o.rect_h : o.box_height;
}

void set_text(EditorObject& o, std::string_view text) {
  if (o.text != text) o.text.assign(text);
}

}  // namespace morlo::screens::purchase_detail
