// bench/idle/idle_measure.cpp — what a `morlo` window costs at rest, side by side with the bare
// GLFW + Vulkan probe in the same run, on the X server in $DISPLAY (Xvfb with Mesa's software
// Vulkan in practice):
//   - exec to first presented frame (the first drawing inside the window, seen through the DAMAGE
//     extension on the root window);
//   - CPU seconds (all threads) and presents per second while nothing changes for N seconds, the
//     client signed in on Home;
//   - resident memory on Home and on Library;
//   - a focused sign-in field: presents per second from the caret alone, and presents while keys
//     are typed.
// It prints one line per figure and, unless --report-only, ends non-zero when a figure is outside
// its bound. It is a measurement, not a test: run it on a quiet machine.
// With --breakdown it also prints where the resident memory on Library lies: the largest mappings
// of /proc/PID/smaps, grouped by what they map (a file, the heap, anonymous memory).
//   morlo_idle_measure [--seconds N] [--report-only] [--breakdown]
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/app_services.h"
#include "shell/tests/client_process_gpu_support.h"

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;
using namespace std::chrono_literals;
using morlo::shell::test::ClientProcess;

namespace {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool holds(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// Every drawing on the screen, as the X server reports it, with the time it was read.
class DamageWatch {
 public:
  explicit DamageWatch(Display* d) : d_(d) {
    int error_base = 0;
    if (!XDamageQueryExtension(d, &event_base_, &error_base)) {
      std::fprintf(stderr, "the X server has no DAMAGE extension\n");
      std::exit(2);
    }
    damage_ = XDamageCreate(d, DefaultRootWindow(d), XDamageReportRawRectangles);
    XSync(d, False);
  }
  ~DamageWatch() { close(); }
  // Before the display closes.
  void close() {
    if (damage_) XDamageDestroy(d_, damage_);
    damage_ = 0;
  }

  // Reads what has arrived; call often, so the read times stay close to the drawing.
  void drain() {
    while (XPending(d_)) {
      XEvent e;
      XNextEvent(d_, &e);
      if (e.type != event_base_ + XDamageNotify) continue;
      const auto* dn = reinterpret_cast<const XDamageNotifyEvent*>(&e);
      events_.push_back({clock_type::now(), dn->area.x + dn->area.width / 2, dn->area.y + dn->area.height / 2});
    }
  }
  void pump(std::chrono::milliseconds span) {
    const auto end = clock_type::now() + span;
    while (clock_type::now() < end) {
      drain();
      std::this_thread::sleep_for(1ms);
    }
    drain();
  }
  // The first drawing inside the rectangle after `since`.
  std::optional<clock_type::time_point> first_inside(const Rect& r, clock_type::time_point since) const {
    for (const Event& e : events_)
      if (e.at >= since && r.holds(e.x, e.y)) return e.at;
    return std::nullopt;
  }
  // Drawings inside the rectangle between the two times, those closer than 4 ms counted as one
  // present (a large image may reach the server in several requests).
  int presents_inside(const Rect& r, clock_type::time_point from, clock_type::time_point to) const {
    int count = 0;
    std::optional<clock_type::time_point> last;
    for (const Event& e : events_) {
      if (e.at < from || e.at > to || !r.holds(e.x, e.y)) continue;
      if (!last || e.at - *last > 4ms) ++count;
      last = e.at;
    }
    return count;
  }

 private:
  struct Event {
    clock_type::time_point at;
    int x, y;
  };
  Display* d_;
  int event_base_ = 0;
  Damage damage_ = 0;
  std::vector<Event> events_;
};

// The fields of /proc/PID/stat after the command name (which is in parentheses and may hold
// blanks): state, parent, ...; empty when the process is gone.
std::vector<std::string> stat_fields(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = all.rfind(')');
  std::vector<std::string> f;
  if (close == std::string::npos) return f;
  std::istringstream rest(all.substr(close + 1));
  for (std::string s; rest >> s;) f.push_back(s);
  return f;
}

double cpu_seconds(pid_t pid) {
  const std::vector<std::string> f = stat_fields(pid);
  if (f.size() < 13) return 0;
  return (std::stod(f[11]) + std::stod(f[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double resident_mib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// Resident kilobytes per mapping, largest first: anonymous mappings one by one (the driver's images
// and the heap's arenas are each one), file mappings summed per file.
std::vector<std::pair<std::string, long>> resident_by_mapping(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  std::map<std::string, long> by_file;
  std::vector<std::pair<std::string, long>> out;
  std::string name;
  bool anonymous = false;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (!first.empty() && first.back() != ':') {  // a mapping's header: range perms offset dev inode [name]
      std::string perms, offset, dev, inode;
      words >> perms >> offset >> dev >> inode;
      std::getline(words, name);
      name.erase(0, name.find_first_not_of(' '));
      anonymous = name.empty() || name.front() == '[';
      if (anonymous) name = (name.empty() ? "anonymous " : name + " ") + first + " " + perms;
    } else if (first == "Rss:") {
      long kb = 0;
      words >> kb;
      if (kb == 0) continue;
      if (anonymous) out.emplace_back(name, kb);
      else by_file[name] += kb;
    }
  }
  for (auto& [file, kb] : by_file) out.emplace_back(file, kb);
  std::sort(out.begin(), out.end(), [](const auto& l, const auto& r) { return l.second > r.second; });
  return out;
}

void print_breakdown(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::printf("smaps_rollup on Library:\n");
  for (std::string line; std::getline(rollup, line);)
    if (line.rfind("Rss", 0) == 0 || line.rfind("Anonymous", 0) == 0 || line.rfind("Shared", 0) == 0 ||
        line.rfind("Private", 0) == 0)
      std::printf("  %s\n", line.c_str());
  const auto mappings = resident_by_mapping(pid);
  long rest = 0;
  std::printf("largest resident mappings on Library (KiB):\n");
  for (std::size_t i = 0; i < mappings.size(); ++i) {
    if (i < 25) std::printf("  %8ld  %s\n", mappings[i].second, mappings[i].first.c_str());
    else rest += mappings[i].second;
  }
  std::printf("  %8ld  (the other %zu)\n", rest, mappings.size() > 25 ? mappings.size() - 25 : 0);
}

// This program's child that runs `program` (ClientProcess keeps its pid to itself); other copies of
// the program on the machine are not it.
pid_t pid_of(const fs::path& program) {
  pid_t found = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(name);
    const std::vector<std::string> f = stat_fields(pid);
    if (f.size() < 2 || f[1] != std::to_string(getpid())) continue;
    std::error_code link;
    const fs::path exe = fs::read_symlink(entry.path() / "exe", link);
    if (!link && fs::equivalent(exe, program, link)) found = std::max(found, pid);
  }
  return found;
}

Rect window_rect(Display* d, Window w) {
  const auto [x, y] = morlo::shell::test::window_origin(d, w);
  const auto [ww, wh] = morlo::shell::test::window_size(d, w);
  return {x, y, ww, wh};
}

struct Bounds {
  bool report_only = false;
  int failures = 0;
  void line(const char* what, double value, const char* unit, double limit) {
    const bool ok = value <= limit;
    failures += ok ? 0 : 1;
    std::printf("%-44s %10.3f %-12s (bound %g)%s\n", what, value, unit, limit, ok ? "" : "  OUTSIDE");
  }
};

struct Run {
  double first_frame_s = -1;
  double idle_cpu_cores = 0;
  double idle_presents_per_s = 0;
  double rss_mib = 0;
};

// Starts a program, waits for its window and first frame, then measures it at rest.
Run at_rest(Display* d, DamageWatch& damage, const fs::path& program, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& env, const std::string& title, const fs::path& log,
            double seconds, std::optional<ClientProcess>& keep) {
  Run run;
  damage.pump(50ms);
  const auto start = clock_type::now();
  keep.emplace(program, args, env, log);
  Window win = 0;
  for (int i = 0; i < 3000 && !win; ++i) {
    damage.drain();
    win = morlo::shell::test::wait_for_window(d, title, 10ms);
  }
  if (!win) {
    std::fprintf(stderr, "%s: no window\n%s\n", title.c_str(), keep->log().c_str());
    std::exit(2);
  }
  const Rect r = window_rect(d, win);
  for (int i = 0; i < 3000; ++i) {
    damage.pump(5ms);
    if (auto first = damage.first_inside(r, start)) {
      run.first_frame_s = std::chrono::duration<double>(*first - start).count();
      break;
    }
  }
  damage.pump(3000ms);  // start-up work settles (covers, flags, the first page)
  const pid_t pid = pid_of(program);
  const double cpu0 = cpu_seconds(pid);
  const auto from = clock_type::now();
  damage.pump(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
  const auto to = clock_type::now();
  const double span = std::chrono::duration<double>(to - from).count();
  run.idle_cpu_cores = (cpu_seconds(pid) - cpu0) / span;
  run.idle_presents_per_s = damage.presents_inside(r, from, to) / span;
  run.rss_mib = resident_mib(pid);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  bool breakdown = false;
  Bounds bounds;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--seconds" && i + 1 < argc) seconds = std::stod(argv[++i]);
    else if (a == "--report-only") bounds.report_only = true;
    else if (a == "--breakdown") breakdown = true;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "no X display (DISPLAY is %s)\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "unset");
    return 2;
  }
  // The pointer away from both windows, so that no cursor drawing counts as a frame.
  XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, DisplayWidth(d, 0) - 2, DisplayHeight(d, 0) - 2);
  XSync(d, False);
  DamageWatch damage(d);
  const fs::path home = fs::temp_directory_path() / ("morlo-idle-" + std::to_string(getpid()));
  fs::create_directories(home);
  const fs::path probe = fs::path(argv[0]).parent_path() / "morlo_idle_probe";
  const fs::path client = morlo::shell::test::client_program();
  const std::map<std::string, std::string> env{{"LOCALAPPDATA", home.string()}, {"MORLO_API_URL", ""}};

  std::optional<ClientProcess> process;
  const Run p = at_rest(d, damage, probe, {}, env, "Morlo idle probe", home / "probe.log", seconds, process);
  process.reset();

  // A profile signed in offline, as an earlier run of the client would have left it.
  setenv("LOCALAPPDATA", home.c_str(), 1);
  setenv("MORLO_API_URL", "", 1);
  {
    morlo::shell::AppServices svc(morlo::services::detect_paths(client, {}));
    svc.store.set_profile("idle");
    const auto reg = svc.accounts.register_account({.username = "idle", .password = "idle-pass-1", .email = "idle@example.com", .display_name = "Idle"});
    const auto in = svc.accounts.login("idle", "idle-pass-1");
    if (!in.ok) {
      std::fprintf(stderr, "offline sign-in failed: %s / %s\n", reg.message.c_str(), in.message.c_str());
      return 2;
    }
  }
  const Run c = at_rest(d, damage, client, {"--profile", "idle"}, env, "Vantor (Client \xE2\x80\x94 idle)",
                        home / "client.log", seconds, process);
  // Library: the tab at design (600, 100); the view starts at design (50, 60), drawn 1:1.
  const Window win = morlo::shell::test::wait_for_window(d, "Vantor (Client \xE2\x80\x94 idle)", 1000ms);
  const Rect r = window_rect(d, win);
  morlo::shell::test::click(d, r.x + 600 - 50, r.y + 100 - 60);
  XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, DisplayWidth(d, 0) - 2, DisplayHeight(d, 0) - 2);
  damage.pump(2000ms);
  const double library_mib = resident_mib(pid_of(client));
  if (breakdown) print_breakdown(pid_of(client));
  process.reset();

  // Signed out on Login: the name field focused, its caret blinking, then eight keys typed.
  std::optional<ClientProcess> typing;
  at_rest(d, damage, client, {"--profile", "typing"}, env, "Vantor (Client \xE2\x80\x94 typing)", home / "typing.log", 0.1,
          typing);
  const Window tw = morlo::shell::test::wait_for_window(d, "Vantor (Client \xE2\x80\x94 typing)", 1000ms);
  const Rect tr = window_rect(d, tw);
  morlo::shell::test::click(d, tr.x + 520 - 50, tr.y + 420 - 60);
  damage.pump(1000ms);
  auto from = clock_type::now();
  damage.pump(std::chrono::milliseconds(static_cast<int>(std::max(2.0, seconds / 2) * 1000)));
  auto to = clock_type::now();
  const double blink_per_s = damage.presents_inside(tr, from, to) / std::chrono::duration<double>(to - from).count();
  from = clock_type::now();
  for (char ch : std::string("abcdefgh")) {
    morlo::shell::test::key(d, std::string(1, ch));
    damage.pump(150ms);
  }
  to = clock_type::now();
  const int typed_presents = damage.presents_inside(tr, from, to);
  typing.reset();
  damage.close();
  XCloseDisplay(d);
  std::error_code ec;
  fs::remove_all(home, ec);

  std::printf("%-44s %10s %10s\n", "", "probe", "morlo");
  std::printf("%-44s %10.3f %10.3f\n", "exec to first frame (s)", p.first_frame_s, c.first_frame_s);
  std::printf("%-44s %10.4f %10.4f\n", "idle CPU (cores)", p.idle_cpu_cores, c.idle_cpu_cores);
  std::printf("%-44s %10.2f %10.2f\n", "idle presents per second", p.idle_presents_per_s, c.idle_presents_per_s);
  std::printf("%-44s %10.1f %10.1f\n", "resident memory on Home (MiB)", p.rss_mib, c.rss_mib);
  std::printf("%-44s %10s %10.1f\n", "resident memory on Library (MiB)", "", library_mib);
  std::printf("%-44s %10s %10.2f\n", "focused field, caret only: presents per s", "", blink_per_s);
  std::printf("%-44s %10s %10d\n", "8 keys typed: presents", "", typed_presents);
  std::printf("\n");
  bounds.line("idle CPU of morlo", c.idle_cpu_cores, "cores", 0.05);
  bounds.line("idle presents of morlo", c.idle_presents_per_s, "per second", 2.0);
  bounds.line("first frame, morlo / probe", c.first_frame_s / std::max(1e-3, p.first_frame_s), "ratio", 1.5);
  bounds.line("resident memory on Library", library_mib, "MiB", 130);
  bounds.line("keys typed without a present", std::max(0, 8 - typed_presents), "keys", 0);
  return bounds.report_only || bounds.failures == 0 ? 0 : 1;
}
