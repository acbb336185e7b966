// screens/events_form.cpp — the Create Tournament form: values and defaults, the fields' typing
// limits, clock and date rules, commits and whole-form validation, the refitted boxes, the caret
// and status line, and the create flow up to the tournament service.
#include "screens/events_ui.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <ctime>
#include <exception>
#include <limits>

#include "designer/model/geometry.h"
#include "designer/scene/caret_layout.h"
#include "designer/scene/object_geometry.h"

namespace morlo::screens {
using runtime::EditorObject;
using runtime::PlayProject;

namespace {

// Ties one form key to the object that shows it, the word its "Invalid ..." message uses and its
// typing limits. handle_char enforces max_chars and allowed one keystroke at a time; whether the
// finished text makes sense is decided later by commit_field.
struct FieldRule {
  const char* key;
  const char* object;
  const char* label;
  std::size_t max_chars;
  std::string_view allowed;
};
// Keys held in the form but absent here, such as the splits, have no box: handle_char refuses
// typing for them and commit_field accepts them as they are. Three characters are enough for min
// and cap, which are clamped to at most 128.
constexpr FieldRule FIELDS[] = {
    {"month", "8", "Month", 2, "0123456789"},      {"day", "9", "Day", 2, "0123456789"},
    {"year", "2026", "Year", 4, "0123456789"},     {"start", "12", "Time", 5, "0123456789:"},
    {"end", "12 2", "Time", 5, "0123456789:"},     {"ampm", "am", "AM/PM", 2, "aAmMpP"},
    {"ampm2", "pm", "AM/PM", 2, "aAmMpP"},         {"min", "9999", "Min Users", 3, "0123456789"},
    {"cap", "9999 2", "Max Users", 3, "0123456789"},
};
// Validation stops at the first bad field, so this order decides which message shows. min has to
// come before cap, because the cap is raised to the already committed minimum.
constexpr const char* VALIDATION_ORDER[] = {"month", "day", "year", "start", "end", "ampm", "ampm2", "min", "cap"};
constexpr engine::Color CARET_COLOR{0.08, 0.08, 0.12, 1};

// Returns a pointer into the static table, or null for a key without a box, which callers must
// check.
const FieldRule* rule_of(std::string_view key) {
  for (const auto& f : FIELDS)
    if (key == f.key) return &f;
  return nullptr;
}

// The casts to unsigned char matter here and in lower: the cctype functions are undefined for
// negative char values, which bytes above 127 can be.
std::string trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An empty text is not a number, and neither is one with a sign, a space or a decimal point.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number of at most 9 digits (longer texts are not numbers the form can hold).
std::optional<long long> as_int(std::string_view s) {
  const std::string t = trim(s);
  // The length limit also keeps stoll from throwing on a value out of range.
  if (!all_digits(t) || t.size() > 9) return std::nullopt;
  return std::stoll(t);
}

// February has 29 days in 2028 but 28 in 2100, which divides by 100 and not by 400. The clamp
// keeps a month outside 1 to 12 from indexing past the table.
int days_in(int month, int year) {
  static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return DAYS[std::clamp(month, 1, 12) - 1];
}

// Local time zone, whole seconds rounded down. localtime_r fills the caller's own struct, so no
// shared buffer is involved.
std::tm local_tm(double t) {
  const std::time_t s = static_cast<std::time_t>(std::floor(t));
  std::tm tm{};
  localtime_r(&s, &tm);
  return tm;
}

// Hours 0 and 12 both read 12, and 13:05 gives "1:05". The half of the day is lost here and must
// be stored separately in the matching ampm field.
std::string clock_text(int hour24, int minute) {
  const int h = hour24 % 12 == 0 ? 12 : hour24 % 12;
  return std::to_string(h) + ":" + (minute < 10 ? "0" : "") + std::to_string(minute);
}

// Judges the first letter alone, so "a" and "PM" both pass. Empty text fails here although
// norm_ampm reads it as am.
bool ampm_valid(std::string_view text) {
  const std::string t = lower(trim(text));
  return !t.empty() && (t[0] == 'a' || t[0] == 'p');
}

}  // namespace

// ---- pure rules --------------------------------------------------------------------------------

std::string norm_ampm(std::string_view text) {
  // This never fails: whatever does not start with p becomes "am". Code that must refuse bad text
  // has to ask ampm_valid first.
  std::string t = lower(trim(text));
  if (t.empty()) t = "am";
  return t[0] == 'p' ? "pm" : "am";
}

// Reads loosely typed clocks into "h:mm" on a 12-hour face: "7" and "7:" give "7:00", "730" gives
// "7:30" and "1145" gives "11:45". Only text that cannot be read as numbers returns nullopt;
// numbers out of range are pulled into range.
std::optional<std::string> normalize_clock(std::string_view text) {
  const std::string t = trim(text);
  if (t.empty()) return std::nullopt;
  long long hour = 0, minute = 0;
  if (const auto colon = t.find(':'); colon != std::string::npos) {
    // A second colon makes the text unreadable instead of being ignored.
    if (t.find(':', colon + 1) != std::string::npos) return std::nullopt;
    const std::string h = trim(std::string_view(t).substr(0, colon));
    const std::string m = trim(std::string_view(t).substr(colon + 1));
    if (!all_digits(h) || h.size() > 9) return std::nullopt;
    hour = std::stoll(h);
    // Nothing after the colon leaves the minutes at 0, so a half-typed "9:" is already a time.
    if (!m.empty()) {
      if (!all_digits(m) || m.size() > 9) return std::nullopt;
      minute = std::stoll(m);
    }
  } else {
    if (!all_digits(t) || t.size() > 9) return std::nullopt;
    // Without a colon the length decides the split: up to two digits are an hour, three are one
    // hour digit and two minute digits, and longer texts keep their last two digits for the
    // minutes.
    if (t.size() <= 2) {
      hour = std::stoll(t);
    } else if (t.size() == 3) {
      hour = t[0] - '0';
      minute = std::stoll(t.substr(1));
    } else {
      hour = std::stoll(t.substr(0, t.size() - 2));
      minute = std::stoll(t.substr(t.size() - 2));
    }
  }
  // An hour of 0 or above 12 becomes 12, not its 12-hour equivalent: "15" gives "12:00", and
  // "13:75" gives "12:59" once the minutes are capped too.
  if (hour == 0 || hour > 12) hour = 12;
  minute = std::min<long long>(minute, 59);
  return std::to_string(hour) + ":" + (minute < 10 ? "0" : "") + std::to_string(minute);
}

// Starts at the current minute and ends an hour later. The modulo wraps the end past midnight: at
// 23:20 the start is 11:20 pm and the end 12:20 am, which create_commit then reads as the next
// day.
EventForm default_form(double now) {
  const std::tm tm = local_tm(now);
  const int later = (tm.tm_hour + 1) % 24;
  return {{"product", services::TOURNAMENT_GAMES[0].id},
          {"month", std::to_string(tm.tm_mon + 1)},
          {"day", std::to_string(tm.tm_mday)},
          {"year", std::to_string(tm.tm_year + 1900)},
          {"start", clock_text(tm.tm_hour, tm.tm_min)},
          {"ampm", tm.tm_hour < 12 ? "am" : "pm"},
          {"end", clock_text(later, tm.tm_min)},
          {"ampm2", later < 12 ? "am" : "pm"},
          {"entry", "0"},
          {"seed", "0"},
          {"split1", "60"},
          {"split2", "30"},
          {"split3", "10"},
          {"min", "2"},
          {"cap", "16"},
          {"grace", "180"}};
}

// ---- the form ----------------------------------------------------------------------------------

void EventsUi::reset_form() { form_ = default_form(now()); }

// Discards nothing and commits nothing; callers that want the typed value checked call
// commit_field first.
void EventsUi::drop_focus() {
  focus_.clear();
  caret_ = 0;
}

// Clamps the date parts in place. While typing (final is false) a part is touched only once it has
// its full length, so a "1" on the way to "12" is left alone; on commit every readable part is
// clamped. The rewrite also drops leading zeros, so "05" becomes "5".
void EventsUi::validate_date(bool final) {
  const std::tm tm = local_tm(now());
  const int this_year = tm.tm_year + 1900;
  // Copies, so the length tests below see what was typed even after the form entries are
  // rewritten.
  const std::string mt = form_["month"], yt = form_["year"], dt = form_["day"];
  const auto month = as_int(mt), year = as_int(yt), day = as_int(dt);
  if (month && (final || mt.size() >= 2)) form_["month"] = std::to_string(std::clamp<long long>(*month, 1, 12));
  if (year && (final || yt.size() >= 4))
    form_["year"] = std::to_string(std::clamp<long long>(*year, this_year, this_year + 1));
  // The day comes last because its limit depends on the month and year just clamped. With month 2
  // and year 2027, day 31 becomes 28. Without a readable month the day is left as typed.
  if (day && month && (final || dt.size() >= 2)) {
    const int m = static_cast<int>(std::clamp<long long>(as_int(form_["month"]).value_or(*month), 1, 12));
    // An unreadable year counts as the current one, which matters only for the length of February.
    const int y = static_cast<int>(as_int(form_["year"]).value_or(this_year));
    form_["day"] = std::to_string(std::clamp<long long>(*day, 1, days_in(m, y)));
  }
}

// Normalises one field and reports whether it was readable. On failure the typed text stays in the
// form so the user can correct it, and the status names the field; on success the text is replaced
// by its normal form.
bool EventsUi::commit_field(const std::string& key) {
  const FieldRule* rule = rule_of(key);
  auto invalid = [&](const char* label) {
    set_status(std::string("Invalid ") + label, true);
    return false;
  };
  // Clears the status only when it is this label's own error, so a good value here does not wipe a
  // message about another field.
  auto valid = [&](const char* label) {
    if (status_invalid_ && status_ == std::string("Invalid ") + label) set_status("", false);
    return true;
  };
  // The entry is always free, so whatever is stored is overwritten before the rule lookup, which
  // has no row for this key.
  if (key == "entry") {
    form_["entry"] = "0";
    return true;
  }
  if (!rule) return true;
  const std::string value = trim(form_[key]);
  if (key == "min" || key == "cap") {
    // Length is tested together with the digits so that stoll below cannot overflow.
    if (!all_digits(value) || value.size() > 9) return invalid(rule->label);
    // Out of range counts are corrected rather than refused: 1 becomes 2 and 500 becomes 128.
    long long n = std::clamp<long long>(std::stoll(value), 2, 128);
    // A cap below the minimum is raised to it: with min 20, a cap of 16 becomes 20. An unreadable
    // minimum counts as 2.
    if (key == "cap") n = std::max(n, as_int(form_["min"]).value_or(2));
    form_[key] = std::to_string(n);
    return valid(rule->label);
  }
  if (key == "month" || key == "day" || key == "year") {
    if (!all_digits(value)) return invalid(rule->label);
    if (key == "year" && value.size() != 4) return invalid(rule->label);
    // The three date parts are clamped together, so committing month 2 while the day reads 31
    // shortens the day as well.
    validate_date(true);
    return valid(rule->label);
  }
  if (key == "start" || key == "end") {
    const auto clock = normalize_clock(value);
    if (!clock) return invalid(rule->label);
    form_[key] = *clock;
    return valid(rule->label);
  }
  if (key == "ampm" || key == "ampm2") {
    if (!ampm_valid(value)) return invalid(rule->label);
    form_[key] = norm_ampm(value);
    return valid(rule->label);
  }
  return true;
}

// Commits every field in turn and leaves the first failure's message in the status. Fields ahead
// of the failing one have already been rewritten to their normal form by then.
bool EventsUi::validate_create_form() {
  form_["entry"] = "0";
  for (const char* key : VALIDATION_ORDER)
    if (!commit_field(key)) return false;
  return true;
}

// The text a box displays, computed without changing the form. It uses find rather than the
// subscript operator because the method is const and must not add missing keys.
std::string EventsUi::form_box_text(const std::string& key) const {
  auto it = form_.find(key);
  const std::string raw = it == form_.end() ? std::string() : it->second;
  // The focused box must show the raw text: caret_ is an index into it, and a reformatted text
  // would put the caret between the wrong characters.
  if (key == focus_) return raw;
  // A normalised text is shown only where the commit would take it, so the box never reads valid
  // while its value is not.
  if (key == "ampm" || key == "ampm2") return ampm_valid(raw) ? norm_ampm(raw) : raw;
  // A clock that cannot be read is shown as typed, so the mistake stays visible.
  if (key == "start" || key == "end") return normalize_clock(raw).value_or(raw);
  return raw;
}

// Joins the date fields with one clock and its am or pm into seconds since the epoch, in local
// time. The form is only read, and a missing or unreadable part gives nullopt.
std::optional<double> EventsUi::form_timestamp(const std::string& time_key, const std::string& ampm_key) const {
  auto get = [&](const char* k) {
    auto it = form_.find(k);
    return it == form_.end() ? std::string() : it->second;
  };
  const auto year = as_int(get("year")), month = as_int(get("month")), day = as_int(get("day"));
  // The day is checked against 31 only, and mktime rolls a day such as 2/30 into March. Both
  // create steps run validate_create_form first, which has already shortened the day to its month.
  if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  auto tt = form_.find(time_key);
  const auto clock = normalize_clock(tt == form_.end() ? "" : tt->second);
  if (!clock) return std::nullopt;
  const auto colon = clock->find(':');
  // The modulo turns 12 into 0 before the pm offset is added, so 12:15 am is 0:15, 12:15 pm is
  // 12:15 and 1:05 pm is 13:05.
  int hour = std::stoi(clock->substr(0, colon)) % 12;
  const int minute = std::stoi(clock->substr(colon + 1));
  auto at = form_.find(ampm_key);
  if (norm_ampm(at == form_.end() ? "" : at->second) == "pm") hour += 12;
  std::tm tm{};
  tm.tm_year = static_cast<int>(*year) - 1900;
  tm.tm_mon = static_cast<int>(*month) - 1;
  tm.tm_mday = static_cast<int>(*day);
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = 0;
  // A negative flag makes mktime work out for itself whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<double>(t);
}

// Moves the typing focus and places the caret at the clicked character, or at the end when there
// is no click position or object to measure.
void EventsUi::focus_field(const std::string& key, std::optional<double> click_x, EditorObject* obj) {
  // The field being left is committed, but its result is ignored: a bad value leaves its message
  // behind and does not hold the focus back.
  if (!focus_.empty() && focus_ != key) commit_field(focus_);
  focus_ = key;
  const std::string& value = form_[key];
  caret_ = static_cast<int>(value.size());
  if (click_x && obj) {
    try {
      // The same size floor, default size and default font as draw_focused_caret, so the clicked
      // gap and the drawn caret agree.
      const double size = std::max(4.0, obj->font_size > 0 ? obj->font_size : 28);
      const std::string font = obj->font_type.empty() ? "lilitaone" : obj->font_type;
      // The text is centred on the object, so the click is made relative to the object's x before
      // it is measured.
      caret_ = static_cast<int>(scene::cursor_index_from_local_x(
          value, *click_x - obj->x, size, {.font_type = font, .bold = obj->bold, .y_down = true, .anchor = "center"}));
    } catch (const std::exception&) {
      caret_ = static_cast<int>(value.size());
    }
  }
  caret_ = std::clamp(caret_, 0, static_cast<int>(value.size()));
}

// Refits a bordered box to its current text. The two clock boxes also keep their right edge fixed,
// growing to the left only: with the edge at 200, a width of 60 puts the centre at 170 and a width
// of 80 puts it at 160.
void EventsUi::sync_create_box(PlayProject& project, EditorObject& o) {
  if (o.kind != model::KIND_TEXTBOX || !o.border) return;
  const bool clock = o.name == "12" || o.name == "12 2";
  double right = 0;
  if (clock) {
    auto it = time_box_right_.find(o.name);
    // The edge is measured once and then remembered, because align_create_rows moves the box
    // afterwards and a fresh measurement would include that shift.
    if (it == time_box_right_.end()) {
      const double w = o.box_width > 0 ? o.box_width : o.rect_w > 0 ? o.rect_w : std::abs(o.rect_x1 - o.rect_x0);
      it = time_box_right_.emplace(o.name, o.x + w / 2).first;
    }
    right = it->second;
  }
  // Taken before the refit, as the width to fall back on if no usable width is left after it.
  const double old_w = o.box_width > 0 ? o.box_width : o.rect_w;
  try {
    scene::apply_textbox_border_padding(o);
  } catch (const std::exception&) {
    // When the padding cannot be worked out, at least the attached rectangle is brought into line
    // with the box; if that throws as well, the box stays as it is.
    try {
      scene::sync_textbox_attached_rect(o);
    } catch (const std::exception&) {
    }
  }
  if (!clock) return;
  const double w = o.box_width > 0 ? o.box_width : o.rect_w > 0 ? o.rect_w : old_w;
  o.x = right - w / 2;
  try {
    model::rectangle_sync_from_center(o);
  } catch (const std::exception&) {
    // Does the rectangle sync by hand, so the corners still follow the new centre.
    const double h = o.box_height > 0 ? o.box_height : o.rect_h;
    o.rect_x0 = o.x - w / 2;
    o.rect_x1 = o.x + w / 2;
    o.rect_y0 = o.y - h / 2;
    o.rect_y1 = o.y + h / 2;
  }
  (void)project;
}

namespace {

// The controls of each form row, left to right.
const std::array<std::vector<std::string_view>, 7> CREATE_ROWS = {{
    {"Tri 9", "3D Tavlo 7", "Tri 10"}, {"8", "Date Sep 1", "9", "Date Sep 2", "2026"},
    {"12", "am", "Tri 11", "Tri 12"},  {"12 2", "pm", "Tri 13", "Tri 14"},
    {"9999"},                          {"9999 2"},
    {"100"}}};

// Centre, rectangle corners and triangle points are separate absolute coordinates, so they must
// all move by the same amount or the drawn shape and its box come apart.
void shift_x(EditorObject& o, double dx) {
  o.x += dx;
  o.rect_x0 += dx;
  o.rect_x1 += dx;
  if (o.kind == model::KIND_TRIANGLE) {
    o.tx0 += dx;
    o.tx1 += dx;
    o.tx2 += dx;
  }
}

}  // namespace

// Lines up the left edges of all rows in two passes: the first measures each row, the second moves
// each row as a whole. With rows starting at 100, 120 and 130 the column is 100 and the shifts are
// 0, -20 and -30. It relies on the boxes having been refitted already.
void EventsUi::align_create_rows(PlayProject& project) {
  // The clock boxes are placed afresh from their kept edge on every frame; the others still carry
  // the last frame's shift, which comes off first so the rows are measured where they were authored.
  const auto placed_afresh = [](std::string_view name) { return name == "12" || name == "12 2"; };
  std::array<double, CREATE_ROWS.size()> lefts{};
  double column = std::numeric_limits<double>::infinity();
  for (std::size_t r = 0; r < CREATE_ROWS.size(); ++r) {
    // Infinity marks a row in which nothing could be measured; the column and the second pass both
    // skip such a row.
    lefts[r] = std::numeric_limits<double>::infinity();
    for (std::string_view name : CREATE_ROWS[r]) {
      EditorObject* o = project.find(name);
      if (!o) continue;
      if (auto it = create_shift_.find(name); it != create_shift_.end() && !placed_afresh(name)) {
        shift_x(*o, -it->second);
        // Cleared at once, because the second pass skips an unmeasured row and would otherwise
        // leave a shift on record that has already been taken off.
        it->second = 0;
      }
      try {
        lefts[r] = std::min(lefts[r], scene::object_aabb(*o).x0);
      } catch (const std::exception&) {
      }
    }
    if (std::isfinite(lefts[r])) column = std::min(column, lefts[r]);
  }
  // The column is taken once, from the form as first shown, so typing never moves it.
  if (!std::isfinite(create_column_)) create_column_ = column;
  for (std::size_t r = 0; r < CREATE_ROWS.size(); ++r) {
    if (!std::isfinite(lefts[r])) continue;
    // Positive when the row now starts left of the column, negative when it starts right of it.
    const double dx = create_column_ - lefts[r];
    for (std::string_view name : CREATE_ROWS[r]) {
      EditorObject* o = project.find(name);
      if (!o) continue;
      shift_x(*o, dx);
      auto it = create_shift_.find(name);
      if (it == create_shift_.end()) it = create_shift_.emplace(std::string(name), 0.0).first;
      // Remembered so that the next call can take exactly this shift off again.
      it->second = dx;
    }
  }
}

// Writes the form values into the page's objects. The order matters: texts first, then the refit
// of each box to its text, then the row alignment, which needs the final widths.
void EventsUi::apply_create(PlayProject& project) {
  // The remembered edges, shifts and column belong to the objects of one model. With another model
  // they are dropped, and the NaN makes align_create_rows take the column anew.
  if (project.model.get() != box_model_) {
    time_box_right_.clear();
    create_shift_.clear();
    create_column_ = std::numeric_limits<double>::quiet_NaN();
    box_model_ = project.model.get();
  }
  if (EditorObject* g = project.find("3D Tavlo 7")) {
    // This title stays when the chosen product matches no game in the list.
    std::string title = "3D Tavlo";
    for (const auto& game : services::TOURNAMENT_GAMES)
      if (form_["product"] == game.id) title = game.title;
    g->text = title;
    g->transparency = 1;
    sync_create_box(project, *g);
  }
  form_["entry"] = "0";
  for (const auto& f : FIELDS) {
    if (EditorObject* o = project.find(f.object)) {
      o->text = form_box_text(f.key);
      o->transparency = 1;
      sync_create_box(project, *o);
    }
  }
  if (EditorObject* o = project.find("Entry Fee:")) {
    // Like every other row label of the form: no colon.
    o->text = ENTRY_FEE_LABEL;
    o->transparency = 1;
    o->has_hitbox = false;
    if (const EditorObject* game = project.find("Game Label")) place_text_from_left(*o, game->x - game->rect_w / 2);
  }
  if (EditorObject* o = project.find("Create Help 3")) {
    o->text = CREATE_PRIZE_LINE;
    if (const EditorObject* first = project.find("Create Help 1")) place_text_from_left(*o, first->x - first->rect_w / 2);
  }
  if (EditorObject* o = project.find("$")) hide_object(*o);
  if (EditorObject* o = project.find("100")) {
    o->text = "Free";
    // The fee reads as a box of the form like the player counts, not a small badge.
    if (const EditorObject* like = project.find("9999")) {
      // Font size and padding are copied before the refit below, since the box size follows from
      // them.
      o->font_size = like->font_size;
      o->pad_top = like->pad_top;
      o->pad_bottom = like->pad_bottom;
      o->pad_left = like->pad_left;
      o->pad_right = like->pad_right;
    }
    sync_create_box(project, *o);
    o->transparency = 1;
    // The fee cannot be edited, so it takes no presses and is left out of the pressable list.
    o->has_hitbox = false;
    o->hitbox_actions.clear();
  }
  align_create_rows(project);
  std::vector<const char*> pressable = {"3D Tavlo 7", "Tri 9", "Tri 10", "Tri 11", "Tri 12", "Tri 13", "Tri 14",
                                        "Create Tournament", "Events 5", "Yes 2", "No 2"};
  // The input boxes come from the table, so a new row in FIELDS becomes pressable without a change
  // here.
  for (const auto& f : FIELDS) pressable.push_back(f.object);
  for (const char* n : pressable) {
    if (EditorObject* o = project.find(n)) {
      o->has_hitbox = true;
      o->hitbox_actions.clear();
      o->transparency = 1;
    }
  }
}

// Draws the caret from the object's displayed text, which for the focused field is the raw value
// that caret_ counts in. Nothing is drawn for a key without a box.
void EventsUi::draw_focused_caret(engine::DrawApi& renderer, PlayProject& project) {
  if (focus_.empty()) return;
  // Blinks once a second: at 10.2 s the doubled time floors to 20 and the caret shows, at 10.6 s
  // it floors to 21 and the caret is hidden.
  if (static_cast<long long>(std::floor(now() * 2)) % 2 != 0) return;
  const FieldRule* rule = rule_of(focus_);
  EditorObject* o = rule ? project.find(rule->object) : nullptr;
  if (!o) return;
  const std::string& text = o->text;
  const long long index = std::clamp<long long>(caret_, 0, static_cast<long long>(text.size()));
  const double size = std::max(4.0, o->font_size > 0 ? o->font_size : 28);
  const std::string font = o->font_type.empty() ? "lilitaone" : o->font_type;
  const scene::CaretOptions opts{.font_type = font, .bold = o->bold, .y_down = true, .anchor = "center"};
  double x = o->x, y0 = o->y - 0.55 * size, y1 = o->y + 0.55 * size;
  try {
    x = o->x + scene::caret_local_x(text, index, size, opts);
    // An empty text is measured as a space, so an empty box still gets a caret.
    const engine::InkBounds ink = scene::text_ink_bounds_local(text.empty() ? " " : text, size, opts);
    // Ink this low, as with a space or a flat character, would give a stub, so the caret takes the
    // full font size instead. At size 28 the threshold is 9.8.
    if (ink.max_y - ink.min_y < 0.35 * size) {
      y0 = o->y - size / 2;
      y1 = o->y + size / 2;
    } else {
      y0 = o->y + ink.min_y - 1;
      y1 = o->y + ink.max_y + 1;
    }
  } catch (const std::exception&) {
    x = o->x;
    y0 = o->y - 0.55 * size;
    y1 = o->y + 0.55 * size;
  }
  try {
    renderer.draw_line({.color = CARET_COLOR, .width = 1, .p0 = engine::Vec3{x, y0, 0}, .p1 = engine::Vec3{x, y1, 0}});
  } catch (const std::exception&) {
    renderer.draw_rectangle({.color = CARET_COLOR, .corner_0 = engine::Vec3{x - 1, y0, 0},
                             .corner_3 = engine::Vec3{x + 1, y1, 0}});
  }
}

// Puts the status 18 below the button's bottom edge. The starting values stand in when the button
// is absent and give a y of 813 + 20 + 18 = 851.
void EventsUi::draw_create_status(engine::DrawApi& renderer, PlayProject& project) {
  if (status_.empty()) return;
  double x = 356, y = 813, h = 40;
  if (EditorObject* b = project.find("Create Tournament")) {
    x = b->x;
    y = b->y;
    h = b->box_height > 0 ? b->box_height : b->rect_h > 0 ? b->rect_h : 40;
  }
  draw_status_at(renderer, x, y + h / 2 + 18);
}

// First of two steps: checks the form and opens the confirmation, without creating anything.
// create_commit does that once the user agrees.
void EventsUi::create_press(PlayProject& project) {
  if (!focus_.empty()) {
    // The result can be ignored because validate_create_form commits this field again straight
    // away.
    commit_field(focus_);
    drop_focus();
  }
  if (!validate_create_form()) return;
  const auto start = form_timestamp("start", "ampm");
  if (!start) {
    set_status("Invalid Time", true);
    return;
  }
  double limit = 0;
  try {
    // The service's own limit is preferred; the free function covers both a missing service and
    // one that throws.
    limit = deps_.tournaments ? deps_.tournaments->one_year_from(now()) : services::one_year_from(now());
  } catch (const std::exception&) {
    limit = services::one_year_from(now());
  }
  if (*start > limit) {
    set_status(ONE_YEAR_LIMIT, false);
    return;
  }
  set_status("", false);
  confirm_ = true;
  apply_conditions(project);
}

// Second step: validates again, converts the texts to numbers and hands the tournament to the
// service. Success opens the new tournament's detail screen; failure leaves the form in place with
// the service's message.
void EventsUi::create_commit(PlayProject& project) {
  if (!focus_.empty()) commit_field(focus_);
  if (!validate_create_form()) return;
  // Empty text takes the fallback, while text that is present but unreadable gives nullopt and
  // stops the creation below.
  auto num = [&](const char* key, long long fallback) -> std::optional<long long> {
    const std::string v = trim(form_[key]);
    if (v.empty()) return fallback;
    return as_int(v);
  };
  double seed_dollars = 0.0;
  bool seed_ok = false;
  try {
    const std::string s = trim(form_["seed"]);
    std::size_t used = 0;
    if (!s.empty()) seed_dollars = std::stod(s, &used);
    // The whole text must have been used, so "5x" is refused, as are infinities and NaN. The bound
    // keeps the later conversion to cents well inside a long long.
    seed_ok = (s.empty() || used == s.size()) && std::isfinite(seed_dollars) && std::abs(seed_dollars) < 1e12;
  } catch (const std::exception&) {
  }
  const auto s1 = num("split1", 60), s2 = num("split2", 30), s3 = num("split3", 10), cap = num("cap", 16),
             mn = num("min", 2), grace = num("grace", 180);
  const auto start = form_timestamp("start", "ampm");
  auto end = form_timestamp("end", "ampm2");
  if (!seed_ok || !s1 || !s2 || !s3 || !cap || !mn || !grace || !start || !end) {
    set_status("Invalid Time", true);
    return;
  }
  // An end at or before the start means the following day: 11:00 pm to 1:00 am lasts two hours,
  // and equal times last 24.
  if (*end <= *start) *end += 86400;
  services::NewTournament nt;
  nt.product_id = form_["product"];
  nt.start_at = *start;
  nt.end_at = *end;
  nt.entry_cents = 0;
  // Rounded, not truncated, because 19.99 * 100 falls just below 1999 in floating point.
  nt.seed_cents = std::llround(seed_dollars * 100);
  nt.split_1 = *s1;
  nt.split_2 = *s2;
  nt.split_3 = *s3;
  nt.cap = *cap;
  nt.min_players = *mn;
  nt.grace_sec = *grace;
  services::CreateResult r;
  try {
    r = deps_.tournaments->create_tournament(nt);
  } catch (const std::exception& e) {
    // An exception becomes an ordinary failed result, so its text reaches the status like any
    // other refusal.
    r = {false, e.what(), std::nullopt};
  }
  set_status(r.message, false);
  if (r.ok && r.record) {
    go_to(Screen::Detail, r.record->id);
    apply_conditions(project);
  }
}

// Editing and caret keys for the focused field; returns true when the key was used up. A field
// must have the focus, since the subscript would otherwise add an entry under an empty key.
bool EventsUi::form_key(std::string_view key) {
  std::string& value = form_[focus_];
  const int len = static_cast<int>(value.size());
  // The value may have been shortened since the caret was last set, for instance by a date clamp.
  caret_ = std::clamp(caret_, 0, len);
  const bool date = focus_ == "month" || focus_ == "day" || focus_ == "year";
  if (key == "BACKSPACE" || key == "DELETE") {
    if (key == "BACKSPACE" && caret_ > 0) {
      value.erase(static_cast<std::size_t>(caret_ - 1), 1);
      --caret_;
    } else if (key == "DELETE" && caret_ < len) {
      value.erase(static_cast<std::size_t>(caret_), 1);
    }
    if (date) {
      // Clamping can rewrite the edited text to a different length, so the caret is brought back
      // into range afterwards.
      validate_date(false);
      caret_ = std::clamp(caret_, 0, static_cast<int>(form_[focus_].size()));
    }
    return true;
  }
  if (key == "LEFT") caret_ = std::max(0, caret_ - 1);
  else if (key == "RIGHT") caret_ = std::min(len, caret_ + 1);
  else if (key == "HOME") caret_ = 0;
  else if (key == "END") caret_ = len;
  else if (key == "ENTER" && screen_ == Screen::Create) {
    // Leaves the field even when the commit fails; the typed text and the error message both
    // remain.
    commit_field(focus_);
    drop_focus();
  } else
    return false;
  return true;
}

// Inserts one typed character at the caret. Input of more than one byte is not handled here, which
// rules out characters outside ASCII.
bool EventsUi::handle_char(std::string_view ch) {
  if (focus_.empty() || ch.size() != 1) return false;
  const FieldRule* rule = rule_of(focus_);
  if (!rule) return false;
  std::string& value = form_[focus_];
  // A character that is not allowed or does not fit is swallowed: the value stays the same, but
  // the press still counts as handled.
  if (value.size() >= rule->max_chars || rule->allowed.find(ch[0]) == std::string_view::npos) return true;
  caret_ = std::clamp(caret_, 0, static_cast<int>(value.size()));
  value.insert(static_cast<std::size_t>(caret_), 1, ch[0]);
  ++caret_;
  // The date is clamped as soon as a part is complete: typing 9 after a month of "1" makes "19",
  // which turns into "12".
  if (focus_ == "month" || focus_ == "day" || focus_ == "year") {
    validate_date(false);
    caret_ = std::clamp(caret_, 0, static_cast<int>(form_[focus_].size()));
  }
  return true;
}

}  // namespace morlo::screens
