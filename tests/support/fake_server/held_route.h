// tests/support/fake_server/held_route.h — a route whose answers wait until the test lets them go.
// A test proves that a caller never waits on the network by finding the request still unanswered
// at the server after the caller has gone on; no clock decides it. A caller that did wait would
// only be freed by the hang guard, and then finds the request answered.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "tests/support/fake_server/fake_server.h"

namespace morlo::testing {

class HeldRoute {
 public:
  // Installs (or replaces) the route; each request waits for release() (or the hang guard), then
  // gets `answer`'s response.
  HeldRoute(FakeServer& server, const std::string& method, const std::string& pattern, FakeHandler answer,
            std::chrono::seconds hang_guard = std::chrono::seconds(60))
      : state_(std::make_shared<State>()) {
    server.handle(method, pattern, [state = state_, answer = std::move(answer), hang_guard](const FakeRequest& request) {
      std::unique_lock lock(state->mutex);
      ++state->arrived;
      state->changed.notify_all();
      state->changed.wait_for(lock, hang_guard, [&] { return state->released; });
      ++state->answered;
      lock.unlock();
      return answer(request);
    });
  }
  ~HeldRoute() { release(); }
  HeldRoute(const HeldRoute&) = delete;
  HeldRoute& operator=(const HeldRoute&) = delete;

  // Waits until a request has reached the route; false after the hang guard.
  bool wait_arrived(std::chrono::seconds hang_guard = std::chrono::seconds(60)) {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, hang_guard, [&] { return state_->arrived > 0; });
  }
  int arrived() const {
    std::lock_guard lock(state_->mutex);
    return state_->arrived;
  }
  int answered() const {
    std::lock_guard lock(state_->mutex);
    return state_->answered;
  }
  // Lets every held request, and every later one, be answered.
  void release() {
    std::lock_guard lock(state_->mutex);
    state_->released = true;
    state_->changed.notify_all();
  }

 private:
  struct State {
    mutable std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    int answered = 0;
    bool released = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace morlo::testing
