// tests/support/designer_script/script.cpp — the steps of the scripted designer host.
#include "tests/support/designer_script/script.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "designer/actions/edit_commit.h"
#include "designer/interaction/drags.h"
#include "designer/actions/nudge.h"
#include "designer/interaction/mode.h"
#include "designer/interaction/placement.h"
#include "designer/interaction/play_lists.h"
#include "designer/interaction/play_preview.h"
#include "designer/interaction/press_router.h"
#include "designer/model/project_document.h"
#include "designer/scene/object_geometry.h"
#include "designer/sprites/dirty.h"
#include "designer/sprites/bottom_ui.h"
#include "designer/sprites/edit_caret.h"
#include "designer/sprites/modals.h"
#include "designer/model/editor_layout.h"

namespace morlo::designer_script {

// The whole word has to be a number: for "12px" stod reads 2 of the 4 characters, so it is
// refused. stod itself throws on a word without a number or one out of range, and Host::run turns
// each of these into an error line.
double num(const std::vector<std::string>& w, size_t i) {
  if (i >= w.size()) throw std::invalid_argument("missing number");
  size_t used = 0;
  const double v = std::stod(w[i], &used);
  if (used != w[i].size()) throw std::invalid_argument("not a number: " + w[i]);
  return v;
}

namespace {

// Modifiers are optional at the end of a step; leaving them out means 0.
int mods_at(const std::vector<std::string>& w, size_t i) { return i < w.size() ? static_cast<int>(num(w, i)) : 0; }

void say(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

// The centre of the topmost box of that kind (and id, when one is given after a colon).
std::optional<std::pair<double, double>> box_centre(const sprites::HitList& hits, std::string_view spec) {
  // Only the first colon splits the spec, so KIND:x:7 looks for the id "x:7". With no colon,
  // substr takes the whole text as the kind and any id matches.
  const size_t colon = spec.find(':');
  const std::string_view kind = spec.substr(0, colon);
  // Later boxes lie on top of earlier ones, so the search runs from the back.
  for (auto it = hits.boxes.rbegin(); it != hits.boxes.rend(); ++it) {
    if (it->kind != kind) continue;
    if (colon != std::string_view::npos && it->id != spec.substr(colon + 1)) continue;
    return std::pair{(it->x0 + it->x1) / 2.0, (it->y0 + it->y1) / 2.0};
  }
  return std::nullopt;
}

bool is_number(const std::string& word) {
  // An empty word needs its own answer: strtod would stop at its start, which is also its end, and
  // the test below would call it a number.
  if (word.empty()) return false;
  char* end = nullptr;
  std::strtod(word.c_str(), &end);
  return end == word.c_str() + word.size();
}

}  // namespace

// Splits on spaces and tabs. Double quotes keep blanks inside one word and are the way to write an
// empty word. A quote counts only at the start of a word; inside an unquoted word it is an
// ordinary character.
std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    // Only a # that starts a word opens a comment; a#b stays one word, and so does a quoted "#".
    if (line[i] == '#') break;  // a comment runs to the end of the line
    std::string word;
    if (line[i] == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') {
        // These four typed characters become the single byte 0x1f. The test has to come before the
        // general backslash rule, which would drop the backslash and leave x1f.
        if (line.substr(i, 4) == "\\x1f") {
          word += '\x1f';
          i += 4;
        } else if (line[i] == '\\' && i + 1 < line.size()) {
          // A backslash keeps the next character as it is, so \" puts a quote into the word
          // without ending it.
          word += line[i + 1];
          i += 2;
        } else {
          word += line[i++];
        }
      }
      // When the quote is never closed, the word takes the rest of the line; i then passes the end
      // and the outer loop stops.
      ++i;  // the closing quote
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
    }
    out.push_back(std::move(word));
  }
  return out;
}

namespace {

namespace hk = sprites::hit_kind;

// The kinds this host registers itself; a turn drops and adds them again.
constexpr std::string_view HOST_KINDS[] = {
    hk::TOGGLE_EDIT_MODE, hk::OPEN_SETTINGS, hk::EXPORT_GAME, hk::PASTE_AT_CURSOR, hk::CREATE_TOOL,
    hk::CREATE_PARAM,     hk::CREATE_TOGGLE, hk::CREATE_RGB,  hk::CREATE_POINTS,   hk::CREATE_LAYERS,
    hk::SEL_FIELD,        hk::SEL_DELETE,    hk::SEL_POINTS,  hk::NUM_BANK,        hk::BIND_OBJECTS,
    hk::UNBIND_OBJECTS,   hk::SCENE_EMPTY,   hk::SCENE_OBJ};

bool host_kind(std::string_view kind) {
  for (std::string_view k : HOST_KINDS)
    if (k == kind) return true;
  return false;
}

struct CellRow {
  std::string_view kind;
  std::vector<std::string> ids;
};

constexpr int CELL_W = 100, CELL_H = 28, CELL_GAP = 6;

// Cells laid left to right from a Create row's origin, wrapping onto the next row at its right end.
int add_cells(sprites::HitList& hits, int row, std::string_view kind, const std::vector<std::string>& ids) {
  // row is a copy that moves on with each wrap, and the result is the first row after the ones
  // used. With x0 10 and max_x 330, cells start at 10, 116 and 222; a fourth at 328 would end at
  // 428, so it opens the next row.
  model::CreateRowOrigin o = model::create_tool_row_origin(row);
  int x = o.x0;
  for (const std::string& id : ids) {
    if (x + CELL_W > o.max_x) {
      o = model::create_tool_row_origin(++row);
      x = o.x0;
    }
    hits.add(x, o.y, x + CELL_W, o.y + CELL_H, kind, id);
    x += CELL_W + CELL_GAP;
  }
  return row + 1;
}

// Layout rectangles carry a width and height, while hit boxes want two corners.
void add_rect(sprites::HitList& hits, const model::Rect& r, std::string_view kind, std::string_view id = {}) {
  hits.add(r.x, r.y, r.x + r.w, r.y + r.h, kind, id);
}

}  // namespace

void Host::host_turn() {
  // Only the host's own kinds are dropped, so boxes of other kinds, such as those the panels draw,
  // stay between turns. Adding them anew follows changes of selection, visible objects and object
  // positions.
  hits.remove_kinds(std::span<const std::string_view>(HOST_KINDS));
  add_rect(hits, model::edit_mode_button_rect(), hk::TOGGLE_EDIT_MODE);
  add_rect(hits, model::settings_button_rect(), hk::OPEN_SETTINGS);
  add_rect(hits, model::export_game_button_rect(), hk::EXPORT_GAME);
  int row = 0;
  if (!model.at_forest_root() && model.selected_object) {
    if (model::EditorObject* o = actions::resolve_obj(model, *model.selected_object)) {
      const std::string key = model::object_key(*o);
      std::vector<std::string> fields;
      // Each id joins the field and the object's key, as in "rot:KEY", so one kind serves all the
      // fields.
      for (const char* f : {"x", "y", "rot", "width", "rgb", "layers", "fill"}) fields.push_back(std::string(f) + ":" + key);
      if (o->kind == model::KIND_TEXTBOX)
        for (const char* f : {"text", "bold", "under", "border"}) fields.push_back(std::string(f) + ":" + key);
      row = add_cells(hits, row, hk::SEL_FIELD, fields);
      row = add_cells(hits, row, hk::SEL_DELETE, {key});
      // add_cells returned the row after the delete cell, so row - 1 is the delete cell's own row.
      // The points cell goes beside it, from 106 to 206 past the row's origin.
      const model::CreateRowOrigin o2 = model::create_tool_row_origin(row - 1);
      hits.add(o2.x0 + CELL_W + CELL_GAP, o2.y, o2.x0 + 2 * CELL_W + CELL_GAP, o2.y + CELL_H, hk::SEL_POINTS, key);
    }
  }
  // The create cells start at row 3 with or without a selection, so their places stay the same for
  // a script. Only a selection whose own cells need more than three rows pushes them down.
  row = std::max(row, 3);
  row = add_cells(hits, row, hk::CREATE_TOOL,
                  {"textbox", "line", "triangle", "rectangle", "polygon", "grid", "list", "texture", "rotate", "move"});
  row = add_cells(hits, row, hk::CREATE_PARAM,
                  {"text_content", "text_size", "text_rgb", "line_thick", "line_rgb", "rect_w", "rect_h", "rect_rgb",
                   "tri_rgb"});
  row = add_cells(hits, row, hk::CREATE_TOGGLE, {"text_bold", "text_under", "text_border", "list_wrap", "list_title_btn"});
  row = add_cells(hits, row, hk::CREATE_RGB, {"textbox", "line", "triangle", "rectangle", "background"});
  row = add_cells(hits, row, hk::CREATE_POINTS, {"triangle", "rectangle", "textbox_border"});
  row = add_cells(hits, row, hk::CREATE_LAYERS, {"triangle", "rectangle"});
  std::vector<std::string> slots;
  // The number bank has 25 slots, with ids "0" to "24".
  for (int i = 0; i < 25; ++i) slots.push_back(std::to_string(i));
  row = add_cells(hits, row, hk::NUM_BANK, slots);
  row = add_cells(hits, row, hk::PASTE_AT_CURSOR, {"paste"});
  row = add_cells(hits, row - 1, hk::BIND_OBJECTS, {"bind"});
  add_cells(hits, row - 1, hk::UNBIND_OBJECTS, {"unbind"});
  // The empty scene goes in before the objects, so that an object's box lies above it and is found
  // first.
  hits.add(0, 0, model::SCENE_W, model::SCENE_H, hk::SCENE_EMPTY);
  if (!model.at_forest_root()) {
    for (model::EditorObject* o : model.visible_objects()) {
      const scene::Aabb b = scene::object_aabb(*o);
      hits.add(b.x0, b.y0, b.x1, b.y1, hk::SCENE_OBJ, model::object_key(*o));
    }
  }
  // Boxes a script added under a host kind were dropped at the top of this turn and have to be put
  // back. The others were not dropped there, and adding them again would double them.
  for (const sprites::HitBox& b : script_boxes)
    if (host_kind(b.kind)) hits.boxes.push_back(b);
  if (!draw_panels) return;
  redraw_bottom_if_marked();
  // The modal is drawn only when marked. Neither redraw clears its mark; main does that once it
  // has printed the step's marks.
  if (session.dirty.count(std::string(sprites::MODAL)))
    sprites::draw_modal(sprites_out, glyphs, bank, session, hits, model::window_w(), model::window_h());
}

std::string Host::layout_text() const {
  std::string out;
  for (const sprites::HitBox& b : hits.boxes) {
    if (!host_kind(b.kind)) continue;
    // An empty id is printed as "-" so that each line keeps its six columns, in the order the
    // "box" step takes them. Coordinates lose their fraction: 12.9 prints as 12.
    out += b.kind + " " + (b.id.empty() ? "-" : b.id) + " " + std::to_string(static_cast<int>(b.x0)) +
           " " + std::to_string(static_cast<int>(b.y0)) + " " + std::to_string(static_cast<int>(b.x1)) + " " +
           std::to_string(static_cast<int>(b.y1)) + "\n";
  }
  return out;
}

void Host::save(const std::string& path) {
  const std::filesystem::path out(path);
  // A bare file name has no parent folder to create.
  if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
  std::ofstream(out) << dump_json(model::project_to_dict(model, settings)) << "\n";
}

// The result says whether the step could be carried out, not whether it hit something: "press not
// taken" or "no knob there" still returns true, while an unknown step, a missing box or a bad
// number returns false and makes main's exit code 1.
bool Host::run(const std::vector<std::string>& w) {
  using namespace interaction;
  if (w.empty()) return true;
  const std::string& step = w[0];
  try {
    // The list steps get the first look. A running list drag must receive "move" and "release"
    // before the scene drags do, and the key step below would refuse CTRL+C and CTRL+V as unknown
    // names.
    if (bool handled = false; run_list_step(w, handled) && handled) return true;
    if (step == "press" || step == "click") {
      // By coordinates, or at the centre of the topmost box of a kind, as a user would aim.
      double x = 0, y = 0;
      // next is where the modifiers stand: word 3 after two coordinates, word 2 after a box spec.
      size_t next = 3;
      if (w.size() > 2 && is_number(w[1]) && is_number(w[2])) {
        x = num(w, 1), y = num(w, 2);
      } else {
        const auto centre = w.size() > 1 ? box_centre(hits, w[1]) : std::nullopt;
        if (!centre) return say("error: " + step + ": no box " + (w.size() > 1 ? w[1] : "")), false;
        x = centre->first, y = centre->second;
        next = 2;
      }
      const int mods = mods_at(w, next);
      session.cursor_x = x, session.cursor_y = y;
      if (!handle_click(model, settings, session, hits, x, y, mods)) say("press not taken");
      // The release goes back through run, so it also ends a list drag that the press armed. The
      // coordinates travel as text with six decimals, 12.5 as "12.500000".
      if (step == "click") run({"release", std::to_string(x), std::to_string(y), std::to_string(mods)});
      return true;
    }
    if (step == "save") {
      if (out_path.empty()) return say("error: save: no --out"), false;
      save(out_path);
      saved = true;
      return true;
    }
    if (step == "move") {
      const double x = num(w, 1), y = num(w, 2);
      session.cursor_x = x, session.cursor_y = y;
      // One drag at most gets the move, the first active one in this order. With none active, the
      // step has only moved the cursor.
      if (session.drag_active) return update_drag(model, session, x, y), true;
      if (session.rotate_active) return update_rotate_drag(model, settings, session, x, y), true;
      if (session.resize_active) return update_resize_drag(model, session, x, y), true;
      if (session.marquee_active) return update_marquee(session, x, y), true;
      if (session.play_list_scroll_dragging) return play_mode_list_scrollbar_drag(model, session, x, y), true;
      return true;
    }
    if (step == "release") {
      const double x = num(w, 1), y = num(w, 2);
      const int mods = mods_at(w, 3);
      if (session.rotate_active) return end_rotate_drag(session), true;
      if (session.resize_active) return end_resize_drag(session), true;
      if (session.marquee_active) return end_marquee(model, session, x, y, mods), true;
      if (session.play_list_scroll_dragging) return play_mode_list_scrollbar_release(session), true;
      // An object drag is looked at last here, so a rotate, resize, marquee or scrollbar drag that
      // is also active is ended in its place.
      if (session.drag_active) end_drag(session);
      return true;
    }
    if (step == "cancel") {
      if (session.rotate_active) return cancel_rotate_drag(model, session), true;
      if (session.resize_active) return cancel_resize_drag(model, session), true;
      if (session.marquee_active) sprites::clear_marquee(session);
      return true;
    }
    if (step == "wheel") {
      // The three numbers are the pointer's x and y and the wheel amount.
      const bool took = play_mode_list_wheel(model, session, num(w, 1), num(w, 2), num(w, 3));
      say(std::string("wheel ") + (took ? "taken" : "not taken"));
      return true;
    }
    if (step == "frame") {
      // Hover is followed only in play mode, at the place where the last step left the cursor.
      if (!session.edit_mode) play_mode_hover(model, session, session.cursor_x, session.cursor_y);
      host_turn();
      return true;
    }
    if (step == "mode") {
      const std::string which = w.size() > 1 ? w[1] : "";
      if (which == "edit") return set_edit_mode(model, session, true), true;
      if (which == "play") return set_edit_mode(model, session, false), true;
      if (which == "toggle") return toggle_edit_mode(model, session), true;
      say("error: mode edit|play|toggle");
      return false;
    }
    if (step == "cursor") {
      session.cursor_x = num(w, 1), session.cursor_y = num(w, 2);
      return true;
    }
    if (step == "wait") {
      // The argument is in seconds and may be a fraction, so "wait 0.5" moves the clock by half a
      // second without any real delay.
      clock.advance(actions::ticks_from_seconds(num(w, 1)));
      return true;
    }
    if (step == "box") {
      // The step's name and its six arguments make seven words; an eighth is the box's data.
      if (w.size() < 7) throw std::invalid_argument("box KIND ID X0 Y0 X1 Y1 [DATA]");
      hits.add(num(w, 3), num(w, 4), num(w, 5), num(w, 6), w[1], w[2], w.size() > 7 ? w[7] : "");
      // The copy is taken from the list after adding, so it holds the box just as it was stored,
      // ready for later turns to put back.
      script_boxes.push_back(hits.boxes.back());
      return true;
    }
    if (step == "edit") {
      // The host opening an inline edit, as a press on a field would.
      if (w.size() < 2) throw std::invalid_argument("edit TARGET [TEXT]");
      sprites::begin_edit(session, w[1], w.size() > 2 ? w[2] : "");
      return true;
    }
    if (step == "chars") {
      if (w.size() < 2) throw std::invalid_argument("chars TEXT");
      // Text goes in one whole UTF-8 character at a time. Bytes of the form 10xxxxxx belong to the
      // character before them: for C3 A9 the second byte masks to 0x80, so n becomes 2 and both
      // bytes are inserted together.
      for (size_t i = 0; i < w[1].size();) {
        size_t n = 1;
        while (i + n < w[1].size() && (static_cast<unsigned char>(w[1][i + n]) & 0xC0) == 0x80) ++n;
        sprites::insert_char(session, std::string_view(w[1]).substr(i, n));
        i += n;
      }
      return true;
    }
    if (step == "key") {
      const std::string name = w.size() > 1 ? w[1] : "";
      int times = 1;
      // "x3" repeats the key three times. A third word without the x, or an x alone, leaves one
      // press, and "xab" throws in stoi and is reported as an error.
      if (w.size() > 2 && w[2].size() > 1 && w[2][0] == 'x') times = std::stoi(w[2].substr(1));
      // The name is checked inside the loop, so with "x0" nothing is pressed and even an unknown
      // name passes.
      for (int k = 0; k < times; ++k) {
        if (name == "ENTER") {
          actions::commit_edit(model, settings, session);
        } else if (name == "BACKSPACE") {
          sprites::delete_backward(session);
        } else if (name == "DELETE") {
          sprites::delete_forward(session);
        } else if (name == "LEFT" || name == "RIGHT") {
          sprites::move_caret(session, name == "LEFT" ? -1 : 1);
        } else if (name == "HOME" || name == "END") {
          sprites::move_caret_home_end(session, name == "HOME");
        } else {
          say("error: key ENTER|BACKSPACE|DELETE|LEFT|RIGHT|HOME|END [xN]");
          return false;
        }
      }
      return true;
    }
    if (step == "gesture") {
      const std::string kind = w.size() > 1 ? w[1] : "";
      // Choosing a tool takes a name and no coordinates, so it is dealt with before the numbers
      // are read.
      if (kind == "tool") {
        if (w.size() < 3) throw std::invalid_argument("gesture tool NAME");
        return actions::select_tool(model, session, w[2]), true;
      }
      // The remaining gestures all need x and y, so a missing number is reported before an unknown
      // kind is.
      const double x = num(w, 2), y = num(w, 3);
      const int mods = mods_at(w, 4);
      session.cursor_x = x, session.cursor_y = y;
      if (kind == "rotate") {
        const auto key = rotation_knob_hit(model, session, x, y);
        if (!key) return say("gesture rotate: no knob there"), true;
        return begin_rotate_drag(model, settings, session, x, y, *key), true;
      }
      if (kind == "resize") {
        const auto hit = resize_corner_hit(model, session, x, y);
        if (!hit) return say("gesture resize: no corner there"), true;
        return begin_resize_drag(model, session, x, y, hit->first, hit->second), true;
      }
      if (kind == "drag") return begin_object_drag(model, session, x, y), true;
      if (kind == "marquee") return begin_marquee(session, x, y, actions::ctrl_mod(mods)), true;
      if (kind == "play") return play_mode_click(model, session, x, y), true;
      if (kind == "place") {
        // The gesture calls placement directly, without the press router that "press" goes
        // through.
        say(std::string("place ") + (place_or_scene_click(model, settings, session, x, y) ? "taken" : "not taken"));
        return true;
      }
      if (kind == "scrollbar") {
        say(std::string("scrollbar ") + (play_mode_list_scrollbar_press(model, session, x, y) ? "taken" : "not taken"));
        return true;
      }
      say("error: gesture rotate|resize|drag|marquee|play|scrollbar|place|tool");
      return false;
    }
  } catch (const std::exception& e) {
    // Exceptions end here as a printed line and a failed step. Whatever the step had already
    // changed in the session or model stays, and the script goes on with its next line.
    say("error: " + step + ": " + e.what());
    return false;
  }
  say("error: unknown step " + step);
  return false;
}

}  // namespace morlo::designer_script
