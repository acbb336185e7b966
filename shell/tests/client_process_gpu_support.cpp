// See client_process_gpu_support.h.
#include "shell/tests/client_process_gpu_support.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "shell/tests/child_program.h"

namespace morlo::shell::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Starts a program in a forked child, follows it through its log file and exit status, and drives
// it from outside over X11. The process calls share pid_, which is positive only while there is a
// child left to reap. The window and input functions keep no process state and work on a Display
// the caller has opened. Clicks, drags and typed text are built from single pointer, button and
// key steps, each of which flushes its request and then sleeps before the next.
ClientProcess::ClientProcess(const fs::path& program, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& env, fs::path log)
    : log_(std::move(log)) {
  pid_ = fork();
  if (pid_ == 0) become_program(program, args, env, log_);
}

ClientProcess::~ClientProcess() {
  // A failed fork and a finished wait_exit both leave -1 here. Passing that to kill would signal
  // every process the user may signal.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

int ClientProcess::wait_exit(std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  // Once the child has been reaped pid_ is -1, so a second call returns -1 at once and does not
  // repeat the exit code.
  while (pid_ > 0 && std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      exited_ = true;
      // Death by signal is reported the way shells do it: SIGKILL, number 9, gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(20ms);
  }
  return -1;
}

std::string ClientProcess::log() const { return read_text(log_); }

bool ClientProcess::wait_for_line(const std::string& text, std::chrono::milliseconds timeout) const {
  const auto until = std::chrono::steady_clock::now() + timeout;
  do {
    // The whole log is read again each round, so text written before the call counts too. The
    // first look happens even with a zero time-out.
    if (log().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(50ms);
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

fs::path client_program() { return fs::path(MORLO_BINARY_DIR) / "shell" / "morlo"; }

std::string read_text(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {
// The window's UTF-8 title (_NET_WM_NAME), else its plain name.
std::string title_of(Display* d, Window w) {
  static const Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
  static const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  // The length is in 32-bit units, so up to 4096 bytes are read. On a type mismatch the server
  // returns no items but data may still be set, which is why it is freed outside the type check.
  if (XGetWindowProperty(d, w, net_name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data) {
    if (type == utf8 && format == 8) title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  if (title.empty()) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
      title = name;
      XFree(name);
    }
  }
  return title;
}

Window find_by_title(Display* d, Window w, const std::string& title) {
  if (title_of(d, w) == title) return w;
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return 0;
  Window found = 0;
  // Depth first, parent before children; a match ends the loop rather than returning, so the child
  // list is still freed.
  for (unsigned i = 0; i < n && !found; ++i) found = find_by_title(d, kids[i], title);
  if (kids) XFree(kids);
  return found;
}
}  // namespace

Window wait_for_window(Display* d, const std::string& title, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (Window w = find_by_title(d, DefaultRootWindow(d), title)) return w;
    if (std::chrono::steady_clock::now() >= until) return 0;
    std::this_thread::sleep_for(100ms);
  }
}

std::pair<int, int> window_origin(Display* d, Window w) {
  int x = 0, y = 0;
  Window child = 0;
  // Translating the window's own 0, 0 gives root coordinates even when a window manager has put it
  // inside a frame.
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return {x, y};
}

std::pair<int, int> window_size(Display* d, Window w) {
  XWindowAttributes attrs{};
  XGetWindowAttributes(d, w, &attrs);
  return {attrs.width, attrs.height};
}

void pointer(Display* d, int x, int y) {
  XTestFakeMotionEvent(d, -1, x, y, 0);
  XFlush(d);
  std::this_thread::sleep_for(120ms);
}

void button(Display* d, bool down) {
  XTestFakeButtonEvent(d, 1, down ? True : False, 0);
  XFlush(d);
  std::this_thread::sleep_for(200ms);
}

void click(Display* d, int x, int y) {
  pointer(d, x, y);
  button(d, true);
  button(d, false);
}

void drag(Display* d, std::pair<int, int> from, std::pair<int, int> to) {
  pointer(d, from.first, from.second);
  button(d, true);
  // Multiplying before dividing makes the last step land exactly on the target: from 100 to 200
  // gives 133, 166, 200.
  for (int step = 1; step <= 3; ++step)
    pointer(d, from.first + (to.first - from.first) * step / 3, from.second + (to.second - from.second) * step / 3);
  button(d, false);
}

void key(Display* d, const std::string& keysym) {
  // Only the bare key is pressed, without Shift, so "A" would arrive as "a".
  const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysym.c_str()));
  XTestFakeKeyEvent(d, code, True, 0);
  XTestFakeKeyEvent(d, code, False, 0);
  XFlush(d);
  std::this_thread::sleep_for(80ms);
}

void type(Display* d, const std::string& text) {
  for (char c : text) key(d, std::string(1, c));
}

}  // namespace morlo::shell::test
