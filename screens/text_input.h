// screens/text_input.h — the client's text fields: every input box of the played project mapped to a
// logical field, their typed values, the one focus and its caret, the keys routed to it, the profile
// prefill, and the drawn text and caret. The same object holds the form error banner, the profile
// field commit and the input hit areas, since they share the field state.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "screens/background_call.h"
#include "shell/runtime/play_project.h"
#include "shell/runtime/screen_slots.h"

namespace morlo::services {
class Accounts;
class ProfileEdits;
}  // namespace morlo::services

namespace morlo::screens {

using runtime::EditorObject;
using runtime::PlayProject;

struct FieldSpec {
  std::string placeholder = {};
  bool password = false;
  int max_len = 64;
};

// The placeholder, masking and length limit of a field id; an unknown id gets the defaults.
const FieldSpec& field_spec(std::string_view field_id);
bool is_known_field(std::string_view field_id);
// The field id of an input object, or empty.
std::string_view field_of_object(std::string_view object_name);
bool is_profile_edit_field(std::string_view field_id);

// One line's width in scene pixels, measured the way the text is drawn (the renderer's own measure);
// characters x size x 0.55 when that measure is not at hand.
double measure_input_text(std::string_view text, double font_size = 20);

// The chat draft's wrapping: a line's source span in the draft (code points, end exclusive) and its
// shown text, which may end with a "-" the draft does not hold.
struct WrappedLine {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string text = {};
  bool operator==(const WrappedLine&) const = default;
};
using WidthFn = std::function<double(std::string_view text)>;

namespace detail {
// A letter in the Unicode sense.
bool is_letter(char32_t c);
bool looks_like_word(std::u32string_view word);
std::vector<std::size_t> hyphen_break_indexes(std::u32string_view word);
std::size_t fit_prefix(std::u32string_view text, double max_w, const WidthFn& width);
std::vector<WrappedLine> break_long_token(std::u32string_view word, std::size_t start, double max_w,
                                          const WidthFn& width);
}  // namespace detail
// Never empty; widths by the chat font ("arial" 16) unless a width function is given.
std::vector<WrappedLine> wrap_chat_lines(std::string_view text, double max_w, const WidthFn& width = {});

// The part of a one-line field's shown text that is drawn: code points [start, end), whole glyphs
// only, no wider than the box's inside.
struct FieldLineView {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const FieldLineView&) const = default;
};
// Scrolls a one-line text within max_w: with a caret, the view keeps the previous start while the
// caret stays in sight, follows the caret when it leaves, and slides back when the text shrinks so
// the box stays filled; without one (the field not focused) the text shows from its beginning.
FieldLineView fit_field_line(std::u32string_view shown, std::optional<std::size_t> caret, std::size_t prev_start,
                             double max_w, const WidthFn& width);

// True when the field has an input object on show: among the visible objects and not transparent.
// A focused field that is not on show (its panel closed, its page left) takes no keys.
bool field_shown(PlayProject& project, std::string_view field_id);

// The scrollbar of the last drawn draft.
struct ChatDraftGeom {
  bool has_bar = false;
  double track_x = 0, track_y0 = 0, track_y1 = 0, track_h = 0, thumb_h = 0, thumb_cy = 0;
  int max_scroll = 0;
  double panel_x0 = 0, panel_y0 = 0, panel_w = 0, panel_h = 0;
};

inline constexpr const char* EMAIL_CODE_PROMPT = "Code sent to your email. Enter it here.";
inline constexpr const char* UNKNOWN_REFERRAL = "Unknown referral code.";
inline constexpr const char* LOGIN_SUBMIT_BTN = "Login 4";
inline constexpr const char* REGISTER_SUBMIT_BTN = "Register 5";

// What the fields lean on. Every entry may be left empty (a null service counts as signed out).
struct TextInputDeps {
  services::Accounts* accounts = nullptr;
  services::ProfileEdits* profile = nullptr;
  std::function<void(std::string_view line)> console = {};
  // Wall-clock seconds for the caret's blink.
  std::function<double()> clock = {};
  // The shared "Are you Sure?" dialog; until it is built it never opens and is never up.
  std::function<bool()> purchase_confirm_active = {};
  std::function<bool(PlayProject&, std::string_view field, std::string_view old_value, std::string_view new_value)>
      open_profile_edit_confirm = {};
  std::function<bool()> profile_edit_pending = {};
};

class TextInput : public runtime::TextFieldsSlot, public runtime::FormErrorSlot {
 public:
  explicit TextInput(TextInputDeps deps = {});

  // ---- values and focus ----
  std::string get(std::string_view field_id) const;
  void set(std::string_view field_id, std::string value);
  std::optional<std::string> focused() const { return focused_; }
  int caret() const { return caret_; }
  bool focus_field(std::string_view field_id);
  void set_caret_from_x(std::string_view object_name, double click_x);
  // Drops the focus of a field that is no longer on show; true when it did.
  bool drop_hidden_focus(PlayProject& project);
  std::vector<std::string> visible_input_fields(PlayProject* project);
  bool focus_next(PlayProject* project, bool reverse = false);
  bool focus_next(PlayProject& project, bool reverse) override { return focus_next(&project, reverse); }
  bool handle_key(std::string_view key_name) override;
  std::optional<std::string> take_auth_submit() override;
  bool take_profile_commit() override;
  // Dirty when the one field (or, absent, any profile field) differs from what the account holds.
  bool profile_field_dirty(std::optional<std::string_view> field_id);
  bool profile_field_dirty() override { return profile_field_dirty(std::nullopt); }
  std::string focused_field() override { return focused_.value_or(""); }
  std::optional<std::string> display_for_object(std::string_view object_name) const;
  void hide_inbox_placeholders(PlayProject& project);
  void set_block_chat_draft(bool on) override { block_chat_draft_ = on; }
  bool block_chat_draft() const { return block_chat_draft_; }

  // ---- form error ----
  void set_form_error(std::string_view message, std::string_view field_id);
  const std::string& form_error() const { return form_error_; }
  const std::string& form_error_field() const { return form_error_field_; }
  // The banner's centre for the current page and whether it goes to the overlay pass.
  // The centre of the banner's first line and whether it goes to the overlay pass.
  std::optional<std::pair<engine::Vec3, bool>> form_error_position(PlayProject& project);
  // Where the banner goes: its anchor (the left edge of its lines on Profile, else their centre),
  // the width its lines may take inside the window, and the pass.
  struct BannerPlace {
    double x = 0, y = 0;
    double max_w = 0;
    bool left_aligned = false;
    bool overlay = true;
  };
  std::optional<BannerPlace> form_error_place(PlayProject& project);

  // ---- profile commit ----
  bool request_profile_commit(PlayProject& project) override;
  // Takes a finished referral save, once a frame on the main thread (the draw does it too).
  void poll_background();
  bool referral_saving() const { return referral_save_.busy(); }
  void wait_background() { referral_save_.wait(); }
  // Run at the start of every draw, on the main thread (the Profile page's own finished calls).
  void set_frame_hook(std::function<void(PlayProject&)> hook) { frame_hook_ = std::move(hook); }

  // ---- the seam ----
  std::string field_value(std::string_view field_id) override { return get(field_id); }
  void clear_value(std::string_view field_id) override;
  void clear_all_values() override;
  void clear_focus() override;
  void sync_from_session() override;
  bool focus_object(std::string_view object_name, std::optional<double> click_x) override;
  void draw(engine::DrawApi& renderer, PlayProject& project) override;
  bool chat_draft_drag() override { return chat_draft_drag_; }

  // ---- the chat draft's view ----
  bool scroll_chat_draft(int delta);
  bool chat_draft_scrollbar_press(double sx, double sy);
  bool chat_draft_scrollbar_drag(double sx, double sy);
  void chat_draft_scrollbar_release() { chat_draft_drag_ = false; }
  int chat_draft_scroll() const { return chat_draft_scroll_; }
  void set_chat_draft_scroll(int scroll) { chat_draft_scroll_ = scroll; }
  bool chat_draft_follow_end() const { return chat_draft_follow_end_; }
  void set_chat_draft_follow_end(bool on) { chat_draft_follow_end_ = on; }
  const std::optional<ChatDraftGeom>& chat_draft_geom() const { return chat_draft_geom_; }
  // The wrap of the last drawn draft, kept while its text and width stay.
  const std::vector<WrappedLine>& chat_draft_lines(double max_w);

  void set_form_error(std::string_view message) override { set_form_error(message, ""); }
  void clear_form_error() override;
  void draw_form_error(engine::DrawApi& renderer, PlayProject& project) override;
  void ensure_input_hitboxes(PlayProject& project) override;
  bool is_input_object(std::string_view name) override { return !field_of_object(name).empty(); }
  std::optional<std::string> field_at_point(PlayProject& project, double sx, double sy) override;
  bool try_profile_click_outside(PlayProject& project, double sx, double sy) override;
  bool profile_edit_pending() override;

 private:
  std::optional<Json> session();
  bool email_change_pending();
  bool purchase_confirm_up();
  void focus_common(std::string_view field_id);
  bool email_code_rule(std::string_view field_id, bool newly_focused);
  void clamp_caret();
  std::string shown_text(std::string_view field_id) const;
  void revert_profile_field(std::string_view field_id);
  // Grows or shrinks the box to its text, its left edge kept, its right edge never past max_right.
  void fit_box_keep_left(EditorObject& o, std::string_view text, std::optional<double> max_right = std::nullopt);
  void print(std::string_view line);

  TextInputDeps deps_;
  std::map<std::string, std::string, std::less<>> values_;
  std::optional<std::string> focused_;
  int caret_ = 0;
  std::map<std::string, double, std::less<>> text_left_;
  // What each one-line input object last drew, kept while its text, caret and box stay, so that a
  // steady field measures nothing; and the view of the field's last drawn object (the one a click
  // places the caret in).
  struct DrawnLine {
    std::string value;
    std::optional<std::size_t> caret;
    double max_w = -1;
    FieldLineView view;
    std::string text;
    double text_w = 0;
    double caret_w = 0;
  };
  std::map<std::string, DrawnLine, std::less<>> drawn_lines_;
  std::map<std::string, FieldLineView, std::less<>> field_view_;
  const DrawnLine& line_for(const EditorObject& o, std::string_view field, double max_w);
  void draw_field(engine::DrawApi& renderer, PlayProject& project, EditorObject& o, std::string_view field,
                  bool caret_on);
  std::optional<std::string> pending_auth_submit_;
  bool pending_profile_commit_ = false;
  bool block_chat_draft_ = false;
  std::string form_error_;
  std::string form_error_field_;
  // The page (and panel) the message answers: the one it was first drawn on. Drawn on another page,
  // it is put aside; a writer that renews it every frame then renews it there, and it comes back
  // only on its own page. Put aside and not renewed for a frame, it is gone.
  std::optional<std::string> form_error_page_;
  struct ParkedError {
    std::string text;
    std::string field;
    std::string page;
    bool renewed = false;
  };
  std::optional<ParkedError> parked_error_;
  void follow_form_error_page(PlayProject& project);
  std::function<void(PlayProject&)> frame_hook_;
  void draw_chat_draft(engine::DrawApi& renderer, const EditorObject& o, bool caret_on);
  void scroll_to_fraction(double fraction);
  int chat_draft_scroll_ = 0;
  bool chat_draft_follow_end_ = true;
  std::optional<ChatDraftGeom> chat_draft_geom_;
  bool chat_draft_drag_ = false;
  double chat_draft_grab_ = 0;
  // Bumped on every write of the draft, so that a steady draft is not compared each frame.
  std::uint64_t draft_rev_ = 0;
  std::uint64_t wrap_rev_ = ~std::uint64_t{0};
  double wrap_width_ = -1;
  std::vector<WrappedLine> wrap_lines_;
  std::size_t wrap_len_ = 0;
  // The caret's drawn prefix width, kept while the wrap and the caret's place stay.
  std::string caret_prefix_;
  double caret_prefix_w_ = 0;
  engine::TextboxOptions chat_line_options_;
  engine::RectangleOptions chat_bar_track_;
  engine::RectangleOptions chat_bar_thumb_;
  struct ReferralOutcome {
    OpResult result;
    std::string typed;
    std::string stored;
  };
  // Last, so that it is joined before the state it reports to goes.
  BackgroundCall<ReferralOutcome> referral_save_;
};

}  // namespace morlo::screens
