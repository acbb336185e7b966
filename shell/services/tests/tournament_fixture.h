// shell/services/tests/tournament_fixture.h — client windows of the tournament service over one
// shared folder for tests: a manual clock, a seeded random source, and links whose identity,
// feature flag, owned games and launch answers the test sets.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "shell/services/brackets.h"
#include "shell/services/context.h"
#include "shell/services/tests/service_fixture.h"
#include "shell/services/tournaments.h"

namespace morlo::services::test {

inline constexpr const char* TAVLO = "com.local.3d-tavlo";
inline constexpr const char* STAKKOR = "com.local.3d-stakkor";

// A repeatable stream of bytes (SplitMix64), so shuffles and ids come out the same on every run.
class SeededRandom : public RandomSource {
 public:
  explicit SeededRandom(std::uint64_t seed) : state_(seed) {}
  void fill(void* bytes, std::size_t count) override;

 private:
  std::uint64_t next();
  std::uint64_t state_;
};

// One client window: its own in-memory store over the world's shared file.
struct EventsWindow {
  explicit EventsWindow(TestWorld& world, std::uint64_t seed = 7);

  // Plays as another user from now on.
  void as(std::string id, std::string name);

  Context context;
  std::string user_id = "user:alice";
  std::string player_name = "Alice";
  bool enabled = true;
  std::set<std::string> owned = {TAVLO, STAKKOR};
  std::vector<std::string> launched = {};
  OpResult launch_answer = {true, "Started 3D Tavlo — PID 4242"};
  Tournaments events;
};

// A stored tournament record for the bracket routines: `count` roster entries "p1".."pN" named
// "Player 1".."Player N", all checked in, with the given grace period and pot.
Json tournament_with_players(int count, long long grace_sec = 60, long long pot_cents = 0);

// The user ids of a round's players in match order (a, then b when present).
std::vector<std::string> round_players(const Json& round);

}  // namespace morlo::services::test
