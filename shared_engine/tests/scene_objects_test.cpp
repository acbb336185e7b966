// shared_engine/tests/scene_objects_test.cpp — 3D scene objects: world vertices, faces with flat
// Lambert shading from point and directional lights, per-face layers, edges, meshes, light gizmos and
// the batch's limits.
#include "shared_engine/scene_objects.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "shared_engine/tests/batch_test_util.h"

namespace morlo::engine {
namespace {

using testing::FakeMapped;

// Quarter turns are written as PI / 2. Their sine and cosine carry rounding error, so the rotated
// points below are compared with a 1e-12 tolerance.
constexpr double PI = std::numbers::pi;

// Copies the box's vertices and face groups but leaves out its edge_indices, so an object from
// here gets its edges from the face loops unless a test sets line_indices. The default box reaches
// 0.15 from the origin along z, which the layer tests rely on.
SceneObjectInstance box_object(const Color& color = {0.4, 0.6, 0.8}) {
  const Mesh box = make_box_mesh();
  return {.vertices = box.vertices, .face_groups = box.face_groups, .color = color};
}

void expect_rgb(const Rgb& got, const Rgb& want, double tol = 1e-9) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << "channel " << i;
}

// ---- world vertices and faces -------------------------------------------------------------------------

TEST(SceneObjectInstanceTest, XRotationIsAppliedFirst) {
  // About x first, (0, 1, 0) goes to (0, 0, 1), and the turn about y then takes it to (1, 0, 0).
  // With y first the point would stay put and end at (0, 0, 1), so the result tells the two orders
  // apart.
  SceneObjectInstance obj{.vertices = {{0, 1, 0}}, .rotation = {PI / 2, PI / 2, 0}};
  const auto w = obj.world_vertices();
  EXPECT_NEAR(w[0].x, 1, 1e-12);
  EXPECT_NEAR(w[0].y, 0, 1e-12);
  EXPECT_NEAR(w[0].z, 0, 1e-12);
}

TEST(SceneObjectInstanceTest, ScaleThenRotateThenMove) {
  // A two-part scale leaves z as it is. Rotating before scaling would give (-2, 3, 1) and end at
  // (8, 23, 31), so the expected (7, 22, 31) fixes the order.
  SceneObjectInstance obj{.vertices = {{1, 1, 1}}, .center = {10, 20, 30}, .rotation = {0, 0, PI / 2},
                          .scale = ObjectScale{2, 3}};
  const auto w = obj.world_vertices();
  // (2, 3, 1) turned a quarter about z is (-3, 2, 1).
  EXPECT_NEAR(w[0].x, 7, 1e-12);
  EXPECT_NEAR(w[0].y, 22, 1e-12);
  EXPECT_NEAR(w[0].z, 31, 1e-12);
  // A single number scales all three axes. Exact equality works because 0.5 has an exact binary
  // form and nothing is rotated.
  SceneObjectInstance uniform{.vertices = {{1, 1, 1}}, .scale = 0.5};
  EXPECT_EQ(uniform.world_vertices()[0], (Vec3{0.5, 0.5, 0.5}));
}

// Both face sources are filled: face_groups is used and the triangle in face_indices is ignored.
// The two-point loop {1, 2} encloses no area and is dropped without an error.
TEST(SceneObjectInstanceTest, FaceGroupsWinAndShortLoopsAreDropped) {
  SceneObjectInstance obj{.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                          .face_indices = {0, 1, 2},
                          .face_groups = {{0, 1, 3, 2}, {1, 2}}};
  const auto faces = obj.resolved_face_groups();
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0], (IndexLoop{0, 1, 3, 2}));
  // With no groups left, face_indices is read three at a time, so {0, 1, 2} gives one face.
  obj.face_groups.clear();
  EXPECT_EQ(obj.resolved_face_groups().size(), 1u);
  obj.face_indices = {0, 1, 2, 3};
  // The message is part of the contract, so the exception is caught and its text compared. FAIL()
  // ends the test if nothing is thrown.
  try {
    obj.resolved_face_groups();
    FAIL();
  } catch (const BatchError& e) {
    EXPECT_STREQ(e.what(), "face_indices length must be a multiple of 3");
  }
}

TEST(SceneObjectBatchTest, UnlitBoxIsTwelveTrianglesInItsPlainColour) {
  SceneObjectBatch batch;
  batch.add(box_object({0.4, 0.6, 0.8, 0.3}));
  const auto v = batch.build_vertex_array();
  // Six quads, two triangles each, three vertices per triangle: 6 x 2 x 3 = 36. No index buffer is
  // involved, so shared corners are repeated.
  ASSERT_EQ(v.size(), 36u);
  for (const auto& vert : v) {
    EXPECT_NEAR(testing::color_of(vert).r, 0.4, testing::CHANNEL_STEP);
    EXPECT_NEAR(testing::color_of(vert).b, 0.8, testing::CHANNEL_STEP);
    EXPECT_FLOAT_EQ(testing::color_of(vert).a, 1.0f);  // faces take alpha from transparency only
  }
}

// A five-point loop becomes 0-1-2, 0-2-3 and 0-3-4, nine vertices in all. Indices 0, 3 and 6 hold
// the shared first point, and index 7 is the middle of the last triangle, point 3 with y = 2.
TEST(SceneObjectBatchTest, FacesAreFannedFromTheirFirstPoint) {
  SceneObjectBatch batch;
  batch.add({.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.5, 2, 0}, {0, 1, 0}}, .face_groups = {{0, 1, 2, 3, 4}}});
  const auto v = batch.build_vertex_array();
  ASSERT_EQ(v.size(), 9u);
  for (size_t i = 0; i < 9; i += 3) EXPECT_EQ(v[i].x, 0.0f);
  EXPECT_EQ(v[7].y, 2.0f);
}

TEST(SceneObjectBatchTest, FaceIndexOutOfRangeIsRefused) {
  SceneObjectBatch batch;
  SceneObjectInstance obj = box_object();
  // The box has vertices 0 to 7, so 8 is the first index past the end. add() accepts the object;
  // the range is checked when the vertex array is built.
  obj.face_groups[2][1] = 8;
  batch.add(obj);
  try {
    batch.build_vertex_array();
    FAIL();
  } catch (const BatchError& e) {
    EXPECT_STREQ(e.what(), "face index 8 out of range");
  }
  // A failed build leaves the count at 0, so a caller that draws by vertex_count() after the error
  // draws no faces.
  EXPECT_EQ(batch.vertex_count(), 0u);
}

// ---- layers ---------------------------------------------------------------------------------------------

TEST(SceneObjectBatchTest, LayerStandsOffEachFace) {
  SceneObjectBatch batch;
  SceneObjectInstance obj = box_object();
  obj.layers = {{.scale = 0.8, .color = {1, 0, 0}}};
  batch.add(obj);
  const auto v = batch.build_vertex_array();
  // The 36 vertices of the box's own faces come first, then 36 for the layer in the same group
  // order, six per quad. That is why the layer of group 1 starts at 36 + 6.
  ASSERT_EQ(v.size(), 72u);
  // The second face group is the +z face; its layer is 0.003 + 0.2 x 0.015 = 0.006 in front.
  const auto front_layer = v.subspan(36 + 6, 6);
  for (const auto& vert : front_layer) {
    EXPECT_NEAR(vert.z, 0.15 + 0.006, 1e-6);
    // The layer shrinks about the face's middle: 0.15 x 0.8 = 0.12.
    EXPECT_LE(std::fabs(vert.x), 0.12 + 1e-6);
    EXPECT_FLOAT_EQ(testing::color_of(vert).r, 1.0f);
  }
  // The first group is the -z face: its layer goes the other way, outward.
  for (const auto& vert : v.subspan(36, 6)) EXPECT_NEAR(vert.z, -0.156, 1e-6);
}

// The layers are given smallest first to show that the batch sorts them. The larger one stands off
// by 0.006 and the smaller by 0.0105, so the smaller lies in front and must be drawn later to show
// on top when blended.
TEST(SceneObjectBatchTest, LayersAreDrawnLargestFirst) {
  SceneObjectBatch batch;
  SceneObjectInstance obj = box_object();
  obj.layers = {{.scale = 0.5, .color = {0, 0, 1}}, {.scale = 0.8, .color = {0, 1, 0}}};
  batch.add(obj);
  const auto v = batch.build_vertex_array();
  ASSERT_EQ(v.size(), 108u);
  EXPECT_FLOAT_EQ(testing::color_of(v[36]).g, 1.0f);  // 0.8 first
  EXPECT_FLOAT_EQ(testing::color_of(v[72]).b, 1.0f);  // then 0.5, further off the face
  // The second layer's vertices start at 72, and skipping the six of the -z face reaches the +z
  // face.
  EXPECT_NEAR(v[72 + 6].z, 0.15 + 0.003 + 0.5 * 0.015, 1e-6);
}

// ---- shading --------------------------------------------------------------------------------------------

TEST(ShadeLambertTest, PointLightFallsOffWithDistance) {
  // The light is 2 away with range 2, and a distance equal to the range halves the light. Its
  // green of 0.5 then adds 0.25 where red and blue add 0.5. The ambient share is the default 0.22.
  const LightInstance light{.position = {0, 0, 2}, .color = {1, 0.5, 1}, .intensity = 1.0, .range = 2.0};
  const Rgb got = shade_lambert({0.4, 0.4, 1.0}, {0, 0, 1}, {0, 0, 0}, std::span(&light, 1));
  // Attenuation 1 / (1 + 1) = 0.5.
  expect_rgb(got, {0.4 * (0.22 + 0.5), 0.4 * (0.22 + 0.25), 0.22 + 0.5});
}

TEST(ShadeLambertTest, DirectionalLightLightsFacesTurnedToIt) {
  // direction is the way the rays travel, so a light pointing down -y lights a face whose normal
  // is +y: 0.5 x (0.1 + 1) = 0.55. A face turned away gets no negative light, just ambient: 0.5 x
  // 0.1 = 0.05. The normal need not have unit length: (sqrt 3, 1, 0) has length 2 and is
  // normalised first.
  const LightInstance sun{.light_type = LightType::Directional, .direction = {0, -1, 0}};
  expect_rgb(shade_lambert({0.5, 0.5, 0.5}, {0, 1, 0}, {}, std::span(&sun, 1), 0.1), {0.55, 0.55, 0.55});
  expect_rgb(shade_lambert({0.5, 0.5, 0.5}, {0, -1, 0}, {}, std::span(&sun, 1), 0.1), {0.05, 0.05, 0.05});
  // Half-way turned: n . L = cos 60.
  expect_rgb(shade_lambert({0.5, 0.5, 0.5}, {std::sqrt(3.0), 1, 0}, {}, std::span(&sun, 1), 0.0), {0.25, 0.25, 0.25});
}

TEST(ShadeLambertTest, SkipsDisabledDegenerateAndUnlitCases) {
  // None of these lights adds anything, and the zero-length directions must not turn into a
  // division by zero. Ambient still applies because the list is not empty: 0.22 x (1, 0.5, 0.2).
  const std::vector<LightInstance> lights = {
      {.position = {0, 0, 1}, .enabled = false},
      {.light_type = LightType::Directional, .direction = {0, 0, 0}},
      {.position = {0, 0, 0}},  // at the shaded point
  };
  expect_rgb(shade_lambert({1, 0.5, 0.2}, {0, 0, 1}, {0, 0, 0}, lights), {0.22, 0.11, 0.044});
  // Without a usable normal the base colour comes back as it is, not even dimmed to ambient.
  expect_rgb(shade_lambert({1, 0.5, 0.2}, {0, 0, 0}, {0, 0, 0}, lights), {1, 0.5, 0.2});  // no normal
}

TEST(ShadeLambertTest, ChannelsAreClamped) {
  // The factor is 0.22 + 5 = 5.22. Red would be 2.61 and is cut to 1, green is 0.522, and a zero
  // channel stays 0. Clamping is per channel, so the hue shifts under strong light.
  const LightInstance bright{.light_type = LightType::Directional, .direction = {0, 0, -1}, .intensity = 5};
  expect_rgb(shade_lambert({0.5, 0.1, 0}, {0, 0, 1}, {}, std::span(&bright, 1)), {1.0, 0.522, 0});
}

TEST(SceneObjectBatchTest, OutwardNormalDoesNotDependOnWinding) {
  SceneObjectBatch batch;
  const LightInstance along_z{.light_type = LightType::Directional, .direction = {0, 0, 1}};
  // The explicit 0.22 is the ambient share. The lit face expects 0.4 x 1.22 = 0.488 and the unlit
  // ones 0.088.
  batch.set_lights(std::span(&along_z, 1), 0.22);
  batch.add(box_object({0.4, 0.4, 0.4}));
  const auto v = batch.build_vertex_array();
  // Rays travelling +z light the -z face (group 0, wound [0, 3, 2, 1]) fully, the +z face not at all.
  EXPECT_NEAR(testing::color_of(v[0]).r, 0.4 * 0.22 + 0.4, testing::CHANNEL_STEP + 1e-6);
  EXPECT_NEAR(testing::color_of(v[6]).r, 0.4 * 0.22, testing::CHANNEL_STEP + 1e-6);
  // Side faces are edge-on to the rays.
  EXPECT_NEAR(testing::color_of(v[12]).r, 0.4 * 0.22, testing::CHANNEL_STEP + 1e-6);
}

TEST(SceneObjectBatchTest, DisabledLightsGiveAmbientNoLightsGiveThePlainColour) {
  SceneObjectBatch batch;
  batch.add(box_object({0.5, 1.0, 0.25}));
  const LightInstance off{.enabled = false};
  // Lights are set after the object was added and still count, because shading happens during the
  // build. A list holding just a disabled light still turns shading on, so the box drops to
  // ambient: 0.5 x 0.22 = 0.11.
  batch.set_lights(std::span(&off, 1));
  auto v = batch.build_vertex_array();
  EXPECT_NEAR(testing::color_of(v[0]).r, 0.11, testing::CHANNEL_STEP + 1e-6);
  EXPECT_NEAR(testing::color_of(v[0]).g, 0.22, testing::CHANNEL_STEP + 1e-6);
  // An empty list turns shading off altogether. The array has to be built again for the change to
  // show.
  batch.set_lights({});
  v = batch.build_vertex_array();
  EXPECT_FLOAT_EQ(testing::color_of(v[0]).g, 1.0f);
  EXPECT_NEAR(testing::color_of(v[0]).b, 0.25, testing::CHANNEL_STEP);
}

// The fifth vertex belongs to no face; it gives the object depth behind the quad, so +z is the
// outward side. The corners are sqrt 3 from the light and meet it at a slant, so shading there
// would be darker than the 0.5 found at the centroid.
TEST(SceneObjectBatchTest, PointLightShadesEachFaceAtItsCentroid) {
  SceneObjectBatch batch;
  // A unit quad facing +z at the origin; the light 1 above its centroid with range 1.
  SceneObjectInstance quad{.vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, -1}},
                           .face_groups = {{0, 1, 2, 3}}, .color = {1, 1, 1}};
  const LightInstance light{.position = {0, 0, 1}, .range = 1.0};
  batch.set_lights(std::span(&light, 1), 0.0);
  batch.add(quad);
  const auto v = batch.build_vertex_array();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_NEAR(testing::color_of(v[0]).r, 0.5, testing::CHANNEL_STEP + 1e-6);
}

// ---- edges ----------------------------------------------------------------------------------------------

TEST(SceneObjectBatchTest, FaceLoopsGiveEdgesUnlessAnEdgeListIsGiven) {
  SceneObjectBatch batch;
  SceneObjectInstance obj = box_object();
  obj.line_color = Color{1, 1, 0, 0.5};
  // Transparency multiplies the line colour's own alpha: 0.5 x 0.5 = 0.25. Faces, by contrast,
  // ignore the alpha of their colour.
  obj.transparency = 0.5;
  batch.add(obj);
  auto e = batch.build_edge_vertex_array();
  // Six loops of four edges with two ends each make 48 vertices, closing edge included. A box has
  // 12 distinct edges, so each appears in two loops.
  EXPECT_EQ(e.size(), 48u);  // each shared edge twice
  EXPECT_NEAR(testing::color_of(e[0]).a, 0.25, testing::CHANNEL_STEP);
  EXPECT_FLOAT_EQ(testing::color_of(e[0]).g, 1.0f);
  // Emptying the batch first makes the next count cover just the object with the explicit list,
  // where 12 edges x 2 ends = 24.
  batch.clear();
  obj.line_indices = make_box_mesh().edge_indices;
  batch.add(obj);
  e = batch.build_edge_vertex_array();
  EXPECT_EQ(e.size(), 24u);
  EXPECT_EQ(batch.edge_vertex_count(), 24u);
}

TEST(SceneObjectBatchTest, UnfilledObjectDrawsEdgesOnly) {
  SceneObjectBatch batch;
  SceneObjectInstance obj = box_object();
  obj.fill = false;
  obj.line_width = 2.5;
  batch.add(obj);
  EXPECT_TRUE(batch.build_vertex_array().empty());
  EXPECT_EQ(batch.build_edge_vertex_array().size(), 48u);
  // collect_lines() returns one entry per segment, so 48 edge vertices become 24 lines. It carries
  // line_width along, and with no line_color set the object's own colour is used.
  const auto lines = batch.collect_lines();
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[0].width, 2.5);
  EXPECT_EQ(lines[0].color, obj.color);
}

TEST(SceneObjectBatchTest, BadEdgeListsAreRefused) {
  SceneObjectBatch batch;
  SceneObjectInstance obj = box_object();
  // Three indices leave a segment without its end. As with faces, add() takes the object and the
  // build refuses it.
  obj.line_indices = {0, 1, 2};
  batch.add(obj);
  try {
    batch.build_edge_vertex_array();
    FAIL();
  } catch (const BatchError& e) {
    EXPECT_STREQ(e.what(), "line_indices length must be a multiple of 2");
  }
  batch.clear();
  // Two indices pass the length check, so this reaches the range check: 9 is past the last box
  // vertex, 7.
  obj.line_indices = {0, 9};
  batch.add(obj);
  try {
    batch.build_edge_vertex_array();
    FAIL();
  } catch (const BatchError& e) {
    EXPECT_STREQ(e.what(), "line index out of range");
  }
}

// ---- meshes ---------------------------------------------------------------------------------------------

TEST(MeshTest, BoxAndPyramidTables) {
  // The arguments are half sizes, so corner 6 sits at exactly (1, 2, 3). The first six triangle
  // indices are the fan of group 0, [0, 3, 2, 1], cut into 0-3-2 and 0-2-1.
  const Mesh box = make_box_mesh(1, 2, 3);
  EXPECT_EQ(box.vertices.size(), 8u);
  EXPECT_EQ(box.vertices[6], (Vec3{1, 2, 3}));
  EXPECT_EQ(box.triangle_indices.size(), 36u);
  EXPECT_EQ((std::vector<int>(box.triangle_indices.begin(), box.triangle_indices.begin() + 6)),
            (std::vector<int>{0, 3, 2, 0, 2, 1}));
  EXPECT_EQ(box.edge_indices.size(), 24u);
  EXPECT_EQ(box.face_groups.size(), 6u);
  // The arguments are half the base width and the height, with the base at y = 0 and the apex at
  // index 4. Two base triangles and four sides give 18 indices, and eight edges give 16. The last
  // side joins corner 3 back to corner 0.
  const Mesh pyramid = make_pyramid_mesh(0.5, 2);
  EXPECT_EQ(pyramid.vertices[4], (Vec3{0, 2, 0}));
  EXPECT_EQ(pyramid.vertices[1], (Vec3{0.5, 0, -0.5}));
  EXPECT_EQ(pyramid.triangle_indices.size(), 18u);
  EXPECT_EQ(pyramid.edge_indices.size(), 16u);
  EXPECT_EQ(pyramid.face_groups[4], (IndexLoop{3, 0, 4}));
}

// Either form gives 18 vertices: the four-sided base fans into two triangles and the four sides
// add one each. The check compares counts, not positions.
TEST(MeshTest, TriangleListAndFaceGroupsDrawTheSameArea) {
  const Mesh pyramid = make_pyramid_mesh();
  SceneObjectBatch by_groups, by_list;
  by_groups.add({.vertices = pyramid.vertices, .face_groups = pyramid.face_groups});
  by_list.add({.vertices = pyramid.vertices, .face_indices = pyramid.triangle_indices});
  EXPECT_EQ(by_groups.build_vertex_array().size(), by_list.build_vertex_array().size());
}

// ---- gizmos and labels ----------------------------------------------------------------------------------

TEST(LightGizmoTest, SegmentCounts) {
  const LightInstance point{};
  const Vec3 target{1, 0, 0};
  // A target adds three dashes, which is the gap between 171 and the 168 below. The range ring
  // adds 32 segments, the gap between 171 and 139.
  EXPECT_EQ(light_gizmo_segments(point, std::span(&target, 1)).size(), 171u);
  EXPECT_EQ(light_gizmo_segments(point).size(), 171u);  // aims at the origin
  LightInstance at_origin{.position = {0, 0, 0}};
  EXPECT_EQ(light_gizmo_segments(at_origin).size(), 168u);  // a target on the light gives no dashes
  LightInstance short_range{.range = 0.2};
  EXPECT_EQ(light_gizmo_segments(short_range).size(), 139u);  // no range ring within the gizmo
  const LightInstance sun{.light_type = LightType::Directional};
  EXPECT_EQ(light_gizmo_segments(sun, std::span(&target, 1)).size(), 55u);
}

TEST(LightGizmoTest, OwnFocusPointsAreUsedWhenNoneAreGiven) {
  // Two focus points give six dashes in place of the three toward the origin: 168 + 6 = 174.
  LightInstance light{.focus_points = {{1, 0, 0}, {0, 1, 0}}};
  EXPECT_EQ(light_gizmo_segments(light).size(), 174u);
}

// Either flag alone hides the gizmo; show_gizmo = true does not bring back a disabled light.
TEST(LightGizmoTest, DisabledOrHiddenLightsDrawNothing) {
  EXPECT_TRUE(light_gizmo_segments(LightInstance{.enabled = false, .show_gizmo = true}).empty());
  EXPECT_TRUE(light_gizmo_segments(LightInstance{.show_gizmo = false}).empty());
  EXPECT_FALSE(light_shows_gizmo(LightInstance{.enabled = false}));
}

TEST(LightGizmoTest, RingsAndDashesUseTheBrightColour) {
  // The three channels differ so that brightening and dimming can be told apart: red 0.5 rises to
  // 0.725 on a ring and falls to 0.275 on a ray, while a full blue stays at 1.0.
  const LightInstance light{.position = {0, 0.5, 0.5}, .color = {0.5, 0.2, 1.0}};
  const auto segments = light_gizmo_segments(light);
  ASSERT_FALSE(segments.empty());
  EXPECT_NEAR(segments[0].color.r, 0.725, 1e-12);
  EXPECT_NEAR(segments[0].color.b, 1.0, 1e-12);
  // The first ring point lies one default gizmo size, 0.12, from the light. The segment order is
  // fixed, and the indices 100 and 136 below depend on it.
  EXPECT_NEAR(std::hypot(segments[0].start.y - 0.5, segments[0].start.z - 0.5), 0.12, 1e-12);
  const auto& ray = segments[100];  // the first ray, dim
  EXPECT_NEAR(ray.color.a, 0.85, 1e-12);
  EXPECT_NEAR(ray.color.r, 0.275, 1e-12);
  const auto& dash = segments[136];  // first dash toward the origin, from the light
  EXPECT_EQ(dash.start, light.position);
}

TEST(LightGizmoTest, DirectionalShaftRunsAlongTheRays) {
  // The direction has length 2 to show that it is normalised: the shaft is 0.66 long, not 1.32.
  // The 0.35 floor keeps the shaft of a very small gizmo visible.
  const LightInstance sun{.light_type = LightType::Directional, .position = {1, 1, 1}, .direction = {0, 0, -2}};
  const auto segments = light_gizmo_segments(sun);
  EXPECT_EQ(segments[0].start, (Vec3{1, 1, 1}));
  EXPECT_NEAR(segments[0].end.z, 1 - 0.66, 1e-12);  // length max(5.5 x 0.12, 0.35)
  EXPECT_NEAR(segments[0].end.x, 1, 1e-12);
}

TEST(LightLabelTest, TextAndPlacement) {
  const auto point = light_label(LightInstance{.position = {1, 2, 3}});
  EXPECT_EQ(point.text, "POINT");
  // The label floats above the light by 1.6 gizmo sizes: 2 + 0.192.
  EXPECT_NEAR(point.position.y, 2 + 0.12 * 1.6, 1e-12);
  // A gizmo size of 0.01 is raised to 0.08 for placement, so the label sits 0.128 above the
  // default height of 0.5.
  const auto sun = light_label(LightInstance{.light_type = LightType::Directional, .gizmo_size = 0.01});
  EXPECT_EQ(sun.text, "DIR");
  EXPECT_NEAR(sun.position.y, 0.5 + 0.08 * 1.6, 1e-12);
  // A label set on the light replaces the name taken from its type.
  EXPECT_EQ(light_label(LightInstance{.label = "Key"}).text, "Key");
}

// ---- upload and limits ----------------------------------------------------------------------------------

TEST(SceneObjectBatchTest, UploadWritesFacesThenEdges) {
  SceneObjectBatch batch;
  batch.add(box_object());
  FakeMapped faces(64), edges(64);
  // upload() builds both arrays itself, so no build call is needed first. Both buffers hold 64
  // vertices, enough for 36 and 48.
  batch.upload(faces.span(), edges.span());
  EXPECT_EQ(batch.vertex_count(), 36u);
  EXPECT_EQ(batch.edge_vertex_count(), 48u);
  EXPECT_FALSE(faces.untouched());
  EXPECT_FALSE(edges.untouched());
  // An empty face buffer is refused even though the edges would fit.
  EXPECT_THROW(batch.upload({}, edges.span()), BatchError);
}

TEST(SceneObjectBatchTest, TooManyFacesWritesNothing) {
  SceneObjectBatch batch;
  const SceneObjectInstance obj = box_object();
  // The edges would be over the limit too, at 5556 x 48 = 266,688, yet the face message is
  // expected, so faces are checked first.
  for (int i = 0; i < 5556; ++i) batch.add(obj);  // 200,016 face vertices
  FakeMapped faces(SceneObjectBatch::MAX_VERTICES), edges(SceneObjectBatch::MAX_VERTICES);
  try {
    batch.upload(faces.span(), edges.span());
    FAIL();
  } catch (const BatchError& e) {
    EXPECT_STREQ(e.what(), "Too many object face vertices");
  }
  // Both counts are 0 and both buffers untouched: the size is checked before the first write, so
  // no partial frame is left behind.
  EXPECT_EQ(batch.vertex_count(), 0u);
  EXPECT_EQ(batch.edge_vertex_count(), 0u);
  EXPECT_TRUE(faces.untouched());
  EXPECT_TRUE(edges.untouched());
}

TEST(SceneObjectBatchTest, TooManyEdgesKeepsTheFaces) {
  SceneObjectBatch batch;
  const SceneObjectInstance obj = box_object();
  // The number is chosen so that faces fit (4167 x 36) while edges do not (4167 x 48).
  for (int i = 0; i < 4167; ++i) batch.add(obj);  // 150,012 face and 200,016 edge vertices
  FakeMapped faces(SceneObjectBatch::MAX_VERTICES), edges(SceneObjectBatch::MAX_VERTICES);
  try {
    batch.upload(faces.span(), edges.span());
    FAIL();
  } catch (const BatchError& e) {
    EXPECT_STREQ(e.what(), "Object edge vertex data exceeds buffer capacity");
  }
  // Faces are written and counted before the edges are checked, so upload() is not all or nothing.
  // After this error a caller can still draw the faces, and the edge count of 0 keeps stale edges
  // from being drawn.
  EXPECT_EQ(batch.vertex_count(), 150012u);
  EXPECT_EQ(batch.edge_vertex_count(), 0u);
  EXPECT_FALSE(faces.untouched());
  EXPECT_TRUE(edges.untouched());
}

}  // namespace
}  // namespace morlo::engine
