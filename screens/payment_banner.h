// screens/payment_banner.h — the form error banner as the shell draws it, placed on the add-card
// form's reserved line (just below its Cancel button) while that form shows, so a refused add is
// read where the user looks; everywhere else the text fields place and draw it themselves.
#pragma once

#include "screens/payment_form.h"
#include "screens/text_input.h"
#include "shell/runtime/screen_slots.h"

namespace morlo::screens {

class PaymentFormBanner : public runtime::FormErrorSlot {
 public:
  PaymentFormBanner(TextInput& fields, const PaymentForm& form) : fields_(fields), form_(form) {}

  // The banner's centre while the add form shows; absent otherwise (the fields' own place holds).
  std::optional<engine::Vec3> add_form_position(PlayProject& project) const;

  void set_form_error(std::string_view message) override { fields_.set_form_error(message); }
  void clear_form_error() override { fields_.clear_form_error(); }
  void draw_form_error(engine::DrawApi& renderer, PlayProject& project) override;
  void ensure_input_hitboxes(PlayProject& project) override { fields_.ensure_input_hitboxes(project); }
  bool is_input_object(std::string_view name) override { return fields_.is_input_object(name); }
  std::optional<std::string> field_at_point(PlayProject& project, double sx, double sy) override {
    return fields_.field_at_point(project, sx, sy);
  }
  bool try_profile_click_outside(PlayProject& project, double sx, double sy) override {
    return fields_.try_profile_click_outside(project, sx, sy);
  }
  bool profile_edit_pending() override { return fields_.profile_edit_pending(); }
  bool profile_field_dirty() override { return fields_.profile_field_dirty(); }
  bool request_profile_commit(PlayProject& project) override { return fields_.request_profile_commit(project); }

 private:
  TextInput& fields_;
  const PaymentForm& form_;
};

}  // namespace morlo::screens
