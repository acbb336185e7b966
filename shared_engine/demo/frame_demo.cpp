// shared_engine/demo/frame_demo.cpp — draws one of every primitive of the engine in one window (base,
// background and overlay passes), writes a screenshot PNG and prints the average frame time, so a
// person can look at what the renderer draws and how fast.
//
//   morlo_frame_demo [--frames N] [--output file.png] [--busy]
//
// --busy adds a heavy frame (5,000 rectangles, 1,000 triangles, 2,000 lines, 200 textboxes) under
// the demo scene, to time the whole frame loop with a full load.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "common/log.h"
#include "common/numbers.h"
#include "shared_engine/renderer.h"

#ifdef MORLO_DEMO_CAPTURE
#include "tests/support/png_writer.h"
#include "tests/support/x11_capture.h"
// Declared by hand with C linkage, so it links to GLFW's own function without including the
// native-access header.
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);
#endif

namespace {

using namespace morlo::engine;

constexpr double PI = 3.14159265358979323846;

// Integer division gives each pixel its cell column and row, and the parity of their sum picks the
// colour. With size 32 and cell 8 this makes 4 x 4 squares: pixel (8, 0) has the sum 1 and is
// light, pixel (8, 8) has the sum 2 and is dark.
PixelBuffer checker(int size, int cell) {
  std::vector<std::uint8_t> px(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const bool dark = ((x / cell) + (y / cell)) % 2 == 0;
      std::uint8_t* p = px.data() + (static_cast<size_t>(y) * size + x) * 4;
      p[0] = dark ? 40 : 230;
      p[1] = dark ? 90 : 200;
      p[2] = dark ? 160 : 60;
      p[3] = 255;
    }
  }
  return make_pixel_buffer(std::move(px));
}

PixelBuffer gradient(int w, int h) {
  std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = px.data() + (static_cast<size_t>(y) * w + x) * 4;
      // The multiplication comes before the integer division; `y / h` alone would be 0 on every
      // row. For h = 48 the last row gives 20 + 30 * 47 / 48 = 49.
      p[0] = static_cast<std::uint8_t>(20 + 30 * y / h);
      p[1] = static_cast<std::uint8_t>(24 + 20 * x / w);
      p[2] = static_cast<std::uint8_t>(40 + 50 * y / h);
      p[3] = 255;
    }
  }
  return make_pixel_buffer(std::move(px));
}

// Queues the whole scene for one frame. `t` is an angle in radians that turns the hexagon, the
// line fan (at half speed) and the box; the rest stays put. The coordinates are written for an 800
// x 600 design space.
void queue_scene(DrawApi& r, const PixelBuffer& wallpaper, const PixelBuffer& tiles, const Mesh& box, double t) {
  const Color white{1, 1, 1, 1};
  // `tex_w` and `tex_h` must describe the bytes passed with them: 64 x 48 matches the `gradient`
  // call in `main`. The image has the 4:3 shape of the 800 x 600 target, so it is stretched
  // evenly.
  r.draw_image_rect({.corner_0 = Vec3{0, 0}, .corner_3 = Vec3{800, 600}, .texture_key = "wallpaper",
                     .rgba_bytes = wallpaper, .tex_w = 64, .tex_h = 48, .background = true});

  // Rectangles: layered and rounded with a border; a fade; a rotated outline.
  r.draw_rectangle({.color = Color{0.15, 0.45, 0.85}, .layers = {{.scale = 0.8, .color = Color{0.25, 0.6, 0.95}},
                                                                {.scale = 0.55, .color = Color{0.6, 0.85, 1.0}}},
                    .corner_0 = Vec3{30, 30}, .corner_3 = Vec3{230, 150}, .border_color = white, .corner_radius = 18});
  r.draw_rectangle({.color = Color{1, 0, 0},
                    .corner_0 = Vec3{260, 30}, .corner_3 = Vec3{460, 150},
                    .color_spec = morlo::ColorSpec{{{0.95, 0.3, 0.2}, {0.95, 0.8, 0.2}}, morlo::FadeDirection::H}});
  r.draw_rectangle({.color = Color{0.9, 0.9, 0.3}, .fill = false, .width = 3, .center = Vec3{590, 90},
                    .lengths = RectLengths{140, 70}, .rotation_z = 0.3});

  // Triangles: a filleted one with a fade, and a plain one with a layer.
  r.draw_triangle({.color = Color{0.3, 0.8, 0.4},
                   .points = std::array<Vec3, 3>{Vec3{60, 330}, Vec3{130, 190}, Vec3{200, 330}}, .corner_radius = 12,
                   .color_spec = morlo::ColorSpec{{{0.2, 0.7, 0.3}, {0.8, 1.0, 0.5}}, morlo::FadeDirection::V}});
  // The three angles are -90, 30 and 150 degrees, 120 apart, and the lengths are equal, so the
  // triangle is equilateral.
  r.draw_triangle({.color = Color{0.8, 0.3, 0.7}, .layers = {{.scale = 0.5, .color = Color{1.0, 0.7, 0.95}}},
                   .center = Vec3{300, 270}, .angles = std::array<double, 3>{-PI / 2, PI / 6, 5 * PI / 6},
                   .lengths = std::array<double, 3>{70, 70, 70}, .border_color = white});

  // A polygon: a hexagon with a shell.
  std::vector<Vec3> hexagon;
  // Corners every 60 degrees on a circle of radius 60 around the origin, starting at (60, 0). The
  // first corner is not repeated at the end.
  for (int i = 0; i < 6; ++i) hexagon.push_back({60 * std::cos(i * PI / 3), 60 * std::sin(i * PI / 3), 0});
  r.draw_polygon({.color = Color{0.95, 0.6, 0.15}, .layers = {{.scale = 0.6, .color = Color{1.0, 0.85, 0.4}}},
                  .center = Vec3{450, 270}, .rel_points = hexagon, .rotation_z = t, .border_color = white});

  // Lines: a fan of segments in two forms.
  for (int i = 0; i < 8; ++i) {
    // Steps of 22.5 degrees cover only half a turn, because a segment through its centre looks the
    // same after 180 degrees. Alpha rises from 0.4 to 0.925 on the last segment.
    const double a = i * PI / 8;
    r.draw_line({.color = Color{0.8, 0.9, 1.0, 0.4 + 0.075 * i}, .center = Vec3{640, 270}, .length = 150,
                 .rotation_z = a + t * 0.5});
  }
  // The .5 puts the line on the centre of pixel row 360 when one design unit is one window pixel,
  // rather than on the border between two rows.
  r.draw_line({.color = white, .p0 = Vec3{30, 360.5}, .p1 = Vec3{770, 360.5}});

  // Text: plain, with an effect, and boxed with an underline.
  r.draw_textbox("Morlo engine demo", {.font_size = 26, .position = {30, 380, 0}, .color = white});
  r.draw_textbox("Neon text", {.font_size = 30, .position = {30, 430, 0}, .color = Color{0.4, 1.0, 0.9},
                               .font_effect = "neon", .effect_time = 0.0});
  r.draw_textbox("Boxed 123", {.font_size = 22, .position = {420, 400, 0}, .color = Color{0.1, 0.1, 0.1},
                               .underlined = true, .background_color = Color{0.95, 0.95, 0.9}, .border = true,
                               .border_color = Color{0.2, 0.4, 0.9}, .border_width = 3, .corner_radius = 6,
                               .padding = 10, .anchor = "center"});

  // An image rectangle and a 3D object with a light (both in design pixels).
  r.draw_image_rect({.corner_0 = Vec3{560, 380}, .corner_3 = Vec3{680, 500}, .texture_key = "tiles",
                     .rgba_bytes = tiles, .tex_w = 32, .tex_h = 32});
  // The box mesh is built with sizes of 0.15, so it needs a large scale to be visible in design
  // pixels: 0.15 * 160 = 24.
  r.draw_scene_object({.vertices = box.vertices, .face_groups = box.face_groups, .center = {730, 440, 0},
                       .rotation = {0.5, t, 0}, .scale = 160, .color = Color{0.9, 0.5, 0.3},
                       .line_color = Color{1, 1, 1}});
  // The light is about 443 units from the box centre (offsets 130, 140 and 400), well inside its
  // range of 2000.
  r.draw_light({.position = {600, 300, 400}, .range = 2000, .show_gizmo = false});

  // The overlay pass, over everything above: a dialog with its own shapes and text.
  r.draw_overlay_rectangle({.color = Color{0.1, 0.1, 0.12}, .transparency = 0.85, .corner_0 = Vec3{230, 480},
                            .corner_3 = Vec3{520, 585}, .border_color = Color{0.9, 0.9, 0.9}, .corner_radius = 10});
  r.draw_overlay_triangle({.color = Color{1, 0.8, 0.2},
                           .points = std::array<Vec3, 3>{Vec3{250, 570}, Vec3{275, 500}, Vec3{300, 570}}});
  r.draw_overlay_textbox("Overlay dialog", {.font_size = 22, .position = {320, 505, 0}, .color = white});
  r.draw_overlay_line({.color = Color{1, 0.8, 0.2}, .p0 = Vec3{320, 545.5}, .p1 = Vec3{500, 545.5}});
  // Uses the same key, bytes and size as the base-pass image above; only the rectangle and the
  // `overlay` flag differ.
  r.draw_image_rect({.corner_0 = Vec3{470, 550}, .corner_3 = Vec3{505, 580}, .texture_key = "tiles",
                     .rgba_bytes = tiles, .tex_w = 32, .tex_h = 32, .overlay = true});
}

// Spreads each kind of primitive over the 800 x 600 design space with fixed positions, so every
// frame carries the same load.
void queue_busy_load(DrawApi& r) {
  static const char* const labels[] = {"Store", "Library", "Friends", "Chat", "Events", "Profile", "Settings", "Play"};
  for (int i = 0; i < 5000; ++i) {
    const double x = (i % 100) * 8.0;
    // The integer division gives the row: 100 columns of 8 by 50 rows of 12 fill 800 x 600. The
    // last rectangle, i = 4999, starts at (792, 588) and ends at (798, 598).
    const double y = (i / 100) * 12.0;
    r.draw_rectangle({.color = Color{0.12, 0.14, 0.2}, .corner_0 = Vec3{x, y}, .corner_3 = Vec3{x + 6, y + 10}});
  }
  for (int i = 0; i < 1000; ++i) {
    const double x = (i % 50) * 16.0;
    // 50 columns of 16 by 20 rows of 30 cover the same 800 x 600 area.
    const double y = (i / 50) * 30.0;
    r.draw_triangle({.color = Color{0.16, 0.12, 0.22},
                     .points = std::array<Vec3, 3>{Vec3{x, y + 12}, Vec3{x + 6, y}, Vec3{x + 12, y + 12}}});
  }
  for (int i = 0; i < 2000; ++i) {
    const double y = i * 0.3 + 0.5;
    r.draw_line({.color = Color{1, 1, 1, 0.03}, .p0 = Vec3{0, y}, .p1 = Vec3{800, y}});
  }
  for (int i = 0; i < 200; ++i) {
    // Ten columns by twenty rows only 2 units apart, from y 560 to 598, so the labels overlap
    // heavily. The eight strings repeat out of step with the ten columns, so neighbouring rows
    // differ.
    r.draw_textbox(labels[i % 8], {.font_size = 10, .position = {(i % 10) * 80.0, 560 + (i / 10) * 2.0, 0},
                                   .color = Color{0.4, 0.4, 0.5}, .transparency = 0.2});
  }
}

}  // namespace

// Options that take a value are recognised only when another argument follows; anything
// unrecognised is skipped without a message. Returns 1 when a standard exception ends the run,
// otherwise 0.
int main(int argc, char** argv) {
  int frames = 120;
  // The default path is a macro that the build has to define as a string; `--output` replaces it.
  std::string output = MORLO_DEMO_OUTPUT;
  bool busy = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--busy") == 0) {
      busy = true;
    } else if (i + 1 < argc && std::strcmp(argv[i], "--frames") == 0) {
      // `atoi` gives 0 for text that is not a number; the minimum of 1 keeps the later division by
      // `frames` valid. The `++i` consumes the value, so it is not read as an option.
      frames = std::max(1, std::atoi(argv[++i]));
    } else if (i + 1 < argc && std::strcmp(argv[i], "--output") == 0) {
      output = argv[++i];
    }
  }
  // The load goes in first so that the scene is queued after it. Time is fixed at 0, so each frame
  // queues identical content and the average is not skewed by animation.
  const auto queue = [&](DrawApi& r, const PixelBuffer& wallpaper, const PixelBuffer& tiles, const Mesh& box) {
    if (busy) queue_busy_load(r);
    queue_scene(r, wallpaper, tiles, box, 0.0);
  };
  try {
    // The window size equals the design space that the scene coordinates assume, so one design
    // unit starts out as one pixel.
    VulkanRenderer renderer(800, 600, "Morlo engine demo", {.pixel_camera = true, .lock_aspect = false});
    renderer.engine().clear_rgb = morlo::Rgb{0.08, 0.08, 0.1};
    renderer.finalize_meshes();
    // Both images and the mesh are built once, outside the loops, so generating them does not
    // count towards the frame time.
    const PixelBuffer wallpaper = gradient(64, 48);
    const PixelBuffer tiles = checker(32, 8);
    const Mesh box = make_box_mesh(0.15, 0.15, 0.15);

    // A few frames to settle (atlases, textures, slot buffers), then the timed ones.
    for (int i = 0; i < 5; ++i) {
      // The scene is queued again before every `render_frame`, here as in the timed loop.
      queue(renderer, wallpaper, tiles, box);
      renderer.render_frame();
    }
    // A monotonic clock, so a change of the system time during the run cannot distort the result.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
      queue(renderer, wallpaper, tiles, box);
      renderer.render_frame();
    }
    // `render_frame` may return while the GPU still works on submitted frames. Waiting before the
    // clock is read counts that work too; the single wait is spread over all timed frames.
    vkDeviceWaitIdle(renderer.engine().device);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
    morlo::log_line("demo", "frame time " + morlo::format_fixed(ms, 3) + " ms over " + std::to_string(frames) + " frames" +
                                (busy ? " with the busy load" : ""));

#ifdef MORLO_DEMO_CAPTURE
    // One extra frame after the timing has ended; the wait that follows lets its rendering finish
    // before the window is captured.
    queue(renderer, wallpaper, tiles, box);
    renderer.render_frame();
    vkDeviceWaitIdle(renderer.engine().device);
    glfwPollEvents();
    const auto shot = morlo::testing::capture_x11_window(glfwGetX11Window(renderer.window));
    // The short-circuit means a PNG is written only from a successful capture.
    if (shot.ok && morlo::testing::write_png(output, shot.image.width, shot.image.height, shot.image.rgba)) {
      morlo::log_line("demo", "screenshot " + output);
    } else {
      morlo::log_line("demo", "no screenshot: " + shot.error);
    }
#endif
    // Closing inside the `try` means a standard exception thrown here is also logged and turned
    // into exit code 1.
    renderer.close();
  } catch (const std::exception& e) {
    // By now unwinding has already destroyed the renderer, so only the exception's message is left
    // to report.
    morlo::log_line("demo", std::string("failed: ") + e.what());
    return 1;
  }
  return 0;
}
