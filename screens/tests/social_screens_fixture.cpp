// screens/tests/social_screens_fixture.cpp — the helpers of social_screens_fixture.h.
#include "screens/tests/social_screens_fixture.h"

#include <algorithm>
#include <stdexcept>

#include "screens/tests/screens_fixture.h"

namespace morlo::screens::testing {

namespace {
// Sets up two real profiles, the played project and the friends and chat screens for social tests.
// Both profiles share one TestWorld, and friendships go through the same request and accept calls
// for bob as for later friends. Setup failures and failed lookups throw, because constructors and
// functions that return a value cannot use gtest's fatal assertions.
std::function<void(std::string_view)> sink(std::vector<std::string>& lines) {
  return [&lines](std::string_view line) { lines.emplace_back(line); };
}
}  // namespace

// The friends list takes the address of the chat, which is declared and built before it. Both
// write to the same recorded lines, and the clock callback reads `mono` when called, so a test can
// move time on.
SocialScreens::SocialScreens(bool befriend)
    : chat({.chat = &ann.chat, .fields = &fields, .console = sink(lines)}),
      friends({.friends = &ann.friends, .chat = &chat, .console = sink(lines), .clock = [this] { return mono; }}) {
  bob_code = bob.sign_up("bob", "Bob B");
  ann_code = ann.sign_up("ann", "Ann A");
  if (befriend) {
    // Needs both sign-ups first, since the request goes out under bob's code and is accepted under
    // ann's.
    if (!ann.friends.send_friend_request(bob_code, "bob").ok) throw std::runtime_error("request not sent");
    if (!bob.friends.accept_incoming_request(ann_code).ok) throw std::runtime_error("request not accepted");
  }
  project = runtime::load_client_model(client_ui_path(), ctx.context, {.bake_background = false, .load_covers = false});
  fields.ensure_input_hitboxes(*project);
}

std::string SocialScreens::add_friend(const std::string& profile, const std::string& name) {
  // This profile lives just for the call; the friendship remains through the shared world, and the
  // returned code identifies the friend.
  services::test::SocialProfile other(world, profile);
  const std::string code = other.sign_up(name, name);
  if (!ann.friends.send_friend_request(code, name).ok) throw std::runtime_error("request not sent");
  if (!other.friends.accept_incoming_request(ann_code).ok) throw std::runtime_error("request not accepted");
  return code;
}

void SocialScreens::show(std::vector<std::string> conditions) {
  for (auto& c : project->model->current().conditions)
    c.active = std::find(conditions.begin(), conditions.end(), c.name) != conditions.end();
  runtime::note_visibility_changed(*project);
}

EditorObject& SocialScreens::list() {
  // Depends on the current page: without a shown list it throws instead of returning a dangling
  // reference.
  auto lists = iter_friends_search_lists(*project);
  if (lists.empty()) throw std::runtime_error("no friends-search list shown");
  return *lists.front();
}

EditorObject& SocialScreens::named(std::string_view name) {
  EditorObject* o = project->find(name);
  if (!o) throw std::runtime_error("no object " + std::string(name));
  return *o;
}

bool SocialScreens::printed(std::string_view line) const {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace morlo::screens::testing
