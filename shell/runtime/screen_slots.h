// shell/runtime/screen_slots.h — the seam between the shell and the feature screens: one interface
// per screen unit with exactly the calls that the runtime and the main loop make. The screens
// implement them; the client program wires them into a ScreenSlots. An empty slot takes nothing,
// draws nothing and answers false, so the screens can land in any order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "designer/model/editor_model.h"
#include "shared_engine/draw_api.h"

namespace morlo::runtime {

struct PlayProject;
using model::EditorModel;
using model::EditorObject;

// Text entry fields and their shared state.
class TextFieldsSlot {
 public:
  virtual ~TextFieldsSlot() = default;
  virtual std::string field_value(std::string_view field_id) = 0;
  virtual void clear_value(std::string_view field_id) = 0;
  virtual void clear_all_values() = 0;
  virtual void clear_focus() = 0;
  virtual void sync_from_session() = 0;
  virtual bool focus_object(std::string_view object_name, std::optional<double> click_x) = 0;
  virtual void draw(engine::DrawApi& renderer, PlayProject& project) = 0;
  virtual bool chat_draft_drag() = 0;
  // Called by the main loop; a screen that has not got them yet takes nothing.
  virtual bool handle_key(std::string_view key) { return false; }
  virtual bool focus_next(PlayProject& project, bool reverse) { return false; }
  virtual std::optional<std::string> take_auth_submit() { return std::nullopt; }
  virtual bool take_profile_commit() { return false; }
  virtual void set_block_chat_draft(bool block) {}
  virtual std::string focused_field() { return {}; }
};

// Form error banner and the profile field commit.
class FormErrorSlot {
 public:
  virtual ~FormErrorSlot() = default;
  virtual void set_form_error(std::string_view message) = 0;
  virtual void clear_form_error() = 0;
  virtual void draw_form_error(engine::DrawApi& renderer, PlayProject& project) = 0;
  virtual void ensure_input_hitboxes(PlayProject& project) = 0;
  virtual bool is_input_object(std::string_view name) = 0;
  virtual std::optional<std::string> field_at_point(PlayProject& project, double sx, double sy) = 0;
  virtual bool try_profile_click_outside(PlayProject& project, double sx, double sy) = 0;
  virtual bool profile_edit_pending() = 0;
  virtual bool profile_field_dirty() { return false; }
  // True when the commit took the press (the press then goes no further).
  virtual bool request_profile_commit(PlayProject& project) { return false; }
};

// Profile page and password change.
class ProfileSlot {
 public:
  virtual ~ProfileSlot() = default;
  virtual void apply_profile_ui(PlayProject& project) = 0;
  virtual bool is_profile_chrome_hidden_by_change_password(const EditorObject& o, PlayProject& project) = 0;
  virtual bool change_password_active(PlayProject& project) = 0;
  virtual void change_password_close(PlayProject& project) = 0;
  virtual std::optional<std::string> handle_change_password_click(PlayProject& project, std::string_view name) = 0;
};

// Purchase flow: store and library controls, payment menu, confirmation dialog and payment form.
class PurchaseSlot {
 public:
  virtual ~PurchaseSlot() = default;
  // Store and library (the draw pass's guarded group).
  virtual void apply_store_prices(PlayProject& project) = 0;
  virtual void apply_owned_purchase_buttons(PlayProject& project) = 0;
  virtual void apply_library_owned(PlayProject& project) = 0;
  virtual void apply_confirm_overlay(PlayProject& project) = 0;
  // Confirmation dialog.
  virtual std::vector<EditorObject*> collect_confirm_objects(PlayProject& project) = 0;
  virtual std::optional<bool> is_purchase_confirm_object(const EditorObject& o) = 0;  // absent: no answer
  virtual bool purchase_confirm_active(PlayProject& project) = 0;
  virtual bool handle_purchase_confirm_click(PlayProject& project, double sx, double sy) = 0;
  virtual void close_purchase_confirm(PlayProject& project) = 0;
  virtual bool launch_confirm_pending() = 0;
  // The purchase modal.
  virtual void set_pending_purchase(std::string_view button_name) = 0;
  virtual void close_modal(PlayProject& project) = 0;
  virtual void tick_checkout(PlayProject& project) = 0;
  virtual std::optional<std::string> play_game_at_point(PlayProject& project, double sx, double sy) = 0;
  // The main loop's press routing; a screen that has not got them yet takes nothing.
  virtual bool open_from_button(std::string_view button_name) { return false; }
  virtual bool uses_hosted_checkout() { return false; }
  virtual bool open_purchase_confirm_from_modal(PlayProject& project) { return false; }
  virtual bool modal_open() { return false; }
  virtual void apply_to_model(PlayProject& project) {}
  virtual std::string modal_return_condition() { return {}; }
  virtual std::string modal_overlay_condition() { return {}; }
  virtual std::string modal_source() { return {}; }
  virtual std::string modal_last_error() { return {}; }
  virtual std::string modal_purpose() { return {}; }
  virtual bool handle_scene_button(std::string_view name) { return false; }
  virtual int take_row_click() { return -1; }
  virtual bool take_buy_confirm() { return false; }
  virtual bool take_go_library() { return false; }
  virtual std::optional<std::string> take_pending_purchase() { return std::nullopt; }
  virtual bool open_for_profile(PlayProject& project) { return false; }
  virtual void clear_overlay_conditions(PlayProject& project) {}
  virtual bool open_launch_confirm(PlayProject& project, std::string_view product_id) { return false; }
  virtual void confirm_choose_no(PlayProject& project) {}
  // The payment form.
  virtual bool payform_active() { return false; }
  virtual bool payform_handle_scene_button(std::string_view name) { return false; }
  virtual bool payform_handle_key(std::string_view key) { return false; }
  virtual std::string payform_return_condition() { return {}; }
  virtual std::string payform_overlay_condition() { return {}; }
  // Shows the form over `base_page` only.
  virtual void payform_apply(PlayProject& project, std::string_view base_page) {}
  virtual void payform_close() {}
  virtual bool payform_open_edit(int row, std::string_view return_condition, std::string_view source) {
    return false;
  }
  virtual bool payform_open_add_from_profile() { return false; }
  // Back from the form to the modal: pick the last saved method (or none) and choose again.
  virtual void modal_back_to_choose() {}
};

// Events screens.
class EventsSlot {
 public:
  virtual ~EventsSlot() = default;
  virtual void prepare(PlayProject& project) = 0;
  virtual void draw(engine::DrawApi& renderer, PlayProject& project) = 0;
  virtual bool events_sure_active(PlayProject& project) = 0;
  virtual bool handle_click(PlayProject& project, double sx, double sy) = 0;
  virtual void apply_conditions(PlayProject& project) = 0;
  // The product whose cover the Events screens show; empty for none.
  virtual std::string cover_product() = 0;
  // The main loop's routing; a screen that has not got them yet takes nothing.
  virtual bool handle_scene_button(PlayProject& project, std::string_view name, double sx, double sy) { return false; }
  virtual void on_leave(PlayProject& project) {}
  virtual void on_events_nav(PlayProject& project) {}
  virtual bool open_join_confirm(PlayProject& project) { return false; }
  virtual bool events_page_active(PlayProject& project) { return false; }
  virtual bool handle_key(std::string_view key) { return false; }
  virtual bool handle_char(std::string_view character) { return false; }
  virtual void handle_wheel(PlayProject& project, double sx, double sy, double yoff) {}
  virtual bool clip_dragging() { return false; }
  virtual void scrollbar_drag(double sy) {}
  virtual void scrollbar_release() {}
};

// Friends list and friend dialogs.
class FriendsSlot {
 public:
  virtual ~FriendsSlot() = default;
  virtual void apply(PlayProject& project) = 0;
  virtual bool handle_click(PlayProject& project, double sx, double sy) = 0;
  virtual void draw_friends_status(engine::DrawApi& renderer, PlayProject& project) = 0;
  virtual void draw_delete_confirm(engine::DrawApi& renderer, PlayProject& project) = 0;
  virtual void draw_incoming_request(engine::DrawApi& renderer, PlayProject& project) = 0;
  virtual bool handle_delete_confirm_click(PlayProject& project, double sx, double sy) = 0;
  virtual bool handle_incoming_request_click(PlayProject& project, double sx, double sy) = 0;
  // The main loop's routing; a screen that has not got them yet takes nothing.
  virtual bool handle_key(std::string_view key, PlayProject& project) { return false; }
  virtual bool handle_char(std::string_view character, PlayProject& project) { return false; }
  virtual bool handle_wheel(PlayProject& project, double sx, double sy, double yoff) { return false; }
  virtual bool scrollbar_dragging() { return false; }
  virtual void scrollbar_drag(PlayProject& project, double sx, double sy) {}
  virtual void scrollbar_release() {}
};

// Chat screen and message view.
class ChatSlot {
 public:
  virtual ~ChatSlot() = default;
  virtual void apply(PlayProject& project) = 0;
  virtual void draw(engine::DrawApi& renderer, PlayProject& project) = 0;
  virtual bool handle_click(PlayProject& project, double sx, double sy) = 0;
  // The main loop's routing; a screen that has not got them yet takes nothing.
  virtual bool handle_key(std::string_view key, PlayProject& project) { return false; }
  virtual bool handle_wheel(PlayProject& project, double sx, double sy, double yoff) { return false; }
  virtual bool dragging() { return false; }
  virtual void handle_drag(PlayProject& project, double sx, double sy) {}
  virtual void handle_release() {}
};

// A pointer per slot; an empty one stands for a screen not wired (yet).
struct ScreenSlots {
  TextFieldsSlot* text_fields = nullptr;
  FormErrorSlot* form_error = nullptr;
  ProfileSlot* profile = nullptr;
  PurchaseSlot* purchase = nullptr;
  EventsSlot* events = nullptr;
  FriendsSlot* friends = nullptr;
  ChatSlot* chat = nullptr;
};

}  // namespace morlo::runtime
