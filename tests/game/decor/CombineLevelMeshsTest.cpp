/*
 * Builds small levels in code, runs a frame and checks what the merge leaves behind: one mesh and
 * one collider on the level object, with the merged pieces switched off. The fixture's Build lays
 * out the standard level and must come before the first frame, since the merge happens during that
 * frame. Tests then read the result through Combined or by casting rays at the physics world. The
 * last two tests skip Build and make a level of their own in the fixture's scene, one without a
 * MeshFilter and one without pieces.
 */
#include <gtest/gtest.h>

#include "decor/CombineLevelMeshs.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/Scene.h"
#include "support/TestSupport.h"

namespace Arena {
namespace {

using namespace Platform;

// A small level: a floor and a turned wall under a Geometry object that
// merges them, a piece under an inactive holder, and a disabled paint
// surface waiting for the merge.
struct CombineFixture : ::testing::Test {
    Scene scene;
    // These pointers refer to objects the scene holds. They stay null until Build runs, so a test
    // that skips Build must not use them or call Combined.
    SceneObject* geometry = nullptr;
    SceneObject* floor = nullptr;
    SceneObject* wall = nullptr;
    SceneObject* stored = nullptr;
    PaintSurface* paint = nullptr;
    CombineLevelMeshs* combine = nullptr;

    SceneObject& Piece(const char* name, SceneObject& parent, glm::vec3 at, glm::vec3 euler,
                       glm::vec3 scale, Color color) {
        SceneObject& o = scene.CreateObject(name, &parent.GetTransform());
        o.GetTransform().SetLocalPosition(at);
        o.GetTransform().SetLocalEulerAngles(euler);
        o.GetTransform().SetLocalScale(scale);
        // The colour is set on the piece's own material. After the merge it has to survive as
        // vertex colours, because the pieces then share one mesh.
        o.AddComponent<MeshRenderer>().GetMaterial().SetColor(Material::MainColor, color);
        o.AddComponent<BoxCollider>();
        return o;
    }

    // levelAt moves the whole level, as the pieces are placed locally under Geometry. With a
    // nonzero value, world and level coordinates differ, which is what CombinedPlace relies on.
    void Build(glm::vec3 levelAt) {
        geometry = &scene.CreateObject("Geometry");
        geometry->GetTransform().SetPosition(levelAt);
        combine = &geometry->AddComponent<CombineLevelMeshs>();
        geometry->AddComponent<MeshFilter>();
        paint = &geometry->AddComponent<PaintSurface>();
        paint->size = {8, 8};
        // Off beforehand, so that finding it enabled later proves the merge switched it on.
        paint->SetEnabled(false);
        combine->paintable = Ref<PaintSurface>(paint);
        // One unit high and centred at -0.5, so the floor's top lies exactly at the level's own
        // height.
        floor =
            &Piece("Floor", *geometry, {0, -0.5f, 0}, {0, 0, 0}, {8, 1, 8}, {0.9f, 0.9f, 0.9f, 1});
        // Turned by 90 degrees, the 0.6 thickness lies along x and the length of 8 along z. The
        // face towards the middle is at 3.7 - 0.3 = 3.4, and the wall reaches from 0 to 1.2 in
        // height.
        wall = &Piece("Wall", *geometry, {3.7f, 0.6f, 0}, {0, 90, 0}, {8, 1.2f, 0.6f},
                      {0.4f, 0.5f, 0.6f, 1});
        SceneObject& holder = scene.CreateObject("Stored", &geometry->GetTransform());
        // Only the holder is switched off. The crate keeps its own active flag and is inactive
        // through its parent, so the merge has to look at the hierarchy to leave it out.
        holder.SetActive(false);
        stored = &Piece("Crate", holder, {0, 3, 0}, {0, 0, 0}, {1, 1, 1}, {1, 0, 0, 1});
    }

    // Valid only after Build and a frame: before the merge the filter may have no mesh to
    // dereference.
    const Mesh& Combined() const { return *geometry->GetComponent<MeshFilter>()->SharedMesh(); }
};

TEST_F(CombineFixture, ThePiecesBecomeOneMeshInWorldCoordinatesAndAreDeactivated) {
    // With the level at the origin its transform is the identity, so the mesh's vertices can be
    // compared directly with the pieces' world positions.
    Build({0, 0, 0});
    scene.Frame(1 / 60.f);

    const MeshData box = BuildPrimitiveMesh(PrimitiveMesh::Box);
    const Mesh& mesh = Combined();
    ASSERT_EQ(mesh.vertices.size(), 2 * box.vertices.size())
        << "floor and wall, not the stored crate";
    ASSERT_EQ(mesh.indices.size(), 2 * box.indices.size());
    ASSERT_EQ(mesh.colors.size(), mesh.vertices.size());
    // The pieces are inactive by now, but their transforms still tell where they stood.
    const glm::mat4 pieces[] = {floor->GetTransform().LocalToWorld(),
                                wall->GetTransform().LocalToWorld()};
    for (std::size_t p = 0; p < 2; ++p)
        for (std::size_t k = 0; k < box.vertices.size(); ++k) {
            glm::vec3 expected = glm::vec3(pieces[p] * glm::vec4(box.vertices[k].position, 1));
            // Pieces follow each other in hierarchy order, floor then wall, each as one unbroken
            // block of box vertices. Vertex k of piece p is therefore at p * box size + k.
            glm::vec3 got = mesh.vertices[p * box.vertices.size() + k].position;
            EXPECT_NEAR(glm::distance(got, expected), 0.0f, 1e-4f)
                << "piece " << p << " vertex " << k;
        }
    // The wall is turned 90 degrees: its long side runs along z.
    float wallMinZ = 1e9f, wallMaxZ = -1e9f;
    // Starts after the floor's block, so only the wall's vertices are measured.
    for (std::size_t k = box.vertices.size(); k < mesh.vertices.size(); ++k) {
        wallMinZ = std::min(wallMinZ, mesh.vertices[k].position.z);
        wallMaxZ = std::max(wallMaxZ, mesh.vertices[k].position.z);
    }
    EXPECT_NEAR(wallMaxZ - wallMinZ, 8.0f, 1e-4f);
    // The last vertex belongs to the wall, whose blue is 0.6; the floor's would be 0.9.
    EXPECT_FLOAT_EQ(mesh.colors.back().b, 0.6f) << "the wall keeps its colour";

    EXPECT_FALSE(floor->ActiveSelf());
    EXPECT_FALSE(wall->ActiveSelf());
    EXPECT_TRUE(stored->ActiveSelf()) << "an inactive part is left as it was";
    EXPECT_TRUE(geometry->ActiveInHierarchy());
    EXPECT_TRUE(paint->IsActiveAndEnabled());
    auto* collider = geometry->GetComponent<MeshCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->Indices().size(), mesh.indices.size());
}

struct CombinedPlace : CombineFixture, ::testing::WithParamInterface<glm::vec3> {};

TEST_P(CombinedPlace, TheMergedColliderAndMeshStandWhereThePiecesStood) {
    const glm::vec3 levelAt = GetParam();
    Build(levelAt);
    scene.Frame(1 / 60.f);
    scene.Frame(1 / 60.f);  // a physics step with the merged collider
    auto& physics = scene.GetService<PhysicsWorld>();
    RaycastHit hit;
    // Down onto the floor's top, then sideways into the wall's face.
    ASSERT_TRUE(physics.Raycast(levelAt + glm::vec3(-1, 5, 1), {0, -1, 0}, 10,
                                PhysicsWorld::DefaultRaycastLayers, hit));
    EXPECT_NEAR(hit.point.y, levelAt.y, 1e-3f);
    // The hit must belong to the merged collider on Geometry. A piece's own BoxCollider still
    // answering would give the same point but another object.
    EXPECT_EQ(&hit.collider->GetSceneObject(), geometry);
    // Starts half a unit above the floor, within the wall's height of 1.2, and meets the near face
    // at x = 3.4 from the level's position.
    ASSERT_TRUE(physics.Raycast(levelAt + glm::vec3(0, 0.5f, 0), {1, 0, 0}, 10,
                                PhysicsWorld::DefaultRaycastLayers, hit));
    EXPECT_NEAR(hit.point.x, levelAt.x + 3.4f, 1e-3f);
    // The mesh drawn through the level's transform lands on the pieces.
    glm::vec3 first = geometry->GetTransform().TransformPoint(Combined().vertices[0].position);
    // Vertex 0 is the floor's first. For the level at (10, 2, -4), a mesh left in world
    // coordinates would be moved by that offset a second time when drawn, and this comparison
    // would fail.
    glm::vec3 expected = floor->GetTransform().TransformPoint(
        BuildPrimitiveMesh(PrimitiveMesh::Box).vertices[0].position);
    EXPECT_NEAR(glm::distance(first, expected), 0.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(AtTheOriginAndMoved, CombinedPlace,
                         ::testing::Values(glm::vec3(0.0f), glm::vec3(10, 2, -4)));

TEST_F(CombineFixture, WithoutAMeshFilterOfItsOwnItSaysSoAndAddsOne) {
    TestSupport::ErrorCapture log;
    SceneObject& level = scene.CreateObject("Level");
    level.AddComponent<CombineLevelMeshs>();
    SceneObject& piece = scene.CreateObject("Floor", &level.GetTransform());
    piece.AddComponent<MeshRenderer>();
    scene.Frame(1 / 60.f);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("needs a MeshFilter"), std::string::npos) << log.errors[0];
    ASSERT_NE(level.GetComponent<MeshFilter>(), nullptr);
    // The added filter must also receive the merge: one piece gives exactly one box of vertices.
    EXPECT_EQ(level.GetComponent<MeshFilter>()->SharedMesh()->vertices.size(),
              BuildPrimitiveMesh(PrimitiveMesh::Box).vertices.size());
}

TEST_F(CombineFixture, NothingToMergeIsOneErrorAndNoEmptyCollider) {
    TestSupport::ErrorCapture log;
    SceneObject& level = scene.CreateObject("Empty Level");
    level.AddComponent<MeshFilter>();
    auto& combineEmpty = level.AddComponent<CombineLevelMeshs>();
    scene.Frame(1 / 60.f);
    EXPECT_EQ(level.GetComponent<MeshCollider>(), nullptr);
    ASSERT_EQ(log.errors.size(), 1u) << "no Bullet shape without triangles";
    EXPECT_NE(log.errors[0].find("no mesh to merge"), std::string::npos) << log.errors[0];
    EXPECT_TRUE(level.ActiveSelf());
    (void)combineEmpty;
}

}  // namespace
}  // namespace Arena
