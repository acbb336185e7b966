// shared_engine/tests/vk_meshes_test.cpp — mesh builders and the registry's packing, without a device.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared_engine/vk_error.h"
#include "shared_engine/vk_meshes.h"

namespace morlo::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Checks the float and index layout that mesh builders produce and that the registry packs into
// one shared vertex lump and one index lump. A vertex is five floats, three of position and two of
// texture coordinates, and the helper here drops the last two so that corners can be compared
// alone. Registered meshes get ids in order, and their indices are shifted past the vertices
// already stored. Errors are compared by their full text in most cases, so rewording a message
// means changing the test too.
std::vector<float> positions(const std::vector<float>& vertices) {
  std::vector<float> out;
  for (size_t i = 0; i < vertices.size(); i += 5) out.insert(out.end(), {vertices[i], vertices[i + 1], vertices[i + 2]});
  return out;
}

TEST(MeshBuilderTest, QuadCornersCentredAndNot) {
  // Centring moves the corners by half the size: 2 by 1 spans -1 to 1 and -0.5 to 0.5, in the same
  // corner order as the uncentred quad.
  EXPECT_THAT(positions(make_quad(2, 1, "xy", true)), ElementsAre(-1, -0.5, 0, 1, -0.5, 0, 1, 0.5, 0, -1, 0.5, 0));
  EXPECT_THAT(positions(make_quad(2, 1)), ElementsAre(0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0));
}

TEST(MeshBuilderTest, QuadPlanesPlaceTheCorners) {
  // Width runs along the first named axis and height along the second, so "yz" puts the 2 on y and
  // the 1 on z.
  EXPECT_THAT(positions(make_quad(2, 1, "xz")), ElementsAre(0, 0, 0, 2, 0, 0, 2, 0, 1, 0, 0, 1));
  EXPECT_THAT(positions(make_quad(2, 1, "yz")), ElementsAre(0, 0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1));
  const auto quad = make_quad(2, 1);
  // Texture coordinates sit at offsets 3 and 4 of each five-float vertex, hence the pairs 3/4,
  // 8/9, 13/14 and 18/19.
  EXPECT_THAT((std::vector<float>{quad[3], quad[4], quad[8], quad[9], quad[13], quad[14], quad[18], quad[19]}),
              ElementsAre(0, 0, 1, 0, 1, 1, 0, 1));
}

TEST(MeshBuilderTest, UnknownPlaneIsNamedInTheError) {
  EXPECT_THAT([] { make_quad(1, 1, "zx"); },
              ::testing::ThrowsMessage<EngineError>(::testing::StrEq("plane must be 'xy', 'xz', or 'yz', got 'zx'")));
}

TEST(MeshBuilderTest, PrismFacesAsTabled) {
  // The arguments are half extents: 1, 2, 3 gives corners at plus or minus those values.
  const auto prism = make_prism(1, 2, 3);
  // Six faces of four corners of five floats make 120; corners are not shared, as each face has
  // its own texture coordinates.
  ASSERT_EQ(prism.size(), 120U);
  // First corner of the z = -hz face and the last corner of the y = -hy face.
  EXPECT_THAT(std::vector<float>(prism.begin(), prism.begin() + 5), ElementsAre(-1, -2, -3, 0, 0));
  EXPECT_THAT(std::vector<float>(prism.end() - 5, prism.end()), ElementsAre(-1, -2, -3, 0, 1));
  // x = +hx face, second corner.
  EXPECT_THAT(std::vector<float>(prism.begin() + 45, prism.begin() + 50), ElementsAre(1, -2, 3, 1, 0));
}

TEST(MeshRegistryTest, PrismThenQuadShareOneLumpWithOffsetIndices) {
  MeshRegistry registry;
  EXPECT_EQ(registry.register_prism(1, 1, 1), 0);
  EXPECT_EQ(registry.register_quad(1, 1), 1);
  const auto& m = registry.menagerie;
  EXPECT_EQ(m.first_index(0), 0U);
  EXPECT_EQ(m.index_count(0), 36U);
  EXPECT_EQ(m.first_index(1), 36U);
  EXPECT_EQ(m.index_count(1), 6U);
  // The prism holds vertices 0 to 23, so the quad's 0, 1, 2, 2, 3, 0 is stored with 24 added.
  EXPECT_THAT(std::vector<uint32_t>(m.indexLump.begin() + 36, m.indexLump.end()), ElementsAre(24, 25, 26, 26, 27, 24));
  EXPECT_EQ(*std::max_element(m.indexLump.begin(), m.indexLump.begin() + 36), 23U);
  // 24 prism vertices plus 4 quad vertices, at five floats each, give 140.
  EXPECT_EQ(m.vertexLump.size(), 140U);
  EXPECT_EQ(m.index_count(7), 0U);  // an id never registered draws nothing
}

TEST(MeshRegistryTest, NamesMapToTheLatestId) {
  MeshRegistry registry;
  registry.register_quad(1, 1, "xy", false, "card");
  registry.register_prism(1, 1, 1, "box");
  registry.register_quad(2, 2, "xy", true, "card");
  EXPECT_EQ(registry.get_id("card"), 2);
  EXPECT_EQ(registry.get_id("box"), 1);
  EXPECT_THAT([&] { registry.get_id("ghost"); },
              ::testing::ThrowsMessage<EngineError>(::testing::StrEq("Unknown mesh name: 'ghost'")));
}

TEST(MeshRegistryTest, CustomMeshMustBeWholeVertices) {
  MeshRegistry registry;
  // Four floats are less than one vertex; the refusal must also leave the mesh count at zero.
  const std::vector<float> torn = {0, 0, 0, 0};
  const std::vector<uint32_t> indices = {0};
  EXPECT_THROW(registry.register_custom(torn, indices), EngineError);
  EXPECT_EQ(registry.mesh_count(), 0);
  const std::vector<float> one = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  const std::vector<uint32_t> tri = {0, 1, 2};
  registry.register_quad(1, 1);
  // The quad took id 0 and vertices 0 to 3, so the triangle gets id 1 and its indices become 4, 5,
  // 6.
  EXPECT_EQ(registry.register_custom(one, tri, "tri"), 1);
  EXPECT_THAT(std::vector<uint32_t>(registry.menagerie.indexLump.end() - 3, registry.menagerie.indexLump.end()),
              ElementsAre(4, 5, 6));
}

TEST(MeshRegistryTest, FinalizingNothingIsRefused) {
  MeshRegistry registry;
  // The chunk holds only null handles, so the refusal has to come before any device call.
  EXPECT_THAT([&] { registry.finalize({}); },
              ::testing::ThrowsMessage<EngineError>(::testing::StrEq("No meshes registered.")));
  EXPECT_FALSE(registry.finalized());
}

TEST(MeshRegistryTest, PrismIndicesRepeatTheQuadPerFace) {
  const auto& indices = prism_indices();
  ASSERT_EQ(indices.size(), 36U);
  EXPECT_THAT(std::vector<uint32_t>(indices.begin() + 30, indices.end()), ElementsAre(20, 21, 22, 22, 23, 20));
  EXPECT_THAT(QUAD_INDICES, ElementsAreArray({0U, 1U, 2U, 2U, 3U, 0U}));
}

}  // namespace
}  // namespace morlo::engine
