// shell/runtime/tests/services_binding_test.cpp — the runtime's entries reach the real services of a
// test profile: the session, sign-in and sign-out, and the settings a display-mode switch saves.
#include <gtest/gtest.h>

#include "shell/runtime/services_binding.h"
#include "shell/services/local_state.h"
#include "shell/services/tests/service_fixture.h"

namespace morlo::runtime {
namespace {

TEST(ServicesBindingTest, SessionAndSettingsReachTheServices) {
  services::test::TestWorld world;
  services::test::ProfileServices profile(world);
  ClientServices s = bind_client_services({.accounts = &profile.accounts, .store = &profile.store});
  ASSERT_TRUE(s.is_logged_in && s.login && s.register_account && s.logout && s.get_settings && s.set_setting);
  EXPECT_FALSE(s.update_available) << "no updater bound: its entries stay empty";
  EXPECT_FALSE(s.is_logged_in());
  services::RegisterForm form;
  form.username = "ann_b";
  form.password = "secret1";
  form.email = "ann@mail.com";
  form.display_name = "Ann";
  const OpResult reg = s.register_account(form);
  ASSERT_TRUE(reg.ok) << reg.message;
  EXPECT_TRUE(s.is_logged_in());
  s.logout();
  EXPECT_FALSE(s.is_logged_in());
  EXPECT_TRUE(s.login("ann_b", "secret1").ok);
  s.set_setting("fullscreen", Json(true));
  EXPECT_EQ(s.get_settings()["fullscreen"], true);
}

}  // namespace
}  // namespace morlo::runtime
