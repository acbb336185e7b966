// screens/events_ui.h — the Events screens: the tournament cards on Home and on the Events list, the
// Create Tournament form, the detail screen with joining (and buying the game first), the match
// screen, and the brackets. Every screen is a page of the played project switched on by a condition;
// this unit keeps which screen is current, switches the conditions to match, fills the authored
// objects from the tournament service before each frame, draws what has no authored object, and
// takes the presses, keys, characters and wheel turns the client loop offers it.
//
// Tournaments are read afresh from the service on every use; only ids are kept here.
#pragma once

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "screens/clip_scroll.h"
#include "shell/runtime/play_project.h"
#include "shell/runtime/screen_slots.h"
#include "shell/services/tournaments.h"

namespace morlo::screens {

inline constexpr const char* COND_EVENTS = "Events Base";
inline constexpr const char* COND_CREATE = "Events: Create";
inline constexpr const char* COND_SURE = "Events: Are you Sure?";
inline constexpr const char* COND_DETAIL = "Events: Detail";
inline constexpr const char* COND_MATCH = "Events: Match";
inline constexpr const char* COND_RESULTS = "Events: Results";
inline constexpr const char* COND_B16 = "Events: Bracket 16";
inline constexpr const char* COND_B32 = "Events: Bracket 32";
inline constexpr const char* COND_B64 = "Events: Bracket 64";
inline constexpr const char* COND_B128 = "Events: Bracket 128";
inline constexpr std::string_view EVENT_SUBCONDS[] = {COND_CREATE, COND_SURE, COND_DETAIL, COND_MATCH, COND_RESULTS,
                                                      COND_B16,    COND_B32,  COND_B64,    COND_B128};

inline constexpr const char* NOT_STARTED = "The tournament hasn't started yet.";
inline constexpr const char* ONE_YEAR_LIMIT = "Can't schedule more than 1 year in advance.";
// The Join page's prompt when the game is not owned; the service refuses a join with the same words.
inline constexpr std::string_view NEED_PURCHASE_LINE = "Must Download Game.";
// Where the Join page's action column stands when it has no join button, and the status's gap below it.
inline constexpr double DETAIL_ACTION_X = 1046, DETAIL_ACTION_BOTTOM = 786, DETAIL_STATUS_GAP = 18;
// The Events list without a tournament says so and how to start one.
inline constexpr std::string_view NO_TOURNAMENTS = "No tournaments yet";
// The create form's fee label, and its prize line, which must not promise a pot that a free entry has not.
inline constexpr std::string_view ENTRY_FEE_LABEL = "Entry fee";
inline constexpr std::string_view CREATE_PRIZE_LINE = "No prize pot: the winner takes the title.";
inline constexpr std::string_view NO_TOURNAMENTS_HINT = "Press \"Create tournament\" to start one for your friends.";

// ---- Texts and rules the screens share (pure, for the tables of cases) -----------------------

// Local date "9/8/2026" (month/day/year, no leading zeros) and time "12:05 am" of a timestamp.
std::string card_date(double t);
std::string card_time(double t);
// The card text of a role ("game", "title", "date", "time", "when", "fee", "home_fee").
std::string card_text(const services::TournamentRecord& t, std::string_view role, double now);
// The join confirmation's line: which tournament Yes signs up for, and what entry costs; a long
// title is cut with "..." so that the line fits `max_width` in 14-point Arial (0: no bound).
std::string join_confirm_line(const services::TournamentRecord& t, double max_width = 0);
// The create confirmation's line: the game and the local start of the tournament Yes creates
// ("New 3D Tavlo tournament on 9/8/2026, 12:05 am?").
std::string create_confirm_line(std::string_view game, double start);
// Typed clock text to "H:MM", or absent when it cannot be read.
std::optional<std::string> normalize_clock(std::string_view text);
std::string norm_ampm(std::string_view text);
// The condition of the results screen for a cap.
const char* bracket_condition(long long cap);
// Fits a label's box to its text and stands it with its left edge at `left`, so a changed text
// grows to the right like the lines it stands with.
void place_text_from_left(runtime::EditorObject& o, double left);
// The size a bracket of at most 8 players is drawn at: the smallest power of two that holds the cap.
int small_bracket_size(long long cap);

// The slot keys of a bracket and the match each shows: for a cap up to 8 the keys "1".."7" of the
// pairs "Bracket M<k>", else "L<r>-<i>", "R<r>-<i>" and "F" of "B<n> M <key>".
struct BracketSlot {
  std::string key;
  services::BracketMatch match;
};
std::vector<BracketSlot> bracket_slots(long long cap, const std::vector<std::vector<services::BracketMatch>>& rounds);

// The Create Tournament form's values by key.
using EventForm = std::map<std::string, std::string, std::less<>>;
EventForm default_form(double now);

// ---- The unit ----------------------------------------------------------------------------------

struct EventsDeps {
  services::Tournaments* tournaments = nullptr;
  std::function<bool()> tournaments_enabled = {};
  std::function<std::set<std::string>()> owned_ids = {};
  std::function<bool()> is_logged_in = {};
  std::function<std::string()> user_id = {};
  // The purchase unit: its modal (open, purpose, overlay, close, apply) and hosted checkout.
  runtime::PurchaseSlot* purchase = nullptr;
  // Opens the purchase modal for a game with the page to return to; the error text on refusal
  // ("login_required", "owned", ...). Must not wait on the network.
  std::function<OpResult(std::string_view product_id, std::string_view return_condition)> open_game_purchase = {};
  // The form error banner, for an automatic launch that fails on whatever page is up.
  runtime::FormErrorSlot* form_error = nullptr;
  std::function<void(std::string_view line)> console = {};
  // Wall-clock seconds (the caret's blink, the countdowns, the form's defaults).
  std::function<double()> clock = {};
};

enum class Screen { List, Create, Detail, Match, Results };

class EventsUi : public runtime::EventsSlot {
 public:
  explicit EventsUi(EventsDeps deps);

  // The loop's seam.
  void prepare(runtime::PlayProject& project) override;
  void draw(engine::DrawApi& renderer, runtime::PlayProject& project) override;
  bool events_sure_active(runtime::PlayProject& project) override;
  bool handle_click(runtime::PlayProject& project, double sx, double sy) override;
  void apply_conditions(runtime::PlayProject& project) override;
  std::string cover_product() override { return cover_product_; }
  bool handle_scene_button(runtime::PlayProject& project, std::string_view name, double sx, double sy) override;
  void on_leave(runtime::PlayProject& project) override;
  void on_events_nav(runtime::PlayProject& project) override;
  bool open_join_confirm(runtime::PlayProject& project) override;
  bool events_page_active(runtime::PlayProject& project) override;
  bool handle_key(std::string_view key) override;
  bool handle_char(std::string_view character) override;
  void handle_wheel(runtime::PlayProject& project, double sx, double sy, double yoff) override;
  bool clip_dragging() override { return events_list_.dragging() || home_list_.dragging(); }
  void scrollbar_drag(double sy) override;
  void scrollbar_release() override;

  void go_to(Screen screen, std::string_view tid = {});

  // State, read by the tests and the shell.
  Screen screen() const { return screen_; }
  const std::string& selected() const { return selected_; }
  const std::string& status() const { return status_; }
  bool status_invalid() const { return status_invalid_; }
  bool confirm() const { return confirm_; }
  bool join_pending() const { return join_pending_; }
  const std::string& focus() const { return focus_; }
  int caret() const { return caret_; }
  EventForm& form() { return form_; }
  ClipList& events_list() { return events_list_; }
  ClipList& home_list() { return home_list_; }
  // Whether the detail screen must first offer to buy the game.
  bool need_purchase_game();

  // The form (also reached through the keys and presses).
  bool commit_field(const std::string& key);
  bool validate_create_form();
  void focus_field(const std::string& key, std::optional<double> click_x, runtime::EditorObject* obj);
  std::string form_box_text(const std::string& key) const;
  std::optional<double> form_timestamp(const std::string& time_key, const std::string& ampm_key) const;
  // Re-runs the date corrections (final: as on commit).
  void validate_date(bool final);

 private:
  bool enabled();
  double now() const;
  std::vector<services::TournamentRecord> list();
  std::optional<services::TournamentRecord> selected_tournament();
  bool on_roster(const services::TournamentRecord& t);
  bool owns(std::string_view product_id);
  void say(std::string_view line);
  void set_status(std::string message, bool invalid = false);
  void login_only(runtime::PlayProject& project);

  // Navigation and the join flow.
  void tick_auto_launch(const std::vector<services::TournamentRecord>& listed);
  void join_button(runtime::PlayProject& project);
  void finish_join(runtime::PlayProject& project);
  void confirm_no(runtime::PlayProject& project);
  void apply_sure(runtime::PlayProject& project);
  bool open_game_purchase(runtime::PlayProject& project);
  void match_primary_action();
  void open_game();

  // Lists and Home cards.
  void unfill_panels(runtime::PlayProject& project);
  void apply_list_cards(runtime::PlayProject& project, int n);
  void apply_home_cards(runtime::PlayProject& project, int n);
  void draw_clip_lists(engine::DrawApi& renderer, runtime::PlayProject& project);
  void draw_empty_list_line(engine::DrawApi& renderer, runtime::PlayProject& project);
  bool list_press(runtime::PlayProject& project, double sx, double sy);
  void open_row(int index);

  // The screens of one tournament.
  void apply_detail(runtime::PlayProject& project);
  void apply_match(runtime::PlayProject& project);
  void apply_bracket(runtime::PlayProject& project);
  // The join button's centre x and bottom edge, the Join page's action column without one.
  struct ActionFoot {
    double x = 0, y = 0;
  };
  ActionFoot below_join_button(runtime::PlayProject& project);
  // Draws the purchase prompt under the join button; returns the prompt's bottom edge.
  double draw_need_purchase(engine::DrawApi& renderer, runtime::PlayProject& project);
  void draw_status_at(engine::DrawApi& renderer, double x, double y);

  // The create form.
  void reset_form();
  void apply_create(runtime::PlayProject& project);
  void align_create_rows(runtime::PlayProject& project);
  void sync_create_box(runtime::PlayProject& project, runtime::EditorObject& o);
  void draw_focused_caret(engine::DrawApi& renderer, runtime::PlayProject& project);
  void draw_create_status(engine::DrawApi& renderer, runtime::PlayProject& project);
  void create_press(runtime::PlayProject& project);
  void create_commit(runtime::PlayProject& project);
  bool form_key(std::string_view key);
  void drop_focus();

  EventsDeps deps_;
  Screen screen_ = Screen::List;
  std::string selected_;
  std::string status_;
  bool status_invalid_ = false;
  std::string focus_;
  int caret_ = 0;
  bool confirm_ = false;
  bool join_pending_ = false;
  std::string cover_product_;
  EventForm form_;
  std::map<std::string, double, std::less<>> time_box_right_;
  // How far each control of the create form was moved to stand in the one control column.
  std::map<std::string, double, std::less<>> create_shift_;
  double create_column_ = std::numeric_limits<double>::quiet_NaN();
  const runtime::EditorModel* box_model_ = nullptr;
  ClipList events_list_;
  ClipList home_list_;
  struct Hit {
    Box box;
    std::string action;
  };
  std::vector<Hit> hits_;
  std::map<std::string, std::string, std::less<>> prev_status_;
  std::set<std::string, std::less<>> auto_launched_;
  // The tournaments read once per preparation and once per drawing (the lists' texts).
  std::vector<services::TournamentRecord> frame_list_;
};

}  // namespace morlo::screens
