// shared_engine/tests/frame_lifecycle_gpu_test.cpp — the frame loop over time: repeated resizes keep
// the picture right and give back every Vulkan object they make, closing gives back all the engine
// made, a frame over a capacity fails without spoiling the next one, a closing window keeps its
// records, textures and meshes survive swapchain recreation, 3D objects.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "shared_engine/tests/frame_gpu_fixture.h"
#include "shared_engine/vk_error.h"
#include "shared_engine/vk_live_objects.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"

namespace morlo::engine::testing {
namespace {

const Color RED{1, 0, 0, 1};
const Color GREEN{0, 1, 0, 1};

// The tests share two helpers. `resize` only changes the window, and the engine catches up in the
// frames rendered afterwards. `expect_quarter` renders such frames itself and then checks the
// picture, so it also serves as the proof that the engine still draws after a failure.
class FrameLifecycleTest : public RendererGpuTest {
 protected:
  // A window system may apply a new size later than the call that asks for it, so this polls the
  // reported size until it matches. FAIL() returns from this helper only: the calling test is
  // marked failed but runs on with the window at its old size.
  void resize(int w, int h) {
    glfwSetWindowSize(renderer->window, w, h);
    // A bound on turns, not on time: a loaded X server may take long to answer.
    for (int i = 0; i < 1000; ++i) {
      int cw = 0;
      int ch = 0;
      glfwGetWindowSize(renderer->window, &cw, &ch);
      if (cw == w && ch == h) return;
      // Handles pending window events and returns early when one arrives, so a quick answer costs
      // less than the 10 ms. It renders nothing, so the swapchain is not rebuilt here.
      glfwWaitEventsTimeout(0.01);
    }
    FAIL() << "the window did not take the size " << w << " x " << h;
  }

  // The bottom-right quarter of the design rectangle, whatever the window's size.
  static void quarter(DrawApi& api) {
    // (160, 120) is the middle of the 320 x 240 design size. In a 400 x 300 window the red should
    // therefore begin at (200, 150) and run to the corner.
    api.draw_rectangle({.color = RED, .corner_0 = Vec3{160, 120}, .corner_3 = Vec3{320, 240}});
  }

  // Samples are fractions of the window, so one check fits every size. At 400 x 300, (300, 225)
  // and (203, 153) must be red, (197, 147) and (100, 225) black. The pair three pixels either side
  // of the centre pins the rectangle's corner, which a picture stretched from an older size would
  // miss.
  void expect_quarter(int w, int h) {
    // After 200 attempts `show_until` returns the last picture even if the pixel never turned red,
    // so the colour is checked again below.
    const auto p = show_until(quarter, w * 3 / 4, h * 3 / 4, {255, 0, 0});
    // The size is asserted before any pixel is read, as the sample points are only sure to lie
    // inside a picture of w x h.
    ASSERT_EQ(p.width, static_cast<uint32_t>(w));
    ASSERT_EQ(p.height, static_cast<uint32_t>(h));
    EXPECT_TRUE(near(p.at(w * 3 / 4, h * 3 / 4), {255, 0, 0})) << w << " x " << h;
    EXPECT_TRUE(near(p.at(w / 2 + 3, h / 2 + 3), {255, 0, 0})) << w << " x " << h;
    EXPECT_TRUE(near(p.at(w / 2 - 3, h / 2 - 3), {0, 0, 0})) << w << " x " << h;
    EXPECT_TRUE(near(p.at(w / 4, h * 3 / 4), {0, 0, 0})) << w << " x " << h;
  }
};

TEST_F(FrameLifecycleTest, RepeatedResizesKeepThePictureRightAndGiveBackEveryObject) {
  open();
  // Neighbouring entries differ, also when the list wraps from 300 x 500 to 400 x 300, so every
  // resize in a cycle is a real change. The ratios differ too, with one portrait size among them.
  const std::pair<int, int> sizes[] = {{400, 300}, {256, 200}, {640, 360}, {320, 240}, {300, 500}};
  for (const auto& [w, h] : sizes) {
    resize(w, h);
    expect_quarter(w, h);
  }
  const auto cycle = [&](int rounds) {
    for (int round = 0; round < rounds; ++round) {
      for (const auto& [w, h] : sizes) {
        resize(w, h);
        renderer->render_frame();
        renderer->render_frame();
      }
    }
  };
  // One round first, so the slots' vertex buffers have grown to what these frames need.
  cycle(1);
  // Read after the warm-up round, so only the recreations of the 20 measured rounds count.
  const auto generation = renderer->engine().swapchain_generation();
  const LiveVkObjects before = live_vk_objects();
  cycle(20);
  const LiveVkObjects after = live_vk_objects();
  // 20 rounds of 5 sizes need at least 100 recreations. It is a lower bound because a single
  // resize may rebuild the swapchain more than once.
  EXPECT_GE(renderer->engine().swapchain_generation(), generation + 20 * std::size(sizes));
  // A hundred recreations, each of which makes a swapchain with its views, depth images,
  // framebuffers, semaphores, slots and pipelines anew: exactly as many live objects as before.
  EXPECT_EQ(after, before) << "before: " << before.describe() << "\nafter: " << after.describe();
  // Guards the equality above: a counter that saw nothing would compare 0 with 0 and pass.
  EXPECT_GT(before[VkObjectType::Framebuffer], 0) << "the count sees the swapchain's objects";
  EXPECT_GT(before[VkObjectType::Pipeline], 0);
  // 300 x 500 is the last size of the cycle, so the window already has it.
  expect_quarter(300, 500);
}

TEST_F(FrameLifecycleTest, ClosingGivesBackEveryObjectTheEngineMade) {
  // Taken before `open`, so the renderer's own device-level objects are part of what closing must
  // give back.
  const LiveVkObjects before = live_vk_objects();
  open();
  const auto pixels = make_pixel_buffer(std::vector<uint8_t>(4 * 4 * 4, 255));
  // One draw each of a rectangle, an image, text and a line, so that closing has the resources of
  // all four to release. The line passes (240, 160), clear of the sampled pixel (240, 180).
  const auto queue = [&](DrawApi& api) {
    quarter(api);
    api.draw_image_rect({.corner_0 = Vec3{0, 0}, .corner_3 = Vec3{40, 40}, .texture_key = "white",
                         .rgba_bytes = pixels, .tex_w = 4, .tex_h = 4});
    api.draw_textbox("Go", {.font_size = 18, .position = Vec3{60, 60, 0}});
    api.draw_line({.color = GREEN, .p0 = Vec3{0, 0}, .p1 = Vec3{300, 200}});
  };
  show_until(queue, W * 3 / 4, H * 3 / 4, {255, 0, 0});
  // Rebuilds once in mid-run and draws again, so closing is also tested on a swapchain that
  // replaced an earlier one.
  renderer->engine().recreate_swapchain();
  show_until(queue, W * 3 / 4, H * 3 / 4, {255, 0, 0});
  const LiveVkObjects running = live_vk_objects();
  EXPECT_GT(running[VkObjectType::Image], before[VkObjectType::Image]);
  EXPECT_GT(running[VkObjectType::DescriptorSet], before[VkObjectType::DescriptorSet]);
  EXPECT_GT(running[VkObjectType::CommandBuffer], before[VkObjectType::CommandBuffer]);
  // Closed here because the count must be read inside the test. TearDown calls `close` again on
  // the same renderer, so a second call has to be harmless.
  renderer->close();
  const LiveVkObjects after = live_vk_objects();
  EXPECT_EQ(after, before) << "before: " << before.describe() << "\nafter: " << after.describe();
}

TEST_F(FrameLifecycleTest, AFrameOverACapacityFailsAndTheNextFrameDraws) {
  open();
  for (int i = 0; i < 8193; ++i) renderer->draw_line({.color = GREEN, .p0 = Vec3{0, 0}, .p1 = Vec3{10, 10}});
  EXPECT_THROW(renderer->render_frame(), BatchError);
  EXPECT_EQ(renderer->draw_lists().line_draws.size(), 8193u) << "a failed frame keeps its records";
  // The failed frame kept its 8193 lines. Without this call the next frame would hold them again
  // and throw the same error.
  renderer->clear_draw_list();
  expect_quarter(W, H);
}

// Takes the place of the queue submit call, so its signature must match. It hands nothing to the
// driver, which means that no work runs and the fence is never signalled.
VKAPI_ATTR VkResult VKAPI_CALL failing_submit(VkQueue, uint32_t, const VkSubmitInfo*, VkFence) {
  return VK_ERROR_DEVICE_LOST;
}

TEST_F(FrameLifecycleTest, AFailedSubmissionRaisesAndTheNextFrameDraws) {
  open();
  renderer->render_frame();
  renderer->engine().set_queue_submit_for_testing(&failing_submit);
  quarter(*renderer);
  // A try block instead of EXPECT_THROW, because the result code carried by the error is checked
  // as well.
  try {
    renderer->render_frame();
    ADD_FAILURE() << "a failed submission must not pass silently";
  } catch (const VulkanError& error) {
    EXPECT_EQ(error.result(), VK_ERROR_DEVICE_LOST);
  }
  // The real submit must be back before `expect_quarter`, whose frames would otherwise all fail.
  renderer->engine().set_queue_submit_for_testing(nullptr);
  renderer->clear_draw_list();
  // The slot's fence was never signalled by the failed frame: without recovery this would time out.
  expect_quarter(W, H);
}

// Reports a stale swapchain without writing an image index or signalling the semaphore or fence,
// so the caller must not use or wait on any of them.
VKAPI_ATTR VkResult VKAPI_CALL out_of_date_acquire(VkDevice, VkSwapchainKHR, uint64_t, VkSemaphore, VkFence,
                                                   uint32_t*) {
  return VK_ERROR_OUT_OF_DATE_KHR;
}

TEST_F(FrameLifecycleTest, AnOutOfDateAcquireSkipsTheFrameAndRebuildsTheSwapchain) {
  open();
  renderer->render_frame();
  auto& engine = renderer->engine();
  const auto generation = engine.swapchain_generation();
  const auto presented = engine.frames_presented();
  const auto slot = engine.frame_number();
  engine.set_acquire_for_testing(&out_of_date_acquire);
  quarter(*renderer);
  renderer->render_frame();
  // Taken out before the drawing check below, since with it in place every frame would be skipped.
  engine.set_acquire_for_testing(nullptr);
  EXPECT_EQ(engine.frames_presented(), presented) << "nothing drawn";
  // Exactly one more: the frame rebuilds the swapchain once and gives up, rather than trying to
  // acquire again in the same call.
  EXPECT_EQ(engine.swapchain_generation(), generation + 1);
  EXPECT_EQ(engine.frame_number(), slot) << "the slot does not advance";
  // Unlike a frame that throws, which keeps its records for the caller to clear.
  EXPECT_TRUE(renderer->draw_lists().empty()) << "the skipped frame's records are dropped";
  expect_quarter(W, H);
}

TEST_F(FrameLifecycleTest, AClosingWindowDrawsNothingAndKeepsTheRecords) {
  open();
  // Only sets the close flag. The window and the engine stay alive, so the counters can still be
  // read.
  glfwSetWindowShouldClose(renderer->window, GLFW_TRUE);
  EXPECT_TRUE(renderer->should_close());
  quarter(*renderer);
  const auto presented = renderer->engine().frames_presented();
  renderer->render_frame();
  EXPECT_EQ(renderer->engine().frames_presented(), presented);
  EXPECT_EQ(renderer->draw_lists().rectangle_draws.size(), 1u);
  renderer->clear_draw_list();
  EXPECT_TRUE(renderer->draw_lists().empty());
}

TEST_F(FrameLifecycleTest, RecreatingAtTheSameSizeRebuildsAndKeepsTheFrameSlot) {
  open();
  renderer->render_frame();
  renderer->render_frame();
  auto& engine = renderer->engine();
  const auto slot = engine.frame_number();
  const auto generation = engine.swapchain_generation();
  // The extent has not changed, yet an explicit call must rebuild all the same.
  engine.recreate_swapchain();
  EXPECT_EQ(engine.swapchain_generation(), generation + 1);
  EXPECT_EQ(engine.frame_number(), slot);
  expect_quarter(W, H);
}

TEST_F(FrameLifecycleTest, ATextureMadeBeforeAResizeIsDrawnAfterItWithoutANewUpload) {
  open();
  const auto green = make_pixel_buffer(std::vector<uint8_t>(4 * 4 * 4, 0));
  auto pixels = std::vector<uint8_t>(4 * 4 * 4);
  // Sets green and alpha in each four-byte pixel and leaves red and blue at 0, which gives opaque
  // green.
  for (size_t i = 0; i < pixels.size(); i += 4) pixels[i + 1] = pixels[i + 3] = 255;
  const auto texture = make_pixel_buffer(pixels);
  const auto queue = [&](DrawApi& api) {
    api.draw_image_rect({.corner_0 = Vec3{0, 0}, .corner_3 = Vec3{160, 120}, .texture_key = "cover",
                         .rgba_bytes = texture, .tex_w = 4, .tex_h = 4});
  };
  show_until(queue, 80, 60, {0, 255, 0});
  // `show_until` may queue the image in many frames, but the same buffer under the same key is
  // uploaded once.
  EXPECT_EQ(renderer->engine().rgba_textures().uploads(), 1u);
  resize(480, 360);
  // 480 x 360 is 1.5 times the opening size, so the image's middle moves from (80, 60) to (120,
  // 90).
  const auto p = show_until(queue, 120, 90, {0, 255, 0});
  EXPECT_TRUE(near(p.at(120, 90), {0, 255, 0}));
  EXPECT_EQ(renderer->engine().rgba_textures().uploads(), 1u);
}

// With unchanged frames skipped, the same frame is presented once; a moved rectangle, a texture
// whose pixels changed under the same key, a resize and an asked-for present each present again.
TEST_F(FrameLifecycleTest, AnUnchangedFrameIsPresentedOnceAndEveryChangeAgain) {
  open();
  Engine& engine = renderer->engine();
  engine.set_skip_unchanged_frames(true);
  std::vector<uint8_t> pixels(4 * 4 * 4, 255);
  double left = 160;
  auto texture = make_pixel_buffer(pixels);
  // Captures `left` and `texture` by reference, so assigning to either changes what the next frame
  // queues.
  const auto queue = [&](DrawApi& api) {
    api.draw_rectangle({.color = RED, .corner_0 = Vec3{left, 120}, .corner_3 = Vec3{320, 240}});
    api.draw_image_rect({.corner_0 = Vec3{0, 0}, .corner_3 = Vec3{40, 40}, .texture_key = "swatch",
                         .rgba_bytes = texture, .tex_w = 4, .tex_h = 4});
  };
  // Queues the whole picture afresh each time and returns whether it was presented. Skipping
  // therefore has to compare what the records hold, not whether new ones came in.
  const auto frame = [&] {
    queue(*renderer);
    return renderer->render_frame({.poll = false});
  };
  ASSERT_TRUE(frame());
  const auto presented = engine.frames_presented();
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(frame()) << i;
  EXPECT_EQ(engine.frames_presented(), presented);
  EXPECT_EQ(engine.frames_skipped(), 5u);

  left = 200;
  EXPECT_TRUE(frame()) << "a moved rectangle";
  // One repeat after a change shows that the changed frame has become the one later frames are
  // compared with.
  EXPECT_FALSE(frame());
  pixels[0] = 0;  // a new buffer with other pixels under the same key and size
  texture = make_pixel_buffer(pixels);
  EXPECT_TRUE(frame()) << "a texture with new pixels";
  EXPECT_FALSE(frame());
  engine.request_present();
  EXPECT_TRUE(frame()) << "an asked-for present";
  resize(480, 360);
  EXPECT_TRUE(frame()) << "a new swapchain";
  // At 1.5 times the design size the moved rectangle starts at x = 300, so (400, 300) lies inside
  // it.
  const auto p = show_until(queue, 400, 300, {255, 0, 0});
  EXPECT_TRUE(near(p.at(400, 300), {255, 0, 0}));
  EXPECT_FALSE(frame());
}

TEST_F(FrameLifecycleTest, AShortPixelBufferIsRefusedAndTheRestOfTheFrameDraws) {
  open();
  // 10 bytes, where a 64 x 64 image of four bytes per pixel needs 16384.
  const auto short_buffer = make_pixel_buffer(std::vector<uint8_t>(10, 255));
  const auto queue = [&](DrawApi& api) {
    api.draw_image_rect({.corner_0 = Vec3{0, 0}, .corner_3 = Vec3{320, 240}, .texture_key = "broken",
                         .rgba_bytes = short_buffer, .tex_w = 64, .tex_h = 64});
    quarter(api);
  };
  const auto p = show_until(queue, 240, 180, {255, 0, 0});
  // (80, 60) is inside the refused image but outside the red quarter, so black shows that nothing
  // of the image was drawn.
  EXPECT_TRUE(near(p.at(80, 60), {0, 0, 0}));
  EXPECT_EQ(renderer->engine().rgba_textures().size(), 0u);
}

TEST_F(FrameLifecycleTest, ManyImageKeysOverALongSessionDoNotExhaustTheDescriptorPool) {
  open();
  // All keys share this buffer, so the upload count below goes by key and not by buffer.
  const auto pixels = make_pixel_buffer(std::vector<uint8_t>(4, 255));
  // Far more distinct keys than the pool has sets, a few per frame.
  for (int frame = 0; frame < 540; ++frame) {
    for (int k = 0; k < 16; ++k) {
      // frame * 16 + k never repeats: frame 1 starts at sprite16 and the last key is sprite8639,
      // 8640 in all.
      renderer->draw_image_rect({.corner_0 = Vec3{0, 0}, .corner_3 = Vec3{10, 10},
                                 .texture_key = "sprite" + std::to_string(frame * 16 + k), .rgba_bytes = pixels,
                                 .tex_w = 1, .tex_h = 1});
    }
    renderer->render_frame();
  }
  // The two checks work together: more than 8192 uploads with at most 8192 textures alive means
  // that old ones were released to make room, not that new ones were turned away.
  EXPECT_LE(renderer->engine().live_textures(), 8192u);
  EXPECT_GT(renderer->engine().rgba_textures().uploads(), 8192u);
}

TEST_F(FrameLifecycleTest, RegisteredMeshesDrawWithTheirMaterialUnderTheWorldCamera) {
  open(W, H, {.pixel_camera = false, .lock_aspect = false});
  morlo::testing::TempDir dir;
  std::vector<uint8_t> blue(8 * 8 * 4);
  for (size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
  ASSERT_TRUE(morlo::testing::write_png(dir / "blue.png", 8, 8, blue));
  // A unit square seen from both sides, so the test does not depend on the mesh pipeline's culling.
  const std::vector<float> square = {-0.5F, -0.5F, 0, 0, 1, 0.5F, -0.5F, 0, 1, 1, 0.5F, 0.5F, 0, 1, 0, -0.5F, 0.5F, 0, 0, 0};
  // The last six indices repeat the two triangles with the opposite winding.
  const std::vector<uint32_t> both_sides = {0, 1, 2, 2, 3, 0, 0, 2, 1, 2, 0, 3};
  const int quad = renderer->register_custom_mesh(square, both_sides, "card");
  renderer->finalize_meshes();
  renderer->engine().load_texture(dir / "blue.png");
  EXPECT_EQ(renderer->get_mesh_id("card"), quad);
  // The material is picked with "0", not with the file's name; the blue expected below comes from
  // blue.png.
  const auto queue = [&](DrawApi& api) { api.draw_object({.position = {0.5, 0.5, 0}, .mesh_id = quad, .texture_name = "0"}); };
  // The quad spans world (0, 0) .. (1, 1): the top-right quarter of the window.
  const auto p = show_until(queue, W * 3 / 4, H / 4, {0, 0, 255});
  EXPECT_TRUE(near(p.at(W * 3 / 4, H / 4), {0, 0, 255}));
  EXPECT_TRUE(near(p.at(W / 4, H * 3 / 4), {0, 0, 0}));
}

TEST_F(FrameLifecycleTest, TheAspectLockSnapsAResizedWindowBackToItsRatio) {
  open(400, 300, {.pixel_camera = true, .lock_aspect = true});
  EXPECT_EQ(renderer->aspect_lock().numer, 4);
  EXPECT_EQ(renderer->aspect_lock().denom, 3);
  // Height is the limit here: 300 * 4 / 3 = 400, so the width has to shrink from 600 to 400.
  glfwSetWindowSize(renderer->window, 600, 300);
  int w = 0;
  int h = 0;
  for (int i = 0; i < 1000; ++i) {
    glfwWaitEventsTimeout(0.01);
    renderer->render_frame();
    glfwGetWindowSize(renderer->window, &w, &h);
    if (w == 400 && h == 300) break;
  }
  EXPECT_EQ(std::pair(w, h), std::pair(400, 300)) << "the largest 4:3 size inside 600 x 300";
  EXPECT_EQ(std::pair(renderer->width, renderer->height), std::pair(400, 300));
  EXPECT_EQ(renderer->engine().swapchain_extent().width, 400u);
}

TEST_F(FrameLifecycleTest, LoadAllTexturesReadsTheImagesFolderInNameOrderAndSkipsBadFiles) {
  morlo::testing::TempDir base;
  const std::vector<uint8_t> pixels(4 * 4 * 4, 200);
  ASSERT_TRUE(morlo::testing::write_png(base / "assets/images/b.png", 4, 4, pixels));
  // Written after b.png and with an upper-case extension: the result must follow the names, not
  // the order of creation, and the extension's case must not matter.
  ASSERT_TRUE(morlo::testing::write_png(base / "assets/images/a.PNG", 4, 4, pixels));
  // Has the right extension but cannot be decoded, so it must be passed over without ending the
  // load.
  morlo::testing::write_text(base / "assets/images/broken.png", "not an image");
  morlo::testing::write_text(base / "assets/images/notes.txt", "ignored");
  open(W, H, {.pixel_camera = true, .lock_aspect = false, .engine = {.base_dir = base.path()}});
  const auto& textures = renderer->load_all_textures();
  std::vector<std::string> names;
  for (const auto& [name, texture] : textures) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
  // Two materials for three image-like files: the broken one leaves no entry behind.
  EXPECT_EQ(renderer->engine().materials().size(), 2u);
  EXPECT_EQ(renderer->engine().materials().count("a"), 1u);
}

TEST_F(FrameLifecycleTest, LoadAllTexturesWithoutTheFolderLoadsNothing) {
  morlo::testing::TempDir base;
  open(W, H, {.pixel_camera = true, .lock_aspect = false, .engine = {.base_dir = base.path()}});
  EXPECT_TRUE(renderer->load_all_textures().empty());
  EXPECT_TRUE(renderer->engine().materials().empty());
}

TEST_F(FrameLifecycleTest, FinalizingWithNothingRegisteredUploadsNothingAndOnlyOnce) {
  open();
  renderer->finalize_meshes();
  // Finalized and uploaded are separate states: with no mesh registered the first is reached and
  // the second is not.
  EXPECT_TRUE(renderer->engine().meshes_finalized());
  EXPECT_FALSE(renderer->engine().meshes_uploaded());
  renderer->finalize_meshes();
  EXPECT_FALSE(renderer->engine().meshes_uploaded());
  // A legacy instance without meshes draws nothing and fails nothing.
  renderer->draw_object({.position = {0, 0, 0}, .mesh_id = 0});
  expect_quarter(W, H);
}

TEST_F(FrameLifecycleTest, SceneObjectFacesAreDrawnWithDepthUnderTheWorldCamera) {
  open(W, H, {.pixel_camera = false, .lock_aspect = false});
  const Mesh box = make_box_mesh(0.3, 0.3, 0.3);
  const auto queue = [&](DrawApi& api) {
    // The nearer box is queued first. If queue order alone decided, the green square drawn after
    // it would cover the middle, so red there shows that depth is respected.
    api.draw_scene_object({.vertices = box.vertices, .face_groups = box.face_groups, .color = Color{1, 0, 0, 1}});
    // A green square behind the box (smaller z is farther) and wider: its rim shows, its middle not.
    api.draw_scene_object({.vertices = {{-0.6, -0.6, 0}, {0.6, -0.6, 0}, {0.6, 0.6, 0}, {-0.6, 0.6, 0}},
                           .face_groups = {{0, 1, 2, 3}}, .center = {0, 0, -0.5}, .color = Color{0, 1, 0, 1},
                           .line_color = Color{0, 1, 0, 1}});
  };
  // Waits for a red level above half instead of an exact colour, which leaves room for shading on
  // the box's face.
  const auto p = show(queue, [](const Picture& pic) { return pic.at(W / 2, H / 2)[0] > 128; });
  // Saved before the checks, so a failing run leaves its picture too.
  save(p, "scene_objects");
  EXPECT_GT(p.at(W / 2, H / 2)[0], 128) << "the nearer red box in front";
  EXPECT_LT(p.at(W / 2, H / 2)[1], 64);
  // The row is 120 - 60 = 60, which is world y = 0.5: beyond the box, but inside the square's edge
  // at 0.6.
  EXPECT_GT(p.at(W / 2, H / 2 - static_cast<int>(0.5 * H / 2))[1], 128) << "the green square's rim around it";
}

}  // namespace
}  // namespace morlo::engine::testing
