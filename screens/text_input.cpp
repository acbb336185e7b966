// screens/text_input.cpp — the text fields, the form error banner and the profile field commit.
#include "screens/text_input.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <exception>

#include "common/utf8.h"
#include "designer/model/geometry.h"
#include "designer/scene/list_layout.h"
#include "designer/scene/object_geometry.h"
#include "screens/payment_form.h"
#include "screens/profile_ui.h"
#include "shell/services/accounts.h"
#include "shell/services/profile.h"

namespace morlo::screens {
namespace {

// Text is measured and drawn in this one face; if the two differed, the caret and the scroll
// cut-offs would no longer line up with the glyphs.
constexpr const char* INPUT_FONT = "lilitaone";
// draw_field draws at this size but measures through measure_input_text's default size, so the two
// have to agree.
constexpr double INPUT_FONT_SIZE = 20;
// Taken off both sides of a box: one 200 wide leaves 172 for text.
constexpr double INPUT_PAD_X = 14;
constexpr double CARET_W = 2;
// Full on-off cycles per second. draw doubles it and takes the parity, so each phase lasts 1 /
// 2.3, about 0.43 s.
constexpr double CARET_BLINK_HZ = 1.15;
constexpr engine::Color TEXT_COLOR{0.05, 0.05, 0.05, 1};
// A placeholder reads as a hint, not as typed text: a mid grey that still clears 4.5:1 on the
// light input fill.
constexpr engine::Color PLACEHOLDER_COLOR{0.36, 0.36, 0.38, 1};
constexpr double ERROR_FONT_SIZE = 18;
// Lines of a wrapped banner, and its distance from the window's edges.
constexpr double BANNER_LINE_PITCH = 23;
constexpr double BANNER_MARGIN = 14;
// A red light enough for 4.5:1 on the forms' dark cards (S1 42, 43, 46: 5.4:1) and the page (6.2:1).
constexpr engine::Color ERROR_COLOR{1.0, 115.0 / 255.0, 115.0 / 255.0, 1};
// Counted in characters and applied when the banner is laid out; form_error_ itself keeps the full
// message, which the equality checks on it rely on.
constexpr std::size_t ERROR_SHOWN_MAX = 120;
constexpr const char* PROFILE_REFERRAL_FIELD = "profile_referral";
// Key in an object's extras under which fit_box_keep_left remembers the width the box had before
// it first grew.
constexpr const char* EMAIL_FIRST_WIDTH = "email_box_first_width";
constexpr const char* PROFILE_CARD = "Profile Panel";
// The least room kept between a grown e-mail box and the Profile card's right edge.
constexpr double EMAIL_CARD_INSET = 8;

// The spec's values are, in order, the placeholder, the password flag and the longest value in
// characters.
struct FieldRow {
  const char* id;
  FieldSpec spec;
};
// The array size has to match the rows: a row missing from the list would hold a null id, which
// the string_view comparisons below cannot take.
const std::array<FieldRow, 18> FIELD_SPECS = {{
    {"login_user", {"", false, 64}},     {"login_pass", {"", true, 64}},     {"reg_email", {"", false, 64}},
    {"reg_user", {"", false, 24}},       {"reg_pass", {"", true, 64}},       {"reg_display", {"", false, 64}},
    {"reg_referral", {"", false, 24}},   {"profile_display", {"", false, 24}}, {"profile_username", {"", false, 24}},
    {"profile_email", {"", false, 64}},  {"profile_referral", {"", false, 24}}, {"chg_current", {"", true, 64}},
    {"chg_new", {"", true, 64}},         {"chg_repeat", {"", true, 64}},     {"store_search", {"Search games", false, 64}},
    {"pay_last4", {"", false, 4}},       {"friends_query", {"", false, 48}}, {"chat_draft", {"", false, 500}},
}};

// Several objects may name the same field; they then share one value, one focus and one caret. The
// size must match the rows here too, since a missing one would leave null names.
const std::array<std::pair<const char*, const char*>, 29> OBJECT_TO_FIELD = {{
    {"Rect 66", "login_user"},
    {"Rect 70", "login_user"},
    {"Rect 68", "login_pass"},
    {"Rect 72", "login_pass"},
    {"Reg Email Box", "reg_email"},
    {"Reg User Box", "reg_user"},
    {"Reg Pass Box", "reg_pass"},
    {"Reg Name Box", "reg_display"},
    {"Reg Referral Box", "reg_referral"},
    {"Prof Display Box", "profile_display"},
    {"Rect 47", "profile_username"},
    {"Rect 48", "profile_email"},
    {"Prof Referral Box", "profile_referral"},
    {"Referral Code Val", "profile_referral"},
    {"Rect 169", "chg_current"},
    {"Rect 170", "chg_new"},
    {"Rect 171", "chg_repeat"},
    {"Store Search Box", "store_search"},
    {"Purchase Last4", "pay_last4"},
    {"Friends Query", "friends_query"},
    {"Friends Add Query", "friends_query"},
    {"Friends Search Query", "friends_query"},
    {"Friends Add Query Ph", "friends_query"},
    {"Friends Search Query Ph", "friends_query"},
    {"Rect 113", "chat_draft"},
    {"Rect 159", "chat_draft"},
    {"Rect 125", "chat_draft"},
    {"Chat Input", "chat_draft"},
    {"", ""},
}};

// Design-time sample texts that hide_inbox_placeholders blanks by exact object name.
const std::array<const char*, 7> INBOX_PLACEHOLDER_NAMES = {
    "******** 2", "******** 3", "******** 4", "[Username]", "[Display Name]", "[email address]", "Referral Code Val"};

// ENTER asks for a submit only when none of these is blank.
const std::array<const char*, 2> LOGIN_FIELDS = {"login_user", "login_pass"};
// reg_referral is left out, so an empty referral code does not hold back a registration.
const std::array<const char*, 4> REGISTER_FIELDS = {"reg_email", "reg_user", "reg_display", "reg_pass"};
// Field id to session key. This table also decides what counts as a profile field, since
// is_profile_edit_field just asks whether a key is found here.
const std::array<std::pair<const char*, const char*>, 4> PROFILE_EDIT_FIELDS = {{
    {"profile_display", "display_name"},
    {"profile_username", "username"},
    {"profile_email", "email"},
    {"profile_referral", "referred_by"},
}};

// Strips ASCII blanks only; a no-break space at either end stays part of the value.
std::string trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// Lower-cases one code point at a time, so "Bob" equals "BOB", while a pair such as "ß" and "ss"
// stays different.
std::u32string fold(std::string_view s) {
  std::u32string out = utf8_decode(s);
  for (char32_t& c : out) c = static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
  return out;
}

// A missing or null key reads as empty text. A value that is not a string is shown as its JSON, so
// the number 42 gives "42".
std::string session_text(const Json& session, std::string_view key) {
  auto it = session.find(key);
  if (it == session.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// Null means the id is not a profile field. The result points at a string literal, so callers may
// keep it.
const char* session_key_of(std::string_view field_id) {
  for (const auto& [field, key] : PROFILE_EDIT_FIELDS)
    if (field_id == field) return key;
  return nullptr;
}

// Accepts letters and the three Unicode number classes, so "²" passes here although
// is_decimal_digit refuses it.
bool is_alnum(char32_t c) {
  if (detail::is_letter(c)) return true;
  const auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  return cat == UTF8PROC_CATEGORY_ND || cat == UTF8PROC_CATEGORY_NL || cat == UTF8PROC_CATEGORY_NO;
}

// A one-line text in the fields' Lilita One, anchored at its centre, y down.
engine::TextboxOptions centred_text(double size, const engine::Color& color, const engine::Vec3& at) {
  engine::TextboxOptions t;
  t.font_type = INPUT_FONT;
  t.font_size = size;
  t.color = color;
  t.y_down = true;
  // Callers that want left-aligned text have to add half the measured width to its left edge, as
  // draw_field and draw_form_error do.
  t.anchor = "center";
  t.position = at;
  return t;
}

// Takes the decimal digits of any script, not just 0 to 9.
bool is_decimal_digit(char32_t c) {
  return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_ND;
}

// substr shortens its count to what is there, so a text shorter than the prefix compares unequal
// instead of throwing.
bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The rectangle's own size wins over the box size. The last fallback, 200 here and 40 below, keeps
// an unsized object from collapsing to nothing.
double box_w(const EditorObject& o) { return o.rect_w > 0 ? o.rect_w : (o.box_width > 0 ? o.box_width : 200); }
double box_h(const EditorObject& o) { return o.rect_h > 0 ? o.rect_h : (o.box_height > 0 ? o.box_height : 40); }

}  // namespace

// The reference is to static storage and stays valid. An unknown id gets a default-constructed
// spec instead of an error, so callers that must tell the difference use is_known_field.
const FieldSpec& field_spec(std::string_view field_id) {
  static const FieldSpec fallback{};
  for (const FieldRow& row : FIELD_SPECS)
    if (field_id == row.id) return row.spec;
  return fallback;
}

bool is_known_field(std::string_view field_id) {
  return std::any_of(FIELD_SPECS.begin(), FIELD_SPECS.end(), [&](const FieldRow& r) { return field_id == r.id; });
}

// The returned view points into the table's literals, not into object_name, so it outlives the
// object that was asked about. Empty means the object is no text field.
std::string_view field_of_object(std::string_view object_name) {
  if (object_name.empty()) return {};
  for (const auto& [name, field] : OBJECT_TO_FIELD)
    if (object_name == name) return field;
  return {};
}

bool is_profile_edit_field(std::string_view field_id) { return session_key_of(field_id) != nullptr; }

// If the font cannot be measured, 0.55 of the size is assumed per character: ten characters at 20
// give 110. Layout then continues with an estimate instead of failing.
double measure_input_text(std::string_view text, double font_size) {
  if (text.empty()) return 0;
  try {
    return scene::measure_text_width(text, INPUT_FONT, font_size, false);
  } catch (const std::exception&) {
    return static_cast<double>(utf8_length(text)) * font_size * 0.55;
  }
}

// Picks the slice [start, end) of a one-line text that a box of max_w can show, in characters. It
// moves the previous start only as far as needed, so the text does not jump while the caret moves
// inside the view. With characters 10 wide, max_w 50, ten characters, caret 8 and prev_start 0,
// the result is {3, 8}.
FieldLineView fit_field_line(std::u32string_view shown, std::optional<std::size_t> caret, std::size_t prev_start,
                             double max_w, const WidthFn& width) {
  const std::size_t n = shown.size();
  // The binary searches below rely on this width not shrinking when a span gets longer.
  const auto span_w = [&](std::size_t a, std::size_t b) {
    return a >= b ? 0.0 : width(utf8_encode(shown.substr(a, b - a)));
  };
  // A text that fits is shown from its first character, whatever the earlier scroll was.
  if (span_w(0, n) <= max_w) return {0, n};
  // Without a caret the view starts at 0, so a field that loses focus shows its beginning again.
  std::size_t start = 0;
  if (caret) {
    const std::size_t c = std::min(*caret, n);
    // A caret moved left of the old view pulls the start along with it; min also covers a start
    // left over from a longer text.
    start = std::min(prev_start, c);
    if (span_w(start, c) > max_w) {
      // The caret ran past the right edge: the first start from which the text up to it fits.
      std::size_t lo = start + 1, hi = c;
      // The old start is known not to fit, so the search begins one further on. hi may reach the
      // caret itself, where the span is empty and has width 0.
      while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (span_w(mid, c) <= max_w) hi = mid;
        else lo = mid + 1;
      }
      start = lo;
    }
    // Example with characters 10 wide and max_w 50: six characters are left, the start was 3 and
    // the caret is at 6. The rest from 2 is 40 wide, so the search slides the start back to 1,
    // from where exactly 50 are used.
    if (start > 0 && span_w(start - 1, n) <= max_w) {
      // The text shrank: slide back as far as the rest still fits.
      std::size_t lo = 0, hi = start - 1;
      while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (span_w(mid, n) <= max_w) hi = mid;
        else lo = mid + 1;
      }
      start = lo;
    }
  }
  std::size_t lo = start, hi = n;
  while (lo < hi) {
    // Rounded up because lo = mid keeps mid: with hi = lo + 1, rounding down would pick lo again
    // and loop forever.
    const std::size_t mid = (lo + hi + 1) / 2;
    if (span_w(start, mid) <= max_w) lo = mid;
    else hi = mid - 1;
  }
  // When not even one character fits, start and end are equal and nothing is shown.
  return {start, lo};
}

// Transparency works as opacity here: 0 is invisible, so an object faded to 0.01 or less does not
// keep its field focused. Without a model or a state no field counts as shown.
bool field_shown(PlayProject& project, std::string_view field_id) {
  if (!project.model || project.model->states.empty() || field_id.empty()) return false;
  try {
    for (const EditorObject* o : runtime::visible(project))
      if (o->transparency > 0.01 && field_of_object(o->name) == field_id) return true;
  } catch (const std::exception&) {
    return true;  // a listing that fails leaves the focus where it was
  }
  return false;
}

TextInput::TextInput(TextInputDeps deps) : deps_(std::move(deps)) {}

// ---- service guards ------------------------------------------------------------------------------

std::optional<Json> TextInput::session() {
  // Yields the user only when logged_in is present and is the boolean true. A missing service, an
  // odd reply and an exception all read as logged out, so callers have one case to handle.
  if (!deps_.accounts) return std::nullopt;
  try {
    Json s = deps_.accounts->current_user();
    if (!s.is_object()) return std::nullopt;
    auto it = s.find("logged_in");
    if (it == s.end() || !it->is_boolean() || !it->get<bool>()) return std::nullopt;
    return s;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool TextInput::email_change_pending() {
  // A failing or absent service counts as no pending change, so the e-mail field then behaves as a
  // plain address field.
  if (!deps_.profile) return false;
  try {
    return deps_.profile->get_pending_email_change().has_value();
  } catch (const std::exception&) {
    return false;
  }
}

bool TextInput::purchase_confirm_up() {
  // An unset callback and one that throws both mean no confirmation is open.
  try {
    return deps_.purchase_confirm_active && deps_.purchase_confirm_active();
  } catch (const std::exception&) {
    return false;
  }
}

bool TextInput::profile_edit_pending() {
  try {
    return deps_.profile_edit_pending && deps_.profile_edit_pending();
  } catch (const std::exception&) {
    return false;
  }
}

void TextInput::print(std::string_view line) {
  if (deps_.console) deps_.console(line);
}

// ---- values and focus ----------------------------------------------------------------------------

std::string TextInput::get(std::string_view field_id) const {
  auto it = values_.find(field_id);
  return it == values_.end() ? std::string() : it->second;
}

// Does not touch the caret, so a shorter value can leave it past the end until clamp_caret runs.
// Each write to the chat draft raises draft_rev_, even when the text is the same.
void TextInput::set(std::string_view field_id, std::string value) {
  if (field_id == "chat_draft") ++draft_rev_;
  values_.insert_or_assign(std::string(field_id), std::move(value));
}

// Once the entry is gone its length counts as 0, so clamping puts the caret of a focused field at
// 0.
void TextInput::clear_value(std::string_view field_id) {
  auto it = values_.find(field_id);
  if (it != values_.end()) values_.erase(it);
  if (field_id == "chat_draft") ++draft_rev_;
  if (focused_ && *focused_ == field_id) clamp_caret();
}

// The form error and any submit or commit request still waiting are left as they are.
void TextInput::clear_all_values() {
  values_.clear();
  ++draft_rev_;
  clear_focus();
}

// The typed value stays in values_; callers that want the saved one back have to set it
// themselves.
void TextInput::clear_focus() {
  focused_.reset();
  caret_ = 0;
}

// The caret counts characters, not bytes: in "aé" it ranges from 0 to 2 although the text has 3
// bytes. Without focus it is forced to 0.
void TextInput::clamp_caret() {
  int len = 0;
  if (focused_) {
    const auto it = values_.find(*focused_);
    if (it != values_.end()) len = static_cast<int>(utf8_length(it->second));
  }
  caret_ = std::clamp(caret_, 0, len);
}

void TextInput::focus_common(std::string_view field_id) {
  focused_ = std::string(field_id);
  // Creates an empty entry for a field not typed in yet and leaves an existing value alone.
  // Placing the caret is up to the caller.
  values_.try_emplace(std::string(field_id));
}

// While an e-mail change waits for its code, entering the e-mail field empties it so that the code
// can be typed there. It acts only when focus arrives; doing so on a later click would wipe a
// half-typed code.
bool TextInput::email_code_rule(std::string_view field_id, bool newly_focused) {
  if (field_id != "profile_email" || !newly_focused || !email_change_pending()) return false;
  set(field_id, "");
  caret_ = 0;
  // A message the e-mail field already shows, such as a refused code, is not replaced by the
  // prompt.
  if (form_error_.empty() || form_error_field_ != "profile_email") set_form_error(EMAIL_CODE_PROMPT, "profile_email");
  return true;
}

// Focus by mouse. False means the object is no field or the chat draft is blocked, and the current
// focus is then untouched.
bool TextInput::focus_object(std::string_view object_name, std::optional<double> click_x) {
  const std::string_view field = field_of_object(object_name);
  if (field.empty()) return false;
  if (field == "chat_draft" && block_chat_draft_) return false;
  const bool was_focused = focused_ && *focused_ == field;
  focus_common(field);
  // The value was just emptied and the caret set to 0, so the click position no longer means
  // anything.
  if (email_code_rule(field, !was_focused)) return true;
  if (click_x) {
    set_caret_from_x(object_name, *click_x);
  } else if (!was_focused) {
    // Without a click position, a field gaining focus gets its caret at the end; one that already
    // had focus keeps its caret.
    caret_ = static_cast<int>(utf8_length(get(field)));
  } else {
    clamp_caret();
  }
  // Returning to a login or registration field dismisses the message. A profile field's message
  // stays until its text is edited or the edit ends.
  if (starts_with(field, "login_") || starts_with(field, "reg_")) clear_form_error();
  return true;
}

// Focus by id, as focus_next uses it; the caret goes to the end of the value. An unknown id is
// refused before any state changes.
bool TextInput::focus_field(std::string_view field_id) {
  if (!is_known_field(field_id)) return false;
  const bool newly = !focused_ || *focused_ != field_id;
  focus_common(field_id);
  email_code_rule(field_id, newly);
  // Measured after email_code_rule, which may have emptied the field.
  caret_ = static_cast<int>(utf8_length(get(field_id)));
  if (field_id == "chat_draft") {
    chat_draft_scroll_ = 1'000'000'000;  // the next draw clamps it to the last page
    chat_draft_follow_end_ = true;
  }
  if (starts_with(field_id, "login_") || starts_with(field_id, "reg_")) clear_form_error();
  return true;
}

// A password keeps its length when masked, so a caret index means the same position in the shown
// text as in the value.
std::string TextInput::shown_text(std::string_view field_id) const {
  const std::string value = get(field_id);
  if (!field_spec(field_id).password) return value;
  // A round dot per character: an asterisk in the fields' face is a small mark above the middle.
  std::string dots;
  const std::size_t n = utf8_length(value);
  // The dot takes three bytes in UTF-8.
  dots.reserve(n * 3);
  for (std::size_t i = 0; i < n; ++i) dots += "\u25CF";
  return dots;
}

// Works from the text edge and the visible slice that the last draw_field stored for this field.
// With two boxes for one field, the one drawn last supplies both.
void TextInput::set_caret_from_x(std::string_view object_name, double click_x) {
  std::string field(field_of_object(object_name));
  if (field.empty()) {
    if (!focused_) return;
    field = *focused_;
  }
  const std::string shown = shown_text(field);
  const auto left = text_left_.find(field);
  if (left == text_left_.end()) {
    // The field has not been drawn yet, so there is no edge to measure from and the caret goes to
    // the end.
    caret_ = static_cast<int>(utf8_length(get(field)));
    clamp_caret();
    return;
  }
  // The click picks among the characters the box showed, which a long text has scrolled.
  const std::size_t n = utf8_length(shown);
  FieldLineView view{0, n};
  if (const auto v = field_view_.find(field); v != field_view_.end()) {
    // The value may have become shorter since that draw, so the stored slice is cut to the present
    // length.
    view.start = std::min(v->second.start, n);
    view.end = std::clamp(v->second.end, view.start, n);
  }
  const double rel = click_x - left->second;
  std::size_t best = view.start;
  // A click at or left of the text's edge keeps the first visible position. Otherwise the nearest
  // character boundary wins: with characters 10 wide and rel 17, the distances are 17, 7, 3 and
  // 13, so the caret lands after the second. On a tie the earlier boundary stays.
  if (rel > 0) {
    double best_d = std::abs(rel);
    for (std::size_t i = view.start + 1; i <= view.end; ++i) {
      const double d = std::abs(rel - measure_input_text(utf8_substr(shown, view.start, i - view.start)));
      if (d < best_d) {
        best_d = d;
        best = i;
      }
    }
  }
  caret_ = static_cast<int>(best);
  clamp_caret();
}

// True only when a focus was actually dropped.
bool TextInput::drop_hidden_focus(PlayProject& project) {
  if (!focused_ || field_shown(project, *focused_)) return false;
  clear_focus();
  return true;
}

std::vector<std::string> TextInput::visible_input_fields(PlayProject* project) {
  std::vector<std::string> out;
  if (!project) return out;
  struct Row {
    double y, x;
    std::string id;
  };
  std::vector<Row> rows;
  try {
    for (EditorObject* o : runtime::visible(*project)) {
      const std::string_view field = field_of_object(o->name);
      if (field.empty() || (field == "chat_draft" && block_chat_draft_)) continue;
      // When several objects stand for one field, the first one listed gives its position, so Tab
      // stops at the field once.
      if (std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.id == field; })) continue;
      rows.push_back({o->y, o->x, std::string(field)});
    }
  } catch (const std::exception&) {
    return out;
  }
  // Reading order: smaller y first, then smaller x. The y values are compared exactly, so boxes
  // meant as one row need the same y. Full ties keep the listing order.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  for (Row& r : rows) out.push_back(std::move(r.id));
  return out;
}

bool TextInput::focus_next(PlayProject* project, bool reverse) {
  const std::vector<std::string> fields = visible_input_fields(project);
  if (fields.empty()) return false;
  const auto n = static_cast<std::ptrdiff_t>(fields.size());
  // Used when nothing is focused or the focused field is not in the list: start at the first
  // field, or at the last when going backwards.
  std::ptrdiff_t next = reverse ? n - 1 : 0;
  if (focused_) {
    auto it = std::find(fields.begin(), fields.end(), *focused_);
    if (it != fields.end()) {
      const std::ptrdiff_t i = it - fields.begin();
      // The remainder of a negative number is negative in C++, so n is added before the second
      // one: stepping back from 0 among three fields gives -1, then 2.
      next = ((reverse ? i - 1 : i + 1) % n + n) % n;
    }
  }
  return focus_field(fields[static_cast<std::size_t>(next)]);
}

// True means the key was used up here, even if it changed nothing. Tab is refused so that the
// caller can move the focus with focus_next.
bool TextInput::handle_key(std::string_view key) {
  if (key == "TAB" || key == "SHIFT_TAB") return false;
  if (!focused_) return false;
  const std::string field = *focused_;
  // A blocked draft swallows its keys instead of letting them through to something else.
  if (field == "chat_draft" && block_chat_draft_) return true;
  // set may have replaced the value since the last key, and the byte offsets below need a caret
  // inside it.
  clamp_caret();
  std::string value = get(field);
  const int len = static_cast<int>(utf8_length(value));
  const bool profile = is_profile_edit_field(field);

  if (key == "ESCAPE") {
    if (profile) {
      // Escape gives a profile field its saved value back; other fields keep what was typed.
      // Without a session there is nothing to restore.
      if (auto s = session()) set(field, session_text(*s, session_key_of(field)));
      if (field == "profile_referral" && email_change_pending())
        set_form_error(EMAIL_CODE_PROMPT, "profile_email");
      else
        clear_form_error();
    }
    clear_focus();
    return true;
  }
  if (key == "LEFT") {
    caret_ = std::max(0, caret_ - 1);
    return true;
  }
  if (key == "RIGHT") {
    caret_ = std::min(len, caret_ + 1);
    return true;
  }
  if (key == "HOME") {
    caret_ = 0;
    return true;
  }
  if (key == "END") {
    caret_ = len;
    return true;
  }
  if (key == "BACKSPACE") {
    if (caret_ > 0) {
      // The caret counts characters but erase needs bytes. In "aé" with the caret at 2 the offsets
      // are 1 and 3, so both bytes of "é" go together.
      const std::size_t at = utf8_byte_offset(value, static_cast<std::size_t>(caret_ - 1));
      const std::size_t to = utf8_byte_offset(value, static_cast<std::size_t>(caret_));
      value.erase(at, to - at);
      set(field, value);
      --caret_;
      // len is the length before the erase, so this is true when the caret now sits at the end of
      // the draft.
      if (field == "chat_draft" && caret_ == len - 1) chat_draft_follow_end_ = true;
    }
    if (profile) clear_form_error();
    return true;
  }
  if (key == "DELETE") {
    // The character after the caret goes, so the caret keeps its index; at the end there is
    // nothing to delete.
    if (caret_ < len) {
      const std::size_t at = utf8_byte_offset(value, static_cast<std::size_t>(caret_));
      const std::size_t to = utf8_byte_offset(value, static_cast<std::size_t>(caret_ + 1));
      value.erase(at, to - at);
      set(field, value);
    }
    return true;
  }
  if (key == "ENTER") {
    const bool login = starts_with(field, "login_");
    const bool reg = starts_with(field, "reg_");
    // With the required fields filled in, the submit button's name is left for take_auth_submit
    // and the focus stays. With one blank, control falls through to the end of this block and
    // ENTER just drops the focus.
    if (login || reg) {
      bool all = true;
      const auto check = [&](const auto& list) {
        for (const char* f : list)
          if (trim(get(f)).empty()) all = false;
      };
      if (login) check(LOGIN_FIELDS); else check(REGISTER_FIELDS);
      if (all) {
        pending_auth_submit_ = login ? LOGIN_SUBMIT_BTN : REGISTER_SUBMIT_BTN;
        return true;
      }
    }
    if (profile) {
      // Only a request is left here for take_profile_commit. The focus must stay, because
      // request_profile_commit reads the field to save from it.
      pending_profile_commit_ = true;
      return true;
    }
    clear_focus();
    return true;
  }
  const std::u32string cps = utf8_decode(key);
  // Anything other than one character, such as the name of a key not handled above, is left to the
  // caller.
  if (cps.size() != 1) return false;
  // A stray byte decodes as one replacement character: pieces of a sequence typed one by one must
  // not join inside the value into a character the caret never counted.
  if (utf8_encode(cps) != key) return true;
  const char32_t c = cps[0];
  bool take = true;
  // The last-four field takes digits only, the username letters, numbers, "_" and "-". A refused
  // character is still used up.
  if (field == "pay_last4") take = is_decimal_digit(c);
  if (field == "profile_username") take = is_alnum(c) || c == U'_' || c == U'-';
  if (take && profile) clear_form_error();
  // Typing stops at max_len characters, not bytes. The limit is applied here, while set stores a
  // value of any length.
  if (!take || len >= field_spec(field).max_len) return true;
  value.insert(utf8_byte_offset(value, static_cast<std::size_t>(caret_)), key);
  set(field, value);
  ++caret_;
  if (field == "chat_draft") chat_draft_follow_end_ = true;
  return true;
}

std::optional<std::string> TextInput::take_auth_submit() {
  std::optional<std::string> out = std::move(pending_auth_submit_);
  // A moved-from optional still holds a value, so without the reset the same submit would be
  // reported again.
  pending_auth_submit_.reset();
  return out;
}

// Reading the request also clears it, so one ENTER leads to one commit.
bool TextInput::take_profile_commit() {
  const bool out = pending_profile_commit_;
  pending_profile_commit_ = false;
  return out;
}

// Without an id it judges the focused field; without a session nothing is dirty. Blanks at the
// ends are ignored.
bool TextInput::profile_field_dirty(std::optional<std::string_view> field_id) {
  std::string field = field_id ? std::string(*field_id) : focused_.value_or("");
  const char* key = session_key_of(field);
  if (!key) return false;
  const auto s = session();
  if (!s) return false;
  const std::string typed = trim(get(field));
  const std::string saved = trim(session_text(*s, key));
  // Case matters in a display name: "Bob" to "bob" is a change there, but not for a username or an
  // e-mail address.
  if (field == "profile_display") return typed != saved;
  return fold(typed) != fold(saved);
}

// An empty optional means the object is no text field, while an empty string means the field is
// blank. Passwords come back as dots.
std::optional<std::string> TextInput::display_for_object(std::string_view object_name) const {
  const std::string_view field = field_of_object(object_name);
  if (field.empty()) return std::nullopt;
  return shown_text(field);
}

// project.model has to be set; draw checks that before calling. Only the first state's objects are
// gone through.
void TextInput::hide_inbox_placeholders(PlayProject& project) {
  if (project.model->states.empty()) return;
  for (auto& o : project.model->states.front()->objects) {
    for (const char* name : INBOX_PLACEHOLDER_NAMES) {
      if (o->name != name) continue;
      o->transparency = 0;
      o->has_hitbox = false;
    }
  }
}

// Runs on each draw to bring the profile fields in line with the account, while keeping away from
// text the user is still working on.
void TextInput::sync_from_session() {
  const auto s = session();
  if (!s) return;
  // While a confirmation is open the fields go on showing the typed values, which the session does
  // not have yet.
  if (!profile_edit_pending()) {
    for (const auto& [field, key] : PROFILE_EDIT_FIELDS) {
      if (focused_ && *focused_ == field) continue;
      // The typed referral code stays while its save is running, and afterwards while its refusal
      // is shown, so the message still matches the text beside it.
      if (field == std::string_view(PROFILE_REFERRAL_FIELD) &&
          (referral_save_.busy() || form_error_field_ == PROFILE_REFERRAL_FIELD))
        continue;
      auto it = values_.find(std::string_view(field));
      // With no focus, values are refreshed from the session. While some other field is being
      // edited, only missing or empty ones are filled.
      if (it == values_.end() || it->second.empty() || !focused_) set(field, session_text(*s, key));
    }
  }
  // Only an empty banner takes the prompt back: a refused code (the email field's own message)
  // stays until the user types again.
  if ((!focused_ || *focused_ != "profile_email") && email_change_pending() &&
      (form_error_.empty() || form_error_ == EMAIL_CODE_PROMPT))
    set_form_error(EMAIL_CODE_PROMPT, "profile_email");
}

// Resizes around a fixed left edge although x is the centre: a box at x 300 and 200 wide starts at
// 200, so growing to 260 moves x to 330.
void TextInput::fit_box_keep_left(EditorObject& o, std::string_view text, std::optional<double> max_right) {
  const double width = o.rect_w > 0 ? o.rect_w : o.box_width;
  if (width < 1) return;
  // The first width seen becomes the minimum. Taking the current width each time would make every
  // growth permanent, and the box would not shrink back.
  auto first = o.extras.find(EMAIL_FIRST_WIDTH);
  if (first == o.extras.end() || !first->second.is_number())
    first = o.extras.insert_or_assign(EMAIL_FIRST_WIDTH, Json(width)).first;
  const double minimum = first->second.get<double>();
  const double pl = o.pad_left > 0 ? o.pad_left : 14;
  const double pr = o.pad_right > 0 ? o.pad_right : 14;
  const double left = o.x - width / 2;
  double needed = std::max(minimum, measure_input_text(text) + pl + pr + 2 + 4);
  // The limit can stop growth but does not push the box below its first width.
  if (max_right) needed = std::max(minimum, std::min(needed, *max_right - left));
  // Differences under half a unit are ignored, so an unchanged text does not rewrite the geometry
  // on each draw.
  if (std::abs(needed - width) < 0.5) return;
  o.box_width = needed;
  o.rect_w = needed;
  o.x = left + needed / 2;
  try {
    model::rectangle_sync_from_center(o);
  } catch (const std::exception&) {
    // If the model helper throws, the edges are worked out here so that they still agree with the
    // new centre and width.
    o.rect_x0 = left;
    o.rect_x1 = left + needed;
    o.rect_y0 = o.y - box_h(o) / 2;
    o.rect_y1 = o.y + box_h(o) / 2;
  }
}

// Caches the visible text and its measurements, and measures again only when the value, the caret
// or the room changes. The result is a reference into drawn_lines_.
const TextInput::DrawnLine& TextInput::line_for(const EditorObject& o, std::string_view field, double max_w) {
  static const std::string none;
  const auto value_it = values_.find(field);
  const std::string& value = value_it == values_.end() ? none : value_it->second;
  std::optional<std::size_t> caret;
  if (focused_ && *focused_ == field) caret = static_cast<std::size_t>(caret_);
  // Keyed by object rather than field: two boxes may show one field at different widths and need
  // their own scroll.
  auto [slot, fresh] = drawn_lines_.try_emplace(o.name);
  DrawnLine& d = slot->second;
  if (!fresh && d.value == value && d.caret == caret && d.max_w == max_w) return d;
  d.value = value;
  d.caret = caret;
  d.max_w = max_w;
  const std::u32string shown =
      field_spec(field).password ? std::u32string(utf8_length(value), U'\u25CF') : utf8_decode(value);
  // The previous start goes back in, which is how a long text keeps its scroll between key
  // presses.
  d.view = fit_field_line(shown, caret, d.view.start, max_w, [](std::string_view t) { return measure_input_text(t); });
  const std::u32string_view seen = std::u32string_view(shown).substr(d.view.start, d.view.end - d.view.start);
  d.text = utf8_encode(seen);
  d.text_w = measure_input_text(d.text);
  d.caret_w = 0;
  if (caret) {
    // The caret index is for the whole text; subtracting the view's start makes it an offset into
    // the visible part.
    const std::size_t at = std::clamp(*caret, d.view.start, d.view.end) - d.view.start;
    d.caret_w = at == seen.size() ? d.text_w : measure_input_text(utf8_encode(seen.substr(0, at)));
  }
  return d;
}

void TextInput::draw_field(engine::DrawApi& renderer, PlayProject& project, EditorObject& o, std::string_view field,
                           bool caret_on) {
  const bool focused = focused_ && *focused_ == field;
  // line_for turns the caret into an unsigned size, so it has to be in range first.
  if (focused) clamp_caret();
  if (field == "profile_email") {
    // The box grows for a long address, but not out of the Profile card: beyond that the text
    // scrolls like any other field's.
    std::optional<double> max_right;
    if (const EditorObject* card = project.find_first(PROFILE_CARD))
      max_right = card->x + box_w(*card) / 2 - EMAIL_CARD_INSET;
    fit_box_keep_left(o, get(field), max_right);
  }
  const double w = box_w(o);
  const double h = box_h(o);
  // The text keeps the same inset on both sides: nothing typed draws outside the box.
  const double left = o.x - w / 2 + INPUT_PAD_X;
  const double max_w = std::max(0.0, w - 2 * INPUT_PAD_X);
  // Kept for set_caret_from_x. It is stored after the e-mail box was resized, so it matches what
  // is about to be drawn.
  if (auto it = text_left_.find(field); it != text_left_.end()) it->second = left;
  else text_left_.emplace(std::string(field), left);
  const DrawnLine& d = line_for(o, field, max_w);
  if (auto it = field_view_.find(field); it != field_view_.end()) it->second = d.view;
  else field_view_.emplace(std::string(field), d.view);
  if (!d.text.empty()) {
    renderer.draw_textbox(d.text, centred_text(INPUT_FONT_SIZE, TEXT_COLOR, {left + d.text_w / 2, o.y, 0}));
  } else if (const std::string& hint = field_spec(field).placeholder; !hint.empty() && d.value.empty()) {
    // The value is tested as well as the visible text, because a box too narrow for one character
    // shows nothing although something was typed. A hint wider than the room is left out rather
    // than cut.
    const double hint_w = measure_input_text(hint);
    if (hint_w <= max_w)
      renderer.draw_textbox(hint, centred_text(INPUT_FONT_SIZE, PLACEHOLDER_COLOR, {left + hint_w / 2, o.y, 0}));
  }
  if (focused && caret_on) {
    engine::RectangleOptions r;
    r.color = TEXT_COLOR;
    r.fill = true;
    r.transparency = 1;
    r.center = engine::Vec3{left + d.caret_w + 2, o.y, 0};
    // The caret takes 62% of the box height, up to 21: a box 30 high gives 18.6, one 40 high gives
    // 21.
    r.lengths = engine::RectLengths{CARET_W, std::min(h * 0.62, 21.0)};
    renderer.draw_rectangle(r);
  }
}

void TextInput::draw(engine::DrawApi& renderer, PlayProject& project) {
  // Done before the model check, so a finished referral save is applied even when there is nothing
  // to draw.
  poll_background();
  if (frame_hook_) frame_hook_(project);
  if (!project.model || project.model->states.empty()) return;
  // Has to come before the fields are drawn, or a changed account would show one draw late.
  sync_from_session();
  hide_inbox_placeholders(project);
  const std::vector<EditorObject*>* objects = nullptr;
  try {
    objects = &runtime::visible(project);
  } catch (const std::exception&) {
    return;
  }
  // While the change-password panel is open, only its three fields are drawn or keep the focus;
  // the page's fields under it are skipped.
  const bool cp_open = change_password_active(project);
  const auto is_chg = [](std::string_view f) { return f == "chg_current" || f == "chg_new" || f == "chg_repeat"; };
  if (cp_open && focused_ && !is_chg(*focused_)) clear_focus();
  drop_hidden_focus(project);
  const double now = deps_.clock ? deps_.clock()
                                 : std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Even half-cycles show the caret, odd ones hide it: at 1 s the product is 2.3, so it is on; at
  // 0.5 s it is 1.15, so it is off.
  const bool caret_on = static_cast<long long>(std::floor(now * CARET_BLINK_HZ * 2)) % 2 == 0;
  bool draft_drawn = false;
  for (EditorObject* o : *objects) {
    const std::string_view field = field_of_object(o->name);
    if (field.empty()) continue;
    if (cp_open && !is_chg(field)) continue;
    if (field == "chat_draft") {
      // Several objects map to the draft, but only the first one listed draws it.
      if (!draft_drawn) draw_chat_draft(renderer, *o, caret_on);
      draft_drawn = true;
      continue;
    }
    try {
      draw_field(renderer, project, *o, field, caret_on);
    } catch (const std::exception&) {
      // One field that cannot draw leaves the others drawn.
    }
  }
}

// ---- form error ----------------------------------------------------------------------------------

void TextInput::set_form_error(std::string_view message, std::string_view field_id) {
  std::string text = trim(message);
  if (parked_error_ && !text.empty() && text == parked_error_->text) {
    parked_error_->renewed = true;  // still answering the page it was put aside from
    return;
  }
  // A new text loses its page, and follow_form_error_page assigns one again. The same text sent
  // again keeps the page it first answered.
  if (text != form_error_) form_error_page_.reset();
  form_error_ = std::move(text);
  form_error_field_ = form_error_.empty() ? std::string() : std::string(field_id);
}

// A parked message is not touched; it lasts until follow_form_error_page drops or restores it.
void TextInput::clear_form_error() {
  form_error_.clear();
  form_error_field_.clear();
  form_error_page_.reset();
}

namespace {

// Has to equal what page_key builds when Profile is the only matching condition, including the
// trailing newline.
constexpr std::string_view PROFILE_PAGE_KEY = "Profile\n";

// The page and the panel over it that a message can answer.
std::string page_key(PlayProject& project) {
  // Joins the active page names in the model's order, each with a newline, so opening a panel over
  // a page changes the key. It is empty when no page can be told.
  std::string key;
  if (!project.model || project.model->at_forest_root() || project.model->states.empty()) return key;
  for (const auto& c : project.model->current().conditions) {
    if (c.active && (runtime::is_page_condition(c.name) || runtime::is_auth_page(c.name) ||
                     c.name == COND_CHANGE_PASSWORD)) {
      key += c.name;
      key += '\n';
    }
  }
  return key;
}

}  // namespace

// Ties a message to the page it appeared on. When the page changes, the message is parked; it
// returns only if its sender keeps repeating it through set_form_error until that page is back and
// the banner is free.
void TextInput::follow_form_error_page(PlayProject& project) {
  if (form_error_.empty() && !parked_error_) return;  // the common frame: nothing to follow
  const std::string page = page_key(project);
  if (parked_error_) {
    // Nobody repeated the message since the last call, so it is out of date and forgotten.
    if (!parked_error_->renewed) {
      parked_error_.reset();
    } else if (parked_error_->page == page && form_error_.empty()) {
      form_error_ = std::move(parked_error_->text);
      form_error_field_ = std::move(parked_error_->field);
      form_error_page_ = page;
      parked_error_.reset();
    } else {
      // Uses up this renewal; the message must be sent again before the next call to survive it.
      parked_error_->renewed = false;
    }
  }
  if (form_error_.empty()) return;
  if (!form_error_page_) {
    // A profile field's message answers the Profile page wherever it was set (the e-mail code
    // prompt is renewed from any page).
    form_error_page_ = is_profile_edit_field(form_error_field_) ? std::string(PROFILE_PAGE_KEY) : page;
  }
  if (*form_error_page_ != page) {
    // The key is copied before clear_form_error resets the optional that holds it.
    parked_error_ = ParkedError{std::move(form_error_), std::move(form_error_field_), *form_error_page_, false};
    clear_form_error();
  }
}

namespace {

double error_width(std::string_view text) {
  return scene::measure_text_width(text, INPUT_FONT, ERROR_FONT_SIZE, false);
}

// The banner's lines, each within max_w (a word longer than that is broken).
std::vector<std::string> error_lines(std::string_view text, double max_w) {
  std::vector<std::string> lines;
  // At least 40 units are given to the wrapping, even where the place has less room or none.
  for (WrappedLine& l : wrap_chat_lines(text, std::max(max_w, 40.0), error_width)) lines.push_back(std::move(l.text));
  return lines;
}

}  // namespace

std::optional<TextInput::BannerPlace> TextInput::form_error_place(PlayProject& project) {
  if (form_error_.empty() || !project.model) return std::nullopt;
  model::EditorModel& m = *project.model;
  // The window's edges in design units, less a margin: no line runs past them.
  const double x_min = project.view.x0 + BANNER_MARGIN;
  const double x_max = project.view.x0 + project.view.w - BANNER_MARGIN;
  const auto centred = [&](double x, double y, bool overlay) {
    // A centred line spreads both ways, so its room is twice the shorter side. In a window from 0
    // to 1000, x 511 has 497 to the left and 475 to the right, which gives 950.
    return BannerPlace{x, y, std::max(0.0, 2 * std::min(x - x_min, x_max - x)), false, overlay};
  };
  // Tested before the pages, because the panel lies over one whose condition may still be on.
  if (change_password_active(project)) {
    if (EditorObject* b = project.find_first("Change Password 2")) return centred(b->x, b->y - box_h(*b), true);
    return centred(750, 690, true);
  }
  if (runtime::cond_on(m, "Login")) return centred(511, 610, false);
  if (runtime::cond_on(m, "Register")) return centred(531, 800, false);
  if (runtime::cond_on(m, "Profile")) {
    // The banner stands 14 to the right of the first of these objects that exists; 756 serves when
    // none does.
    double left = 756;
    const auto right_edge = [](const EditorObject& o) {
      const double w = o.rect_w > 0 ? o.rect_w : (o.box_width > 0 ? o.box_width : 0);
      return o.x + w / 2;
    };
    if (EditorObject* p = project.find_first("Profile Panel")) left = right_edge(*p) + 14;
    else if (EditorObject* u = project.find_first("Rect 47")) left = right_edge(*u) + 14;
    else if (EditorObject* d = project.find_first("Prof Display Box")) left = right_edge(*d) + 14;
    struct Row {
      const char* field;
      const char* label;
      double y;
    };
    static constexpr std::array<Row, 4> rows = {{{"profile_display", "Display Name:", 322.9},
                                                  {"profile_username", "Username:", 378.5},
                                                  {"profile_email", "Email:", 434.0},
                                                  {"profile_referral", "Referral Code:", 322.9}}};
    // A message whose field has no row here, or that has no field, stands beside the display name.
    const char* label = "Display Name:";
    double y = 322.9;
    for (const Row& r : rows)
      if (form_error_field_ == r.field) {
        label = r.label;
        y = r.y;
      }
    // The card limit answers the payment methods panel: beside its add button, not an account row.
    if (form_error_field_.empty() && form_error_ == payment_limit_text()) {
      label = "Add payment method 2";
      y = 992;
    }
    // The label's actual position wins over the table's y, which is only used when the label is
    // not found.
    if (EditorObject* l = project.find_first(label)) y = l->y;
    return BannerPlace{left, y, std::max(0.0, x_max - left), true, true};
  }
  return centred(705, 500, true);
}

std::optional<std::pair<engine::Vec3, bool>> TextInput::form_error_position(PlayProject& project) {
  const auto place = form_error_place(project);
  if (!place) return std::nullopt;
  // Returns the centre of the first line. A centred banner has it at place->x already; a
  // left-aligned one has to be wrapped and measured first.
  if (!place->left_aligned) return std::pair{engine::Vec3{place->x, place->y, 0}, place->overlay};
  const std::vector<std::string> lines = error_lines(utf8_substr(form_error_, 0, ERROR_SHOWN_MAX), place->max_w);
  return std::pair{engine::Vec3{place->x + error_width(lines.front()) / 2, place->y, 0}, place->overlay};
}

void TextInput::draw_form_error(engine::DrawApi& renderer, PlayProject& project) {
  try {
    // Comes before the placement, since it can park the message or bring one back.
    follow_form_error_page(project);
    const auto place = form_error_place(project);
    if (!place) return;
    const std::string shown = utf8_substr(form_error_, 0, ERROR_SHOWN_MAX);
    const std::vector<std::string> lines = error_lines(shown, place->max_w);
    double y = place->y;
    for (const std::string& line : lines) {
      const double x = place->left_aligned ? place->x + error_width(line) / 2 : place->x;
      const engine::TextboxOptions t = centred_text(ERROR_FONT_SIZE, ERROR_COLOR, {x, y, 0});
      if (place->overlay) renderer.draw_overlay_textbox(line, t);
      else renderer.draw_textbox(line, t);
      // Further lines go downwards from the place: 610, 633, 656.
      y += BANNER_LINE_PITCH;
    }
  } catch (const std::exception&) {
  }
}

// ---- hit areas -----------------------------------------------------------------------------------

void TextInput::ensure_input_hitboxes(PlayProject& project) {
  if (!project.model || project.model->states.empty()) return;
  for (auto& o : project.model->states.front()->objects) {
    // Only objects that stand for a field are made clickable, and only in the first state.
    if (field_of_object(o->name).empty()) continue;
    o->has_hitbox = true;
    o->hitbox_defaults_seeded = true;
  }
}

// Returns the object's name, not the field id; callers pass it through field_of_object. Where
// boxes overlap, the last one listed wins, and the edges count as inside.
std::optional<std::string> TextInput::field_at_point(PlayProject& project, double sx, double sy) {
  if (!project.model) return std::nullopt;
  std::optional<std::string> hit;
  try {
    for (EditorObject* o : runtime::visible(project)) {
      if (field_of_object(o->name).empty()) continue;
      double x0, y0, x1, y1;
      try {
        const scene::Aabb a = scene::object_aabb(*o);
        x0 = a.x0; y0 = a.y0; x1 = a.x1; y1 = a.y1;
      } catch (const std::exception&) {
        // Unlike box_w and box_h there is no default size, so an unsized object covers just its
        // centre point.
        const double w = o->rect_w > 0 ? o->rect_w : o->box_width;
        const double h = o->rect_h > 0 ? o->rect_h : o->box_height;
        x0 = o->x - w / 2; x1 = o->x + w / 2; y0 = o->y - h / 2; y1 = o->y + h / 2;
      }
      if (sx >= x0 && sx <= x1 && sy >= y0 && sy <= y1) hit = o->name;
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return hit;
}

// ---- profile commit ------------------------------------------------------------------------------

void TextInput::revert_profile_field(std::string_view field_id) {
  // Without a session the typed text stays, but the focus is dropped either way.
  if (auto s = session(); s && session_key_of(field_id)) set(field_id, session_text(*s, session_key_of(field_id)));
  clear_focus();
}

// Ends the edit of the focused profile field. True means the press or key that caused it is used
// up, false lets it carry on. Changes other than a referral or an e-mail code are not saved here
// but handed to a confirmation.
bool TextInput::request_profile_commit(PlayProject& project) {
  if (!focused_ || !is_profile_edit_field(*focused_)) return false;
  const std::string field = *focused_;
  const auto s = session();
  if (!s || !deps_.profile) {
    clear_focus();
    return false;
  }
  // The press is used up and the field keeps both its focus and its text.
  if (purchase_confirm_up()) return true;
  const std::string typed = trim(get(field));
  try {
    if (field == "profile_referral") {
      if (typed == trim(session_text(*s, "referred_by"))) {
        clear_focus();
        return false;
      }
      // The save may go over the network: it runs off the main thread and its answer is applied
      // by poll_background. Meanwhile the press or key goes on as after a success.
      referral_save_.start([profile = deps_.profile, accounts = deps_.accounts, typed] {
        // Runs away from the main thread, so it holds copies of what it needs and touches no
        // member of TextInput.
        ReferralOutcome out;
        out.typed = typed;
        try {
          out.result = profile->apply_profile_change(PROFILE_REFERRAL_FIELD, typed);
          // Reads the code back from the account, so that the field can show what was stored
          // rather than what was typed.
          if (out.result.ok) out.stored = session_text(accounts->current_user(), "referred_by");
        } catch (const std::exception& e) {
          // An exception becomes a failed result, so poll_background handles it like any other
          // refusal.
          out.result = {false, e.what()};
        }
        return out;
      });
      clear_focus();
      return false;
    }
    const std::string saved = trim(session_text(*s, session_key_of(field)));
    const bool pending = field == "profile_email" && email_change_pending();
    // During a pending change the field can hold a code or another address. Only text shaped like
    // a code confirms; the rest goes on to the ordinary change below.
    if (pending && services::looks_like_email_code(typed)) {
      clear_focus();
      const OpResult r = deps_.profile->confirm_email_change(typed);
      if (r.ok) {
        // The session is read again because s was taken before the confirmation and still has the
        // old address.
        const auto after = session();
        set(field, after ? session_text(*after, "email") : saved);
        clear_form_error();
        print("[client] email change confirmed: " + r.message);
      } else {
        set(field, saved);
        set_form_error(r.message, "profile_email");
        print("[client] email code failed: " + r.message);
      }
      return true;
    }
    // The field was emptied for the code and left blank, so the saved address and the prompt come
    // back instead of an empty e-mail being sent.
    if (pending && typed.empty()) {
      set(field, saved);
      clear_focus();
      set_form_error(EMAIL_CODE_PROMPT, "profile_email");
      return true;
    }
    if (!profile_field_dirty(field)) {
      // Nothing changed, so no confirmation is needed; a pending change still gets its prompt
      // back.
      clear_focus();
      if (pending) set_form_error(EMAIL_CODE_PROMPT, "profile_email");
      else clear_form_error();
      return false;
    }
    // A refused value is put back before any confirmation opens. The message is set after the
    // revert and names the field, which places the banner beside it.
    const OpResult preview = deps_.profile->preview_profile_change(field, typed);
    if (!preview.ok) {
      revert_profile_field(field);
      set_form_error(preview.message, field);
      print("[client] profile " + field + " blocked: " + preview.message);
      return true;
    }
    clear_focus();
    bool opened = false;
    try {
      opened = deps_.open_profile_edit_confirm && deps_.open_profile_edit_confirm(project, field, saved, typed);
    } catch (const std::exception&) {
      opened = false;
    }
    // With the confirmation open, the typed text stays in the field and sync_from_session leaves
    // it alone while the edit is pending. If it did not open, the saved value returns.
    if (opened) clear_form_error();
    else revert_profile_field(field);
    return true;
  } catch (const std::exception&) {
    clear_focus();
    return false;
  }
}

// Applies the answer of the referral save once there is one; until then it does nothing.
void TextInput::poll_background() {
  std::optional<ReferralOutcome> done = referral_save_.take();
  if (!done) return;
  // The user may have gone back into the field while the save ran; the new typing is then not
  // overwritten.
  const bool editing = focused_ && *focused_ == PROFILE_REFERRAL_FIELD;
  if (done->result.ok) {
    if (!editing) set(PROFILE_REFERRAL_FIELD, done->stored.empty() ? done->typed : done->stored);
    clear_form_error();
  } else {
    // Naming the referral field also makes sync_from_session keep the refused code in view.
    set_form_error(done->result.message.empty() ? UNKNOWN_REFERRAL : done->result.message, PROFILE_REFERRAL_FIELD);
  }
}

bool TextInput::try_profile_click_outside(PlayProject& project, double sx, double sy) {
  if (!focused_ || !is_profile_edit_field(*focused_) || purchase_confirm_up()) return false;
  const auto hit = field_at_point(project, sx, sy);
  // Fields are compared, not objects, so a click on another object of the same field does not end
  // the edit.
  if (hit && field_of_object(*hit) == *focused_) return false;
  return request_profile_commit(project);
}

}  // namespace morlo::screens
