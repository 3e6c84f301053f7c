#include "decor/CombineLevelMeshs.h"

#include <vector>

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/SceneRenderer.h"
#include "platform/scene/SceneObject.h"

namespace Arena {

PLATFORM_REGISTER_COMPONENT(CombineLevelMeshs)

namespace {

using namespace Platform;

struct Piece {
    Renderer* renderer;
    std::shared_ptr<const Mesh> mesh;
};

// What a renderer draws, as a mesh; none for a renderer with no mesh (the
// receiving MeshFilter before the merge) or a bad primitive name.
std::shared_ptr<const Mesh> MeshOf(Renderer& renderer) {
    if (auto* filter = dynamic_cast<MeshFilter*>(&renderer)) return filter->SharedMesh();
    if (auto* meshRenderer = dynamic_cast<MeshRenderer*>(&renderer))
        if (auto primitive = meshRenderer->Mesh()) return Mesh::Primitive(*primitive);
    return nullptr;
}

// Enabled renderers with a mesh, depth first, parent before children.
void CollectPieces(SceneObject& object, std::vector<Piece>& pieces) {
    if (!object.ActiveInHierarchy()) return;
    for (const auto& component : object.Components())
        if (auto* renderer = dynamic_cast<Renderer*>(component.get());
            renderer && renderer->Enabled())
            if (auto mesh = MeshOf(*renderer)) pieces.push_back({renderer, std::move(mesh)});
    for (const auto& child : object.Children()) CollectPieces(*child, pieces);
}

}  // namespace

void CombineLevelMeshs::OnStart() {
    Combine();
}

bool CombineLevelMeshs::Combine() {
    SceneObject& self = GetSceneObject();
    std::vector<Piece> pieces;
    CollectPieces(self, pieces);

    // The merged mesh is drawn and collides through this object's transform,
    // so the pieces go in relative to it: in world coordinates when the
    // level stands at the origin, as levels do, and still in place when it
    // does not.
    const glm::mat4 toLocal = glm::inverse(GetTransform().LocalToWorld());
    std::vector<CombineInstance> instances;
    instances.reserve(pieces.size());
    for (const Piece& piece : pieces) {
        MeshDraw shade = SceneRenderer::ShadeOf(piece.renderer->GetMaterial());
        instances.push_back({piece.mesh.get(),
                             toLocal * piece.renderer->GetTransform().LocalToWorld(), shade.color,
                             shade.topColor, shade.topBlend, shade.saturation});
    }
    std::shared_ptr<Mesh> combined = CombineMeshes(instances);

    // Inactive while its parts change, so the collider is created once, with
    // its triangles, when the object comes back.
    self.SetActive(false);
    for (const Piece& piece : pieces) {
        // A piece on this object itself only stops drawing: the object
        // carries the merged mesh from now on.
        if (&piece.renderer->GetSceneObject() == &self)
            piece.renderer->SetEnabled(false);
        else
            piece.renderer->GetSceneObject().SetActive(false);
    }

    MeshFilter* filter = self.GetComponent<MeshFilter>();
    if (!filter) {
        Log::Error("decor",
                   "[{}] CombineLevelMeshs needs a MeshFilter on its own object to receive the "
                   "merged mesh; one is added",
                   self.Path());
        filter = &self.AddComponent<MeshFilter>();
    }
    filter->SetMesh(combined);

    bool merged = !combined->indices.empty();
    if (merged) {
        std::vector<glm::vec3> points;
        points.reserve(combined->vertices.size());
        for (const MeshVertex& v : combined->vertices) points.push_back(v.position);
        std::vector<std::int32_t> triangles(combined->indices.begin(), combined->indices.end());
        self.AddComponent<MeshCollider>().SetTriangles(std::move(points), std::move(triangles));
    } else {
        Log::Error("decor", "[{}] CombineLevelMeshs found no mesh to merge under it", self.Path());
    }
    if (paintable) paintable->SetEnabled(true);
    self.SetActive(true);
    return merged;
}

}  // namespace Arena
