// designer/player/programs/game_runtime.cpp — the standalone player an exported game folder carries:
// it reads the game beside itself, opens a window titled "Game" that shows the whole scene fitted
// into it with its aspect kept (the bands beside it in the wallpaper colour), draws the visible
// objects every frame and runs the click actions of the hitbox under a left press. Esc quits.
//
// --control and --report are an automation channel (tests, kiosk scripts): a command file of clicks
// taken once a frame, and a report of what the game shows written after each frame that changed it.
#include <GLFW/glfw3.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#ifdef __linux__
// From GLFW's native access (glfw3native.h, whose X11 branch pulls in headers the player does not
// need): the window's X id, an XID, which Xlib declares as unsigned long.
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);
#endif

#include "common/files.h"
#include "common/log.h"
#include "designer/player/player_draw.h"
#include "designer/player/player_game.h"
#include "designer/player/player_hit.h"
#include "designer/scene/scene_background.h"
#include "designer/scene/textures.h"
#include "platform/platform.h"
#include "shared_engine/font_registry.h"
#include "shared_engine/renderer.h"

namespace fs = std::filesystem;
using namespace morlo;

namespace {

void player_log(const std::string& message) { log_line("player", message); }

unsigned long native_window_of(GLFWwindow* window) {
#ifdef __linux__
  return static_cast<unsigned long>(glfwGetX11Window(window));
#else
  (void)window;
  return 0;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Play a game exported from the designer"};
  fs::path control_file;
  fs::path report_file;
  int window_size = 1000;
  app.add_option("--control", control_file, "Command file read once a frame: click X Y, press X Y, quit");
  app.add_option("--report", report_file, "File the player writes what the game shows into");
  app.add_option("--window-size", window_size, "Width and height of the window in pixels")->check(CLI::Range(64, 8192));
  CLI11_PARSE(app, argc, argv);

  const fs::path folder = platform::executable_path().parent_path();
  player::GameLoad loaded = player::load_game_data(folder);
  if (!loaded.game) {
    std::fprintf(stderr, "%s\n", loaded.error.c_str());
    std::printf("%s\n", loaded.error.c_str());
    return 1;
  }
  player::GameData& game = *loaded.game;

  try {
    // Everything the renderer reads comes from this folder, wherever it was copied to.
    engine::set_font_engine_dir(folder);
    scene::set_texture_base_dir(folder);
    // The window takes any shape its user gives it: the scene is fitted into it each frame.
    engine::VulkanRenderer renderer(window_size, window_size, "Game",
                                    {.pixel_camera = true,
                                     .lock_aspect = false,
                                     .engine = {.shader_dir = folder / "shader", .base_dir = folder}});
    // The wallpaper covers the scene only; the bands beside it show its colour.
    renderer.engine().clear_rgb = scene::scene_bg_color_01(game.settings);
    int window_width = renderer.width;
    int window_height = renderer.height;

    player::PlayerStatus status;
    status.native_window = native_window_of(renderer.window);
    bool report_due = true;

    const auto press_at = [&](double px, double py) {
      const auto point = player::window_to_design(px, py, window_width, window_height);
      if (!point) return;
      const model::EditorObject* hit = player::click_at(game.model, point->x, point->y);
      ++status.clicks;
      status.last_hit = hit ? std::optional<std::string>(hit->name) : std::nullopt;
      report_due = true;
    };

    while (!renderer.should_close()) {
      glfwPollEvents();
      int w = 0;
      int h = 0;
      glfwGetWindowSize(renderer.window, &w, &h);
      // A minimised window (a zero side) keeps the last fit.
      if (const auto camera = player::scene_camera(w, h)) {
        window_width = w;
        window_height = h;
        renderer.set_pixel_camera({.enabled = true, .width = camera->width, .height = camera->height,
                                   .origin_x = camera->origin_x, .origin_y = camera->origin_y});
      }
      if (renderer.was_key_pressed(GLFW_KEY_ESCAPE)) break;
      if (renderer.was_mouse_button_pressed(GLFW_MOUSE_BUTTON_LEFT)) {
        const auto [mx, my] = renderer.get_mouse_pos();
        press_at(mx, my);
      }
      bool quit = false;
      for (const player::PlayerCommand& command : player::take_commands(control_file)) {
        if (command.kind == player::PlayerCommand::Kind::Quit) {
          quit = true;
        } else if (command.kind == player::PlayerCommand::Kind::Press) {
          press_at(command.x, command.y);
        } else {
          const model::EditorObject* hit = player::click_at(game.model, command.x, command.y);
          ++status.clicks;
          status.last_hit = hit ? std::optional<std::string>(hit->name) : std::nullopt;
          report_due = true;
        }
      }
      if (quit) break;

      player::draw_player_frame(renderer, game.model, game.settings);
      renderer.render_frame({.poll = false});
      ++status.frames;
      // The first frames are reported one by one, so a watcher knows when the window shows the game.
      if (status.frames <= 5) report_due = true;
      if (report_due && !report_file.empty()) {
        status.window_width = renderer.width;
        status.window_height = renderer.height;
        try {
          write_json_atomic(report_file, player::status_report(game.model, status), 2);
        } catch (const std::exception& e) {
          player_log(std::string("report not written: ") + e.what());
        }
        report_due = false;
      }
    }
    renderer.close();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "The game stopped: %s\n", e.what());
    return 1;
  }
  return 0;
}
