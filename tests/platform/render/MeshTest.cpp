/*
 * Checks how meshes are joined, drawn and validated. The combining tests build small pieces, pass
 * them with a matrix and colours to CombineMeshes, and inspect the resulting vertices, indices and
 * baked colours. The drawing test fills a scene, runs one frame, renders into a recording backend
 * and reads back the order of the commands. The last test calls CheckFields on filters that were
 * never put in a scene and looks at which field is named.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/SceneRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "support/TestSupport.h"

using namespace Platform;

namespace {

// One triangle in the XZ plane facing +Y.
std::shared_ptr<Mesh> Triangle() {
    auto mesh = std::make_shared<Mesh>();
    // The winding gives the +Y face: (0,0,1) cross (1,0,0) is (0,1,0), the same as the stored
    // normals. The tests rely on that agreement.
    mesh->vertices = {{{0, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}}};
    mesh->indices = {0, 1, 2};
    return mesh;
}

// Takes the normal from the winding alone and ignores the stored normals, so the two can be
// compared. The argument first is the position in the index list where the triangle starts, not a
// triangle number.
glm::vec3 FaceNormal(const Mesh& m, std::size_t first) {
    glm::vec3 a = m.vertices[m.indices[first]].position,
              b = m.vertices[m.indices[first + 1]].position,
              c = m.vertices[m.indices[first + 2]].position;
    return glm::normalize(glm::cross(b - a, c - a));
}

TEST(CombineMeshesTest, PlacesEachPieceByItsMatrixAndKeepsItsFacesOutward) {
    auto piece = Triangle();
    const glm::vec3 before = FaceNormal(*piece, 0);
    const glm::mat4 moved = glm::translate(glm::mat4(1), {5, 1, 0});
    const glm::mat4 squashed = glm::scale(glm::mat4(1), {4, 1, 0.5f});
    // Negating one axis turns the winding round: the same three corners in the same order would
    // now face -Y while the normal still points to +Y, so the combined indices have to make up for
    // it.
    const glm::mat4 mirrored = glm::scale(glm::mat4(1), {-1, 1, 1});
    CombineInstance instances[] = {
        {piece.get(), moved, {1, 0, 0, 1}},
        {nullptr, moved},
        {piece.get(), squashed * glm::rotate(glm::mat4(1), 0.7f, {1, 0, 0})},
        {piece.get(), mirrored}};
    auto combined = CombineMeshes(instances);
    ASSERT_EQ(combined->vertices.size(), 9u) << "the instance without a mesh is skipped";
    ASSERT_EQ(combined->indices.size(), 9u);
    // Corner (0,0,1) moved by (5,1,0).
    EXPECT_EQ(combined->vertices[1].position, glm::vec3(5, 1, 1));
    EXPECT_EQ(combined->indices[3], 3u) << "indices follow their own piece's vertices";
    EXPECT_EQ(combined->colors[0], (Color{1, 0, 0, 1}));
    for (std::size_t t = 0; t < 3; ++t) {
        // The stored normal still agrees with the face it belongs to, under a
        // non-uniform scale and a mirror alike.
        glm::vec3 face = FaceNormal(*combined, t * 3);
        glm::vec3 stored = combined->vertices[combined->indices[t * 3]].normal;
        EXPECT_NEAR(glm::length(stored), 1.0f, 1e-5f);
        // Transforming the normal by the plain matrix would fail here. For the rotated and
        // squashed piece it gives about (0, 0.92, 0.39), while the face points along (0, 0.51,
        // 0.86), a dot product of only 0.80. A mirror with uncorrected winding would give -1.
        EXPECT_GT(glm::dot(face, stored) * glm::dot(before, piece->vertices[0].normal), 0.99f)
            << "piece " << t;
    }
}

TEST(CombineMeshesTest, BakesTheTopColourOnUpwardFacesOnly) {
    auto box = Mesh::Primitive(PrimitiveMesh::Box);
    CombineInstance wall{box.get(), glm::mat4(1), {0.2f, 0.2f, 0.2f, 1}, {1, 1, 1, 1}, 1.0f, 1.0f};
    auto combined = CombineMeshes({&wall, 1});
    for (std::size_t i = 0; i < combined->vertices.size(); ++i) {
        float up = combined->vertices[i].normal.y;
        // Upward normals take the white top colour; sideways and downward ones keep the wall's 0.2
        // grey.
        float expected = up > 0.5f ? 1.0f : 0.2f;
        EXPECT_NEAR(combined->colors[i].r, expected, 1e-5f) << "normal y " << up;
    }
}

struct FilterFixture : ::testing::Test {
    Scene scene;
    RecordingBackend backend;
    SceneRenderer renderer;
    void SetUp() override {
        SceneObject& cam = scene.CreateObject("Camera");
        cam.GetTransform().SetPosition({0, 0, -10});
        cam.AddComponent<Camera>();
    }
};

// The objects are created in a different order from the one expected, so creation order cannot
// pass by accident. Expected are the opaque crate, the liquid, the clear pane and then the clear
// glass; an alpha below 1 in the main colour is what sets the last two apart.
TEST_F(FilterFixture, AMeshFilterIsDrawnWithItsShaderAfterTheOpaqueMeshesOrWithTheClearOnes) {
    SceneObject& solid = scene.CreateObject("Liquid");
    auto& liquid = solid.AddComponent<MeshFilter>();
    liquid.mesh = "cylinder";
    liquid.shader = "Liquid";
    liquid.GetMaterial().SetFloat("_WobbleX", 0.25f);
    SceneObject& clear = scene.CreateObject("Glass");
    auto& glass = clear.AddComponent<MeshFilter>();
    glass.SetMesh(Triangle());
    glass.GetMaterial().SetColor(Material::MainColor, {1, 1, 1, 0.3f});
    SceneObject& crate = scene.CreateObject("Crate");
    crate.AddComponent<MeshRenderer>();
    SceneObject& pane = scene.CreateObject("Pane");
    pane.AddComponent<MeshRenderer>().GetMaterial().SetColor(Material::MainColor, {1, 1, 1, 0.5f});
    scene.CreateObject("Empty").AddComponent<MeshFilter>();  // nothing to draw yet

    scene.Frame(1 / 60.f);
    renderer.Render(scene, backend, 720, 1280);
    std::vector<RecordingBackend::Kind> kinds;
    for (const auto& c : backend.commands) kinds.push_back(c.kind);
    using K = RecordingBackend::Kind;
    // Four commands for five objects: the filter without a mesh adds none.
    ASSERT_EQ(kinds, (std::vector<K>{K::Mesh, K::CustomMesh, K::Mesh, K::CustomMesh}));
    const CustomMeshDraw& first = backend.commands[1].custom;
    EXPECT_EQ(first.shader, "Liquid");
    EXPECT_EQ(first.mesh, Mesh::Primitive(PrimitiveMesh::Cylinder));
    EXPECT_EQ(first.material->GetFloat("_WobbleX"), 0.25f);
    EXPECT_EQ(backend.commands[3].custom.mesh, glass.SharedMesh());
}

TEST(MeshFilterCheck, AShaderOutOfTheAssetsOrMissingIsAProblem) {
    for (const char* bad : {"../Liquid", "Nothing"}) {
        MeshFilter filter;
        filter.shader = bad;
        std::vector<FieldProblem> problems;
        filter.CheckFields(problems);
        // The mesh is left unset here, and the single problem shows that an unset mesh is not
        // reported.
        ASSERT_EQ(problems.size(), 1u) << bad;
        EXPECT_EQ(problems[0].field, "shader");
    }
    MeshFilter good;
    good.shader = "Liquid";
    good.mesh = "cylindre";
    std::vector<FieldProblem> problems;
    good.CheckFields(problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].field, "mesh");
}

}  // namespace
