// screens/tests/social_screens_fixture.h — the friends list and the chat over two real profiles on
// temporary folders ("ann", the signed-in window, and "bob"), the generated played project, a
// manual monotonic clock and recorded console lines.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "screens/chat_ui.h"
#include "screens/friends_list_ui.h"
#include "screens/text_input.h"
#include "shell/runtime/tests/runtime_fixture.h"
#include "shell/services/tests/social_fixture.h"

namespace morlo::screens::testing {

struct SocialScreens {
  services::test::TestWorld world;
  services::test::SocialProfile ann{world, "ann"};
  services::test::SocialProfile bob{world, "bob"};
  runtime::testing::TestContext ctx;
  std::vector<std::string> lines;
  double mono = 100;
  TextInput fields;
  ChatUi chat;
  FriendsListUi friends;
  std::unique_ptr<runtime::PlayProject> project;
  std::string ann_code, bob_code;

  // Both signed up; `befriend` makes them friends.
  explicit SocialScreens(bool befriend = true);
  // Only these conditions on.
  void show(std::vector<std::string> conditions);
  // The first visible friends-search list.
  EditorObject& list();
  EditorObject& named(std::string_view name);
  bool printed(std::string_view line) const;
  // A friend of ann named `name` (signed up in its own profile folder).
  std::string add_friend(const std::string& profile, const std::string& name);
};

}  // namespace morlo::screens::testing
