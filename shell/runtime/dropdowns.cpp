// shell/runtime/dropdowns.cpp — dropdown behaviour, the resolution choice and the fallback list
// drawing of the play-mode runtime.
#include <cctype>
#include <cmath>

#include "designer/model/text_rules.h"
#include "designer/scene/list_widget.h"
#include "shared_engine/overlay_redirect.h"
#include "shell/runtime/classify.h"
#include "shell/runtime/dropdowns.h"

namespace morlo::runtime {

namespace {

// Handles clicks on dropdown lists, turns a chosen label into a window size, and draws lists. A
// click finds its dropdown, which then opens, closes or selects a row; the row's label goes to
// apply_resolution_choice, which stores a valid size in the context until take_pending_resolution
// collects it. Opening, hit testing and the fallback drawing all measure through
// client_list_metrics, so rows are hit where that measure puts them. Measured sizes are written
// back into the objects, so even drawing changes them.
engine::Color col(const Rgb& c, double a = 1.0) { return engine::color_from_rgb(c, a); }

std::string row_label(const std::vector<std::string>& row) {
  std::string out;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i) out += "  ·  ";
    out += row[i];
  }
  return out;
}

// The first 48 code points.
std::string cut48(const std::string& s) {
  std::size_t count = 0, i = 0;
  while (i < s.size() && count < 48) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of the UTF-8 sequence, so a cut never falls inside a valid
    // character. Counting bytes instead would split characters such as the separator dot.
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++count;
  }
  // A truncated last sequence can push i past the end, hence the min.
  return s.substr(0, std::min(i, s.size()));
}

}  // namespace

bool list_is_dropdown(const EditorObject& o) {
  const std::string t = model::ascii_lower(o.list_type);
  return t == "dropdown" || t == "drop_down" || t == "dropdown_menu" || t == "menu";
}

// Falls back to plain figures when the scene's own measure throws, so clicks and drawing still get
// usable sizes: 220 x 54 where unset, rows of 28 and no header.
scene::ListMetrics client_list_metrics(EditorObject& o) {
  try {
    return scene::list_metrics(o);
  } catch (...) {
  }
  scene::ListMetrics m;
  m.w = std::max(40.0, o.list_w != 0 ? o.list_w : 220.0);
  m.h = std::max(40.0, o.list_h != 0 ? o.list_h : 54.0);
  m.unit_h = 28;
  m.title_h = o.list_show_title ? 28 : 0;
  m.header_h = 0;
  m.is_dropdown = list_is_dropdown(o);
  m.dropdown_open = o.list_dropdown_open;
  return m;
}

void list_dropdown_set_open(EditorObject& o, bool want_open) {
  // The top edge is taken before the flag changes, because the height may differ between the two
  // states.
  const double top = o.y - std::max(1.0, client_list_metrics(o).h) / 2;
  o.list_dropdown_open = want_open;
  const scene::ListMetrics m = client_list_metrics(o);
  const double h = std::max(1.0, m.h);
  o.list_w = o.rect_w = m.w;
  o.list_h = o.rect_h = h;
  // y is the centre, so it must move for the top edge to stay put: a list 54 high at y 100 has its
  // top at 73, and opened to 166 it gets y 156.
  o.y = top + h / 2;
}

// Accepts a whole label of the form width, separator, height, with blanks around each part. Any
// other text is an ordinary choice and is only reported, so every dropdown can send its label
// here.
std::string apply_resolution_choice(ClientContext& context, std::string_view label) {
  std::size_t i = 0;
  const std::string s(label);
  auto blanks = [&] {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  };
  auto digits = [&](long long& out) {
    const std::size_t start = i;
    out = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      // Capped at each digit, so a long run of digits can neither overflow the sum nor exceed the
      // int it is later cast to.
      out = std::min<long long>(out * 10 + (s[i] - '0'), 1'000'000'000);
      ++i;
    }
    return i > start;
  };
  long long w = 0, h = 0;
  bool ok = false;
  blanks();
  if (digits(w)) {
    blanks();
    bool sep = false;
    if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) {
      ++i;
      sep = true;
    } else if (s.compare(i, 2, "×") == 0) {
      // The multiplication sign takes two bytes in UTF-8.
      i += 2;
      sep = true;
    }
    if (sep) {
      blanks();
      if (digits(h)) {
        blanks();
        // Trailing text spoils the match: "1920x1080" is a size, "1920x1080 (HD)" is not.
        ok = i == s.size();
      }
    }
  }
  if (!ok) return "Selected " + s;
  if (w < 320 || h < 240) return "Resolution too small: " + s;
  // Only stored here; a later choice made before it is collected replaces it.
  context.pending_resolution = std::pair<int, int>{static_cast<int>(w), static_cast<int>(h)};
  return "Resolution → " + std::to_string(w) + "x" + std::to_string(h);
}

std::optional<std::pair<int, int>> take_pending_resolution(ClientContext& context) {
  // Reading also clears the value, so each choice is delivered once.
  auto out = context.pending_resolution;
  context.pending_resolution.reset();
  return out;
}

// The first result tells whether the click was used, the second is the message to show.
// Coordinates are in the same space as the objects' x and y.
std::pair<bool, std::optional<std::string>> try_list_dropdown_click(PlayProject& project, ClientContext& context,
                                                                    double sx, double sy) {
  EditorModel& m = *project.model;
  if (m.at_forest_root()) return {false, std::nullopt};
  EditorObject* taken = nullptr;
  for (EditorObject* o : visible(project)) {
    if (o->kind != model::KIND_LIST || !list_is_dropdown(*o)) continue;
    const scene::ListMetrics lm = client_list_metrics(*o);
    o->list_w = lm.w;
    o->list_h = lm.h;
    // No break here: when dropdowns overlap, the last one in visible order gets the click.
    if (std::abs(sx - o->x) <= lm.w / 2 && std::abs(sy - o->y) <= lm.h / 2) taken = o;
  }
  if (!taken) {
    bool closed = false;
    // Runs over all objects of the current state, not only the visible ones, so an open dropdown
    // that has since been hidden is closed too.
    for (auto& o : m.current().objects) {
      if (o->kind == model::KIND_LIST && list_is_dropdown(*o) && o->list_dropdown_open) {
        list_dropdown_set_open(*o, false);
        closed = true;
      }
    }
    if (closed) return {true, std::string("Dropdown closed")};
    return {false, std::nullopt};
  }
  EditorObject& o = *taken;
  const scene::ListMetrics lm = client_list_metrics(o);
  const double row_h = std::max(1.0, lm.unit_h);
  const double body_top = o.y - lm.h / 2 + lm.title_h + lm.header_h;
  if (!o.list_dropdown_open) {
    list_dropdown_set_open(o, true);
    return {true, "Open " + o.list_title};
  }
  // On an open list, a click above the rows, on its title, folds it up without changing the
  // selection.
  if (sy < body_top) {
    list_dropdown_set_open(o, false);
    return {true, std::string("Dropdown closed")};
  }
  // With rows of 28, a click 60 below body_top gives floor(2.14) = 2, the third row.
  const long long row = static_cast<long long>(std::floor((sy - body_top) / row_h));
  if (row >= 0 && row < static_cast<long long>(o.list_items.size())) {
    o.list_selected_row = static_cast<int>(row);
    list_dropdown_set_open(o, false);
    const auto& cells = o.list_items[static_cast<std::size_t>(row)];
    // A row without cells is named by its index.
    const std::string label = cells.empty() ? std::to_string(row) : cells.front();
    return {true, apply_resolution_choice(context, label)};
  }
  // A click inside the box but below the last row closes the list and keeps the old selection.
  list_dropdown_set_open(o, false);
  return {true, std::string("Dropdown closed")};
}

void draw_client_list(engine::DrawApi& r, EditorObject& o, double base_t) {
  const scene::ListMetrics m = client_list_metrics(o);
  const double w = std::max(40.0, m.w), h = std::max(40.0, m.h);
  o.list_w = o.rect_w = w;
  o.list_h = o.rect_h = h;
  const double title_h = m.title_h, header_h = m.header_h, row_h = std::max(1.0, m.unit_h);
  const double top = o.y - h / 2, left = o.x - w / 2;
  const bool dropdown = list_is_dropdown(o);
  const double fs = o.font_size != 0 ? o.font_size : 18.0;
  int selected = o.list_selected_row;
  // A dropdown always needs a valid row to show, so an index out of range falls back to the first.
  // This also keeps the lookup for the closed state in bounds.
  if (dropdown && !o.list_items.empty() && (selected < 0 || selected >= static_cast<int>(o.list_items.size()))) selected = 0;
  auto band = [&](double cy, double bw, double bh, const Rgb& c) {
    r.draw_rectangle({.color = col(c), .transparency = base_t, .center = engine::Vec3{o.x, cy, 0},
                      .lengths = engine::RectLengths{bw, bh}});
  };
  r.draw_rectangle({.color = col(o.list_bg_row_a), .width = o.list_border_width != 0 ? o.list_border_width : 1.5,
                    .transparency = base_t, .center = engine::Vec3{o.x, o.y, 0}, .lengths = engine::RectLengths{w, h},
                    .border_color = col(o.list_border_color), .corner_radius = 4});
  auto label = [&](const std::string& text, double x, double y, double size, const Rgb& c, bool bold, const char* font,
                   const char* anchor) {
    r.draw_textbox(text, {.font_type = font, .font_size = size, .position = {x, y, 0}, .color = col(c), .bold = bold,
                          .transparency = base_t, .y_down = true, .anchor = std::string(anchor)});
  };
  if (!o.list_title.empty() && o.list_show_title && title_h > 0) {
    band(top + title_h / 2, w, title_h, o.list_bg_title);
    std::string t = o.list_title;
    if (dropdown) t += o.list_dropdown_open ? "  ▲" : "  ▼";
    label(t, o.x, top + title_h / 2, std::max(14.0, fs + 2), o.list_fg_title, true,
          o.font_type.empty() ? "lilitaone" : o.font_type.c_str(), "center");
  }
  if (header_h > 0 && !dropdown) {
    band(top + title_h + header_h / 2, w, header_h, o.list_bg_header);
    std::string cols = row_label(o.list_columns.empty() ? std::vector<std::string>{"Username", "Friend Code"} : o.list_columns);
    label(cut48(cols), left + 12, top + title_h + header_h / 2, std::max(12.0, fs - 2), o.list_fg_header, false, "arial",
          "top_left");
  }
  const double body = top + title_h + header_h;
  // A closed dropdown shows its chosen row, or a dash when it has none, and nothing more.
  if (dropdown && !o.list_dropdown_open) {
    const std::string text = o.list_items.empty() ? std::string("—")
                                                  : row_label(o.list_items[static_cast<std::size_t>(std::max(0, selected))]);
    label(cut48(text), left + 12, body + 0.35 * row_h, std::max(14.0, fs), o.list_fg_row, false, "arial", "top_left");
    return;
  }
  const int first = dropdown ? 0 : std::max(0, o.list_scroll);
  // An open dropdown shows all its items; a plain list shows only the whole rows that fit. A
  // height of 300 less a title of 28 leaves 272, which holds 9 rows of 28.
  const int shown = dropdown ? static_cast<int>(o.list_items.size())
                             : std::max(1, static_cast<int>(std::floor((h - title_h - header_h) / row_h)));
  for (int i = 0; i < shown && first + i < static_cast<int>(o.list_items.size()); ++i) {
    const double cy = body + i * row_h + row_h / 2;
    // The highlight comes before the label so that the text lies over it, and it is slightly
    // smaller than the row.
    if (dropdown && first + i == selected) band(cy, w - 4, row_h - 2, o.list_bg_header);
    label(cut48(row_label(o.list_items[static_cast<std::size_t>(first + i)])), left + 12, cy, std::max(14.0, fs),
          o.list_fg_row, false, "arial", "top_left");
  }
}

void redraw_open_dropdowns_front(engine::DrawApi& renderer, PlayProject& project, ClientContext& context) {
  auto& list = project.front.open_dropdowns;
  auto& fallback = project.scratch.d;
  const std::vector<EditorObject*>* objects = &list;
  // The prepared list is used when it has entries; otherwise the open dropdowns are gathered from
  // the visible objects into a reused buffer, which has to be cleared first.
  if (list.empty()) {
    fallback.clear();
    for (EditorObject* o : visible(project)) {
      if (o->kind == model::KIND_LIST && list_is_dropdown(*o) && o->list_dropdown_open) fallback.push_back(o);
    }
    objects = &fallback;
  }
  engine::OverlayRedirect front(renderer);
  for (EditorObject* o : *objects) {
    // Caught per object, so one list that fails to draw does not keep the others from the screen.
    try {
      scene::draw_list(front, *o, {.caret_on = scene::friends_search_caret_on()});
    } catch (const std::exception& e) {
      context.print("[client] dropdown overlay " + o->name + ": " + e.what());
    }
  }
}

}  // namespace morlo::runtime
