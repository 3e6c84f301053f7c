#pragma once
// The primitive shapes everything in the game is built from, and their
// triangle meshes. Sizes are those of the unit shape, scaled by the
// transform:
//   box       1 x 1 x 1, centred
//   sphere    diameter 1, centred
//   capsule   height 2, diameter 1, along Y, centred
//   cylinder  height 2, diameter 1, along Y, centred
//   plane     10 x 10 on XZ, facing +Y (a floor)
//   quad      1 x 1 on XY, facing -Z (towards a camera looking along +Z)
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace Platform {

enum class PrimitiveMesh { Box, Sphere, Capsule, Cylinder, Plane, Quad };

inline constexpr int PrimitiveMeshCount = 6;

// How finely the round primitives (sphere, capsule, cylinder) are
// tessellated, finest first; boxes, planes and quads are the same at every
// level. The coarser levels are for shapes only a few pixels across, where
// the extra triangles of the finer ones change no pixel but still cost
// their vertex and set-up work.
enum class MeshDetail : std::uint8_t { Full, Fine, Medium, Low };

inline constexpr int MeshDetailCount = 4;
inline constexpr MeshDetail MeshDetails[MeshDetailCount] = {MeshDetail::Full, MeshDetail::Fine,
                                                            MeshDetail::Medium, MeshDetail::Low};

// Segments around the axis of the round primitives at `detail` (24, 16, 12,
// 8), and rings from pole to pole of a sphere or a capsule's two caps
// together (16, 12, 8, 6: even, so a capsule splits its sphere at the
// equator).
int RoundSegments(MeshDetail detail);
int RoundRings(MeshDetail detail);

// "box", "sphere", "capsule", "cylinder", "plane", "quad"; nullopt otherwise.
std::optional<PrimitiveMesh> ParsePrimitiveMesh(std::string_view name);
std::string_view PrimitiveMeshName(PrimitiveMesh mesh);

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    // Triangles, clockwise seen from outside (left-handed); the renderer
    // culls the far sides of closed shapes by it.
    std::vector<std::uint32_t> indices;
};

// The triangles of a primitive at a level of detail, built on demand (the
// GL backend uploads each once).
MeshData BuildPrimitiveMesh(PrimitiveMesh mesh, MeshDetail detail = MeshDetail::Full);

// Merges vertices of one place and normal (to 1e-6) into one, the first:
// a round mesh's seam, where the last segment meets the first, and a
// pole's ring of points that all lie on the pole are built many times
// over, and each copy would be shaded for nothing. The triangles stay where
// they are to within that tolerance; the GL backend uploads welded meshes,
// while BuildPrimitiveMesh keeps its exact vertices for the level meshes
// and colliders built from it.
void WeldVertices(MeshData& mesh);

// Half extents of the unit shape's bounding box, for culling and sorting.
glm::vec3 PrimitiveHalfExtents(PrimitiveMesh mesh);

}  // namespace Platform
