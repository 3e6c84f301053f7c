#pragma once
// Merges a level's pieces into one mesh when the level starts: one draw and
// one static triangle-mesh collider instead of one per floor tile, wall and
// crate, and one paint surface over the whole.
//
// Every MeshRenderer and MeshFilter with a mesh on this object and its
// active descendants, in hierarchy order, joins the merged mesh with the
// colour it showed; the pieces' objects are deactivated (their colliders
// with them). This object's MeshFilter receives the mesh, a MeshCollider is
// added with the same triangles, and `paintable` is enabled.
//
// The navigation mesh is built from the pieces when the level is placed,
// before its first frame, so it is not changed by the merge.
#include "platform/core/Ref.h"
#include "platform/render/PaintSurface.h"
#include "platform/scene/Component.h"

namespace Arena {

class CombineLevelMeshs : public Platform::Component {
public:
    // The level's paint surface, usually authored disabled: it is enabled
    // once the merged mesh stands in for the floor.
    Platform::Ref<Platform::PaintSurface> paintable;

    void VisitFields(Platform::FieldVisitor& v) override { v.Field("paintable", paintable); }
    void OnStart() override;

    // Does the merge (OnStart calls it once); false, with one error, when
    // there was nothing to merge.
    bool Combine();
};

}  // namespace Arena
