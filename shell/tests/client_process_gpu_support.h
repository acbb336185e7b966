// Driving the real client program from a display test: starting it with its own environment and
// console log, finding its window by title, synthetic pointer and key input through XTest, and
// waiting for its console lines and its exit.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace morlo::shell::test {

// The started client; killed (only it) if the test leaves early.
class ClientProcess {
 public:
  ClientProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env, std::filesystem::path log);
  ~ClientProcess();
  ClientProcess(const ClientProcess&) = delete;
  ClientProcess& operator=(const ClientProcess&) = delete;

  bool started() const { return pid_ > 0 || exited_; }
  // The exit code, or -1 when it did not end in time.
  int wait_exit(std::chrono::milliseconds timeout);
  std::string log() const;
  // Waits until the console holds the line (a part of one); false on time-out.
  bool wait_for_line(const std::string& text, std::chrono::milliseconds timeout) const;

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  std::filesystem::path log_;
};

std::filesystem::path client_program();
std::string read_text(const std::filesystem::path& p);

// The first window below `w` with exactly this title, waiting up to the time-out; 0 when none.
Window wait_for_window(Display* d, const std::string& title, std::chrono::milliseconds timeout);
std::pair<int, int> window_origin(Display* d, Window w);
std::pair<int, int> window_size(Display* d, Window w);

// XTest input; each waits long enough for the client's next frames.
void pointer(Display* d, int x, int y);
void button(Display* d, bool down);
void click(Display* d, int x, int y);
// A press at `from`, moved in a few steps to `to`, released.
void drag(Display* d, std::pair<int, int> from, std::pair<int, int> to);
// One key by its X keysym name ("F5", "Escape", "Return", "Tab", "a").
void key(Display* d, const std::string& keysym);
// Lower-case letters and digits, one key each.
void type(Display* d, const std::string& text);

}  // namespace morlo::shell::test
