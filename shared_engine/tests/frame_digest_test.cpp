// The frame digest: equal frames agree, and a change to any one thing the GPU is handed (a vertex,
// a group's texture or range, the front pass's order, the camera, the swapchain, a texture upload) changes it.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared_engine/frame_digest.h"

namespace morlo::engine {
namespace {

// Owns the contents of one small frame and hands them out through frame(). Tests alter a member
// and ask for the digest again, so a difference can be traced to that member.
struct FrameData {
  std::vector<glm::mat4> transforms = {glm::mat4(1.0F)};
  std::vector<float> alphas = {1.0F};
  std::vector<MeshGroup> meshes = {{.mesh_id = 2, .texture_name = "wood", .first_instance = 0, .instance_count = 1}};
  // The position in this array decides the stream: frame() assigns the indices, and the name table
  // in changes() has to follow the same order.
  std::array<std::vector<SolidVertex>, 9> solids;
  std::vector<TextVertex> text = {{.x = 1, .y = 2, .u = 0.5F, .v = 0.25F}, {.x = 3, .y = 4}};
  std::array<std::vector<DrawGroup>, 3> groups;
  std::vector<OverlayDraw> overlay_draws = {{.kind = OverlayDraw::Kind::Groups, .first = 0, .count = 1},
                                            {.kind = OverlayDraw::Kind::Rectangles, .first = 0, .count = 2}};
  // The draw groups point at these members, so a copied FrameData would still refer to the
  // textures of its source. The tests build each one in place.
  CachedTexture texture_a, texture_b;
  FrameContext context{.swapchain_generation = 1, .texture_generation = 7, .width = 320, .height = 240};

  FrameData() {
    // The index goes into the coordinates so that no two streams hold the same vertices. Stream 3,
    // for example, starts at x = 3 and its second vertex has y = 5.
    for (std::size_t i = 0; i < solids.size(); ++i)
      solids[i] = {{.x = float(i), .y = 1, .rgba = {10, 20, 30, 255}}, {.x = 5, .y = float(i) + 2}};
    for (auto& g : groups) g = {{.texture = &texture_a, .first_vertex = 0, .vertex_count = 2}};
  }
  PreparedFrame frame() const {
    PreparedFrame f;
    f.camera.view[3][0] = 4.0F;
    f.model_transforms = transforms;
    f.model_alphas = alphas;
    f.mesh_groups = meshes;
    // Streams 0 to 3 are the base shapes, 4 and 5 the scene, 6 to 8 the overlay.
    f.rectangles = solids[0], f.triangles = solids[1], f.polygons = solids[2], f.lines = solids[3];
    f.scene_faces = solids[4], f.scene_edges = solids[5];
    f.overlay_rectangles = solids[6], f.overlay_triangles = solids[7], f.overlay_lines = solids[8];
    f.text = text;
    f.background_groups = groups[0], f.base_groups = groups[1], f.overlay_groups = groups[2];
    f.overlay_draws = overlay_draws;
    return f;
  }
  // Builds the frame anew on each call, so a change made to the members after an earlier digest is
  // seen.
  std::uint64_t digest() const { return frame_digest(frame(), context); }
};

TEST(FrameDigestTest, EqualFramesAgree) {
  FrameData a, b;
  EXPECT_EQ(a.digest(), a.digest());
  // Other storage, same contents (the groups point at the same textures).
  for (auto& g : b.groups) g[0].texture = &a.texture_a;
  for (auto& g : a.groups) g[0].texture = &a.texture_a;
  EXPECT_EQ(a.digest(), b.digest());
}

// One named edit to an otherwise equal frame; the name also serves as the test's suffix.
struct Change {
  const char* name;
  std::function<void(FrameData&)> apply;
};

class FrameDigestChangeTest : public ::testing::TestWithParam<Change> {};

// Both digests come from the same object, so texture addresses and storage owner stay the same and
// the edit alone can account for a difference.
TEST_P(FrameDigestChangeTest, AnyOneChangeChangesTheDigest) {
  FrameData data;
  const std::uint64_t before = data.digest();
  GetParam().apply(data);
  EXPECT_NE(data.digest(), before);
}

std::vector<Change> changes() {
  std::vector<Change> out = {
      {"model_transform", [](FrameData& d) { d.transforms[0][1][1] = 2.0F; }},
      {"model_alpha", [](FrameData& d) { d.alphas[0] = 0.5F; }},
      {"mesh_texture", [](FrameData& d) { d.meshes[0].texture_name = "wool"; }},
      {"mesh_count", [](FrameData& d) { d.meshes[0].instance_count = 2; }},
      {"glyph_colour", [](FrameData& d) { d.text[1].rgba = HalfColor{}; d.text[1].rgba.r = 1; }},
      {"glyph_uv", [](FrameData& d) { d.text[0].u = 0.75F; }},
      {"one_glyph_fewer", [](FrameData& d) { d.text.pop_back(); }},
      {"swapchain", [](FrameData& d) { ++d.context.swapchain_generation; }},
      {"texture_upload", [](FrameData& d) { ++d.context.texture_generation; }},
      {"extent", [](FrameData& d) { d.context.width = 321; }},
      {"clear_colour", [](FrameData& d) { d.context.clear[2] = 0.5F; }},
  };
  // Listed in the order frame() assigns solids, otherwise a failing case would name the wrong
  // stream.
  const char* streams[] = {"rectangles", "triangles", "polygons", "lines", "scene_faces", "scene_edges",
                           "overlay_rectangles", "overlay_triangles", "overlay_lines"};
  for (std::size_t i = 0; i < 9; ++i) {
    // The index is captured by value because the function runs long after the loop has ended.
    // Changing one colour channel of the second vertex also shows that the digest reads past the
    // first one.
    out.push_back({streams[i], [i](FrameData& d) { d.solids[i][1].rgba.a = 254; }});
  }
  const char* passes[] = {"background_group", "base_group", "overlay_group"};
  for (std::size_t i = 0; i < 3; ++i) {
    // Both textures are default-made, so this case asks the digest to tell apart which texture a
    // group uses, not what the texture holds.
    out.push_back({passes[i], [i](FrameData& d) { d.groups[i][0].texture = &d.texture_b; }});
  }
  out.push_back({"group_range", [](FrameData& d) { d.groups[1][0].first_vertex = 1; }});
  // The front pass's same draws in another order paint another picture.
  out.push_back({"front_pass_order", [](FrameData& d) { std::swap(d.overlay_draws[0], d.overlay_draws[1]); }});
  // The kinds and their order stay the same; the second draw merely starts one element later.
  out.push_back({"front_pass_range", [](FrameData& d) { d.overlay_draws[1].first = 1; }});
  out.push_back({"front_pass_kind", [](FrameData& d) { d.overlay_draws[1].kind = OverlayDraw::Kind::Lines; }});
  // The same vertices moved from one stream to the next must not agree either.
  out.push_back({"vertices_moved_between_streams", [](FrameData& d) {
                   // Streams 0 and 1 hold two vertices each, and afterwards 0 and 4. Read one
                   // after the other they are the same four vertices in the same order, so the
                   // digest has to take in where a stream ends. The insert must come before the
                   // clear, which empties its source.
                   d.solids[1].insert(d.solids[1].begin(), d.solids[0].begin(), d.solids[0].end());
                   d.solids[0].clear();
                 }});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Changes, FrameDigestChangeTest, ::testing::ValuesIn(changes()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morlo::engine
