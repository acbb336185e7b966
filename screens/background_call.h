// screens/background_call.h — one kind of slow service call (a save over the network, a password
// hash) run off the main thread. Its result is handed over under its own lock and taken on the main
// thread once a frame; the job never touches the model. A call started while one runs waits for it.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace morlo::screens {

template <class T>
class BackgroundCall {
 public:
  BackgroundCall() = default;
  BackgroundCall(const BackgroundCall&) = delete;
  BackgroundCall& operator=(const BackgroundCall&) = delete;
  ~BackgroundCall() {
    if (worker_.joinable()) worker_.join();
  }

  // Runs the job now, or once the running one's result has been taken (a later call replaces a
  // waiting one).
  void start(std::function<T()> job) {
    if (running_ || has_result()) {
      next_ = std::move(job);
      return;
    }
    launch(std::move(job));
  }

  // A job runs or waits, or its result is not taken yet.
  bool busy() const { return running_ || next_ || has_result(); }

  // The finished job's result, once; then a waiting job starts.
  std::optional<T> take() {
    std::optional<T> out;
    {
      std::lock_guard lock(mutex_);
      out.swap(result_);
    }
    if (out && worker_.joinable()) worker_.join();
    if (out && next_) {
      std::function<T()> job = std::move(next_);
      next_ = nullptr;
      launch(std::move(job));
    }
    return out;
  }

  // Blocks until the running job has finished (tests and shutdown).
  void wait() {
    if (worker_.joinable()) worker_.join();
  }

 private:
  bool has_result() const {
    std::lock_guard lock(mutex_);
    return result_.has_value();
  }
  void launch(std::function<T()> job) {
    if (worker_.joinable()) worker_.join();
    running_ = true;
    worker_ = std::thread([this, job = std::move(job)] {
      T value = job();
      {
        std::lock_guard lock(mutex_);
        result_ = std::move(value);
      }
      running_ = false;
    });
  }

  mutable std::mutex mutex_;
  std::optional<T> result_;
  std::function<T()> next_;
  std::atomic<bool> running_{false};
  std::thread worker_;
};

}  // namespace morlo::screens
