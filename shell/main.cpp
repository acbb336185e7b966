// shell/main.cpp — the client program: crash hooks, start-up (profile, tournament reset, the played
// project, the borderless rounded window), the main loop, and the shutdown steps. The screens are
// made and wired into the loop's slots by ClientScreens.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <future>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cstdio>
#include <iostream>

#include "common/files.h"
#include "designer/scene/scene_hooks.h"
#include "platform/platform.h"
#include "shared_engine/glyph_atlas.h"
#include "shared_engine/renderer.h"
#include "shell/app_services.h"
#include "shell/client_screens.h"
#include "shell/client_loop.h"
#include "shell/crash_report.h"
#include "shell/glfw_window.h"
#include "shell/runtime/covers.h"
#include "shell/runtime/page_styles.h"
#include "shell/runtime/scene_draw.h"
#include "shell/runtime/screen_slots.h"
#include "shell/runtime/services_binding.h"
#include "shell/runtime/view_peek.h"
#include "shell/services/http_client.h"
#include "shell/startup.h"
#include "shell/window_frame.h"

namespace fs = std::filesystem;
using namespace morlo;

namespace {

void say(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string no_decimals(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }

// The largest monitor's video mode (the window system started here; the renderer's start reuses
// it), or zero where there is none.
runtime::ScreenSize largest_screen() {
  runtime::ScreenSize largest;
  if (glfwInit() != GLFW_TRUE) return largest;
  int count = 0;
  GLFWmonitor** monitors = glfwGetMonitors(&count);
  for (int i = 0; monitors && i < count; ++i) {
    const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
    if (!mode) continue;
    float sx = 1, sy = 1;
    glfwGetMonitorContentScale(monitors[i], &sx, &sy);
    // Where a screen unit holds several pixels (a Retina screen) the window has that many times the
    // pixels; elsewhere a content scale above 1 only keeps covers larger than needed.
    const double fine = std::max({1.0, static_cast<double>(sx), static_cast<double>(sy)});
    const int w = static_cast<int>(std::ceil(mode->width * fine)), h = static_cast<int>(std::ceil(mode->height * fine));
    if (static_cast<double>(w) * h > static_cast<double>(largest.w) * largest.h) largest = {w, h};
  }
  return largest;
}

// Freed blocks inside the heap stay resident until the allocator is asked to give their pages back.
void give_back_free_heap() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// The renderer as the loop drives it, giving back the glyph atlases' CPU pixels after each frame:
// every atlas that frame drew is on the GPU by then, and a later reader (a new atlas texture, a
// baked text) builds its bytes again from the compact copy.
class AtlasReleasingFrame : public shell::FrameTarget {
 public:
  explicit AtlasReleasingFrame(shell::FrameTarget& inner) : inner_(inner) {}
  engine::DrawApi& draw_api() override { return inner_.draw_api(); }
  std::pair<int, int> size() override { return inner_.size(); }
  void resize(int w, int h) override { inner_.resize(w, h); }
  void set_view_camera(const runtime::ViewCrop& view) override { inner_.set_view_camera(view); }
  bool render() override {
    const bool presented = inner_.render();
    if (engine::release_font_atlas_pixels() > 0) give_back_free_heap();
    return presented;
  }
  void request_present() override { inner_.request_present(); }

 private:
  shell::FrameTarget& inner_;
};

int app_main(int argc, char** argv) {
  const shell::ParseOutcome parsed = shell::parse_command_line(argc, argv);
  if (!parsed.line) return parsed.exit_code;
  const std::string typed_profile = parsed.line->profile;

  scene::install_scene_hooks();
  const fs::path exe_dir = platform::executable_path().parent_path();
  services::FeatureFlagOptions flag_options;
  flag_options.preset = shell::dev_flag_preset(*parsed.line);
  flag_options.dev_prices = parsed.line->dev_paid_games;
  if (flag_options.preset) say("[client] development flags until the server answers: " + flag_options.preset->dump());
  shell::AppServices svc(services::detect_paths(platform::executable_path(), {}), std::move(flag_options));

  try {
    const fs::path state = svc.store.set_profile(typed_profile);
    say(shell::profile_line(typed_profile, state.filename().string()));
  } catch (const std::exception& e) {
    say(std::string("[client] profile setup: ") + e.what());
  }
  try {
    svc.tournaments->clear_joins_on_launch();
  } catch (const std::exception& e) {
    say(std::string("[client] events join reset: ") + e.what());
  }

  runtime::ClientContext context;
  context.console = [](std::string_view line) { say(std::string(line)); };
  context.shell_dir = svc.context.paths.shell_dir.empty() ? exe_dir : svc.context.paths.shell_dir;
  shell::ClientScreens screens(
      {.accounts = &svc.accounts, .profile = &svc.profile, .console = context.console, .services = &svc});
  runtime::ScreenSlots slots;
  screens.fill(slots);
  context.slots = &slots;
  context.services = runtime::bind_client_services({.accounts = &svc.accounts,
                                                    .checkout = &svc.checkout,
                                                    .features = &svc.flags,
                                                    .updater = svc.updater,
                                                    .launcher = &svc.launcher,
                                                    .store = &svc.store});

  // A run with the designer's folder plays its live save, copied over the local project first.
  const std::string& designer_dir = parsed.line->designer_dir;
  const runtime::ProjectPaths project_paths =
      runtime::project_paths(context.shell_dir, designer_dir, /*installed=*/designer_dir.empty());
  fs::path path;
  try {
    path = runtime::resolve_project_path(project_paths);
    path = runtime::sync_local_copy(project_paths);
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    if (what.rfind("No client UI project found.", 0) == 0) {
      say(what);
      return 1;
    }
    throw;
  }
  say("[client] UI project \xE2\x86\x92 " + path.string());
  // The window opens while the project is read: its "Client" object, near the start of the document,
  // gives the window's size and colour at once; the whole document is read and patched, the
  // background baked and the covers decoded on a worker meanwhile (the model is the main thread's
  // only once the worker hands it over). Where the start of the document does not show the object,
  // the project is loaded first.
  std::optional<std::string> read_back = read_file(path);
  if (!read_back) throw std::runtime_error("cannot read " + path.string());
  const std::string& project_text = *read_back;
  std::unique_ptr<runtime::PlayProject> early = runtime::peek_client_view(project_text, context);
  struct Loaded {
    std::unique_ptr<runtime::PlayProject> project;
    runtime::StartImages images;
  };
  // Covers are kept at the size the largest view on the screen shows them.
  const runtime::ScreenSize screen = largest_screen();
  std::future<Loaded> loading = std::async(std::launch::async, [&project_text, &path, &context, screen] {
    Loaded out;
    out.project = runtime::load_client_model_from_text(project_text, path, context,
                                                       {.bake_background = false, .load_covers = false});
    out.images = runtime::prepare_start_images(*out.project, context.shell_dir, screen);
    return out;
  });
  std::optional<Loaded> loaded;
  if (!early) loaded = loading.get();
  const runtime::PlayProject& shape = early ? *early : *loaded->project;
  const shell::ClientFrame cf = shell::client_frame_from_model(*shape.model);
  const runtime::ViewCrop view = shape.view;
  const Rgb client_bg = shape.client_bg;
  const auto [border, caption] = platform::system_chrome_metrics();
  say("[client] MOVE: title/nav bar  |  RESIZE: ~" + std::to_string(border) +
      "px edges (top middle = move, top corners = resize)");

  const shell::WindowLimits limits = shell::window_limits(view.w, view.h);
  std::string stored_profile;
  try {
    stored_profile = svc.store.profile_name();
  } catch (...) {
  }
  engine::VulkanRenderer renderer(limits.init_w, limits.init_h, shell::window_title(stored_profile),
                                  {.pixel_camera = true, .lock_aspect = false, .decorated = false});
  try {
    renderer.engine().clear_rgb = client_bg;
  } catch (...) {
  }
  GLFWwindow* win = renderer.window;
  shell::GlfwLoopWindow window(win);
  shell::RendererFrame frame(renderer);
  try {
    glfwSetWindowSize(win, limits.init_w, limits.init_h);
    glfwPollEvents();
    try {
      int ax = 0, ay = 0, aw = 0, ah = 0;
      GLFWmonitor* monitor = glfwGetPrimaryMonitor();
      if (monitor) glfwGetMonitorWorkarea(monitor, &ax, &ay, &aw, &ah);
      if ((aw <= 0 || ah <= 0) && monitor) {
        if (const GLFWvidmode* mode = glfwGetVideoMode(monitor)) ax = 0, ay = 0, aw = mode->width, ah = mode->height;
      }
      if (aw > 0 && ah > 0) {
        glfwSetWindowPos(win, std::max(0, ax + (aw - limits.init_w) / 2), std::max(0, ay + (ah - limits.init_h) / 2));
        say("[client] centered on monitor work area " + std::to_string(aw) + "x" + std::to_string(ah));
      }
    } catch (const std::exception& e) {
      say(std::string("[client] center window: ") + e.what());
    }
    glfwSetWindowAttrib(win, GLFW_RESIZABLE, GLFW_TRUE);
    glfwSetWindowSizeLimits(win, limits.min_w, limits.min_h, GLFW_DONT_CARE, GLFW_DONT_CARE);
    glfwSetWindowAspectRatio(win, limits.aspect_num, limits.aspect_den);
    const bool styles = platform::enable_borderless_resize(shell::native_window(win));
    say(std::string("[client] resize styles: ") + (styles ? "ok" : "manual edges only"));
    auto [w, h] = window.size();
    if (w > 0 && h > 0) {
      frame.resize(w, h);
      frame.set_view_camera(view);
      const bool shaped = window.apply_shape(w, h, shell::client_shape_radius(cf, w, h, view.w, view.h));
      say(std::string("[client] rounded Client window: ") + (shaped ? "ok" : "failed"));
      std::tie(w, h) = window.size();
      if (w > 0 && h > 0) {
        renderer.width = w, renderer.height = h;
        renderer.engine().width = w, renderer.engine().height = h;
      }
    }
  } catch (const std::exception& e) {
    say(std::string("[client] window setup: ") + e.what());
  }
  renderer.finalize_meshes();
  // The first frame is the Client colour alone, shown while the images are still being made.
  try {
    renderer.render_frame({.poll = false});
  } catch (const std::exception& e) {
    say(std::string("[client] first frame: ") + e.what());
  }
  if (!loaded) loaded = loading.get();
  read_back.reset();  // the document's text is read; the model holds what it said
  early.reset();
  std::unique_ptr<runtime::PlayProject> project = std::move(loaded->project);
  runtime::take_start_images(*project, context, std::move(loaded->images));
  std::size_t objects = 0, hitboxes = 0;
  if (!project->model->states.empty()) {
    for (const auto& o : project->model->states.front()->objects) {
      ++objects;
      if (o && o->has_hitbox) ++hitboxes;
    }
  }
  say("[client] loaded " + std::to_string(objects) + " objects, " + std::to_string(hitboxes) + " hitboxes");
  say("[client] Client fills window " + no_decimals(project->view.x0) + "," + no_decimals(project->view.y0) + " + " +
      no_decimals(project->view.w) + "x" + no_decimals(project->view.h) + "  r=" + no_decimals(cf.radius));
  if (project->view.w != view.w || project->view.h != view.h || project->view.x0 != view.x0 ||
      project->view.y0 != view.y0) {
    // The patched project moved its view: the camera follows (the window keeps its size).
    frame.set_view_camera(project->view);
    renderer.engine().clear_rgb = project->client_bg;
  }
  // The background and the covers live on as textures; their decoded pixels are freed.
  const runtime::ResidentUpload upload = [&renderer](const runtime::TextureRecord& t) {
    return renderer.engine().upload_resident_texture(t.key, t.w, t.h, t.rgba);
  };
  runtime::make_textures_resident(*project, upload);
  // The decoded images were large enough to come from the main heap; give its free pages back.
  give_back_free_heap();
  try {
    runtime::apply_display_mode_from_settings(*project, context, &window);
    runtime::sync_settings_labels(*project, context);
  } catch (...) {
  }
  try {
    if (auto note = svc.updater->take_failed_update_notice()) {
      say("[client] " + *note);
      if (slots.form_error) slots.form_error->set_form_error(*note);
    }
  } catch (...) {
  }

  shell::LoopServices loop_services;
  loop_services.tick_launches = [&] { svc.launcher.tick_launches(); };
  loop_services.current_notice = [&] { return svc.launcher.current_notice(); };
  loop_services.heartbeat = [&] { svc.friends.heartbeat(); };
  loop_services.update_check = [updater = svc.updater] { updater->check_for_updates(false); };
  loop_services.exit_requested = [updater = svc.updater] { return updater->exit_requested(); };
  loop_services.reload = [&context, project_paths, upload, screen]() {
    runtime::resolve_project_path(project_paths);
    auto fresh = runtime::load_client_model(runtime::sync_local_copy(project_paths), context);
    runtime::fit_store_covers(*fresh, runtime::largest_view_scale(fresh->view, screen));
    runtime::make_textures_resident(*fresh, upload);
    return fresh;
  };
  loop_services.border = border;
  loop_services.caption = caption;

  AtlasReleasingFrame releasing_frame(frame);
  shell::ClientLoop loop(window, releasing_frame, context, std::move(project), loop_services);
  window.attach(loop);
  const std::optional<int> exit_code = loop.run();
  // Closing never waits on the network: the background calls (launch update check, library sync,
  // a sign-in, a download) end now instead of at their deadlines; this thread's farewell calls
  // below still go out.
  services::cancel_background_transfers();
  if (const std::optional<int> code = exit_code) {
    // The update worker has started the new program: no shutdown step, only the pending writes.
    context.wait_background();
    screens.wait_background();
    svc.updater->wait_idle();
    return *code;
  }

  shell::run_shutdown({.check_out_on_close = [&] { svc.tournaments->check_out_on_close(); },
                       .mark_offline = [&] { svc.friends.mark_offline(); },
                       .close_renderer =
                           [&] {
                             context.wait_background();
                             screens.wait_background();
                             // An apply's report goes to the console this function owns.
                             svc.updater->wait_idle();
                             glfwSetWindowUserPointer(win, nullptr);
                             renderer.close();
                           }},
                      say);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  shell::install_sys_hooks();
  try {
    return app_main(argc, argv);
  } catch (const std::exception& e) {
    shell::report_fatal(shell::START_FAILED_TITLE, e.what());
  } catch (...) {
    shell::report_fatal(shell::START_FAILED_TITLE, "");
  }
  return 1;
}
