// shell/services/tests/tournament_fixture.cpp — see tournament_fixture.h.
#include "shell/services/tests/tournament_fixture.h"

#include <cstring>
#include <utility>

namespace morlo::services::test {

// The state moves by a fixed step and the mixing works on a copy, so the n-th word depends only on
// the seed and n. Unsigned arithmetic wraps without undefined behaviour.
std::uint64_t SeededRandom::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Each pass draws a whole word and drops the bytes it does not need, so two fills of 4 bytes take
// two words where one fill of 8 takes one. The sequence of calls is thus part of what a seed
// reproduces.
void SeededRandom::fill(void* bytes, std::size_t count) {
  auto* out = static_cast<unsigned char*>(bytes);
  while (count > 0) {
    std::uint64_t word = next();
    std::size_t n = count < sizeof word ? count : sizeof word;
    std::memcpy(out, &word, n);
    out += n;
    count -= n;
  }
}

namespace {
// Only the random source is replaced.
Context seeded_context(TestWorld& world, std::uint64_t seed) {
  Context context = world.context();
  context.random = std::make_shared<SeededRandom>(seed);
  return context;
}
}  // namespace

// The links capture this window and read its fields at each call, so a changed field counts at
// once. A copied window's links would still read the original.
EventsWindow::EventsWindow(TestWorld& world, std::uint64_t seed)
    : context(seeded_context(world, seed)),
      events(context, TournamentLinks{
                          .user_id = [this] { return user_id; },
                          .player_name = [this] { return player_name; },
                          .tournaments_enabled = [this] { return enabled; },
                          .owned_ids = [this] { return owned; },
                          .launch_by_id =
                              [this](const std::string& product_id) {
                                // Recorded before the answer is given, so refused launches are
                                // listed too.
                                launched.push_back(product_id);
                                return launch_answer;
                              },
                      }) {}

void EventsWindow::as(std::string id, std::string name) {
  user_id = std::move(id);
  player_name = std::move(name);
}

Json tournament_with_players(int count, long long grace_sec, long long pot_cents) {
  Json roster = Json::array();
  for (int i = 1; i <= count; ++i) {
    roster.push_back(Json{{"user_id", "p" + std::to_string(i)},
                          {"username", "Player " + std::to_string(i)},
                          {"paid", true},
                          {"checked_in", true}});
  }
  return Json{{"id", "t1"},
              {"product_id", TAVLO},
              {"split", Json{{"1", 60}, {"2", 30}, {"3", 10}}},
              {"min_players", 2},
              {"grace_sec", grace_sec},
              {"status", STATUS_UPCOMING},
              {"roster", roster},
              {"bracket", Json::array()},
              {"matches", Json::object()},
              {"results", Json::object()},
              {"pot_cents", pot_cents}};
}

// An empty "b" marks a bye: p1 against p2, then p3 alone, gives p1, p2, p3.
std::vector<std::string> round_players(const Json& round) {
  std::vector<std::string> players;
  for (const Json& match : round) {
    players.push_back(match["a"].get<std::string>());
    if (!match["b"].get<std::string>().empty()) players.push_back(match["b"].get<std::string>());
  }
  return players;
}

}  // namespace morlo::services::test
