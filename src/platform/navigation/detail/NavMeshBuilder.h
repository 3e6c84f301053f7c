#pragma once
// Recast's voxel pipeline, from world triangles to Detour tile data. Used by
// Navigation::Build only.
#include <string>
#include <vector>

#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/Navigation.h"

namespace Platform::detail {

struct NavMeshTileData {
    unsigned char* data = nullptr;  // allocated with dtAlloc; hand to dtNavMesh or dtFree
    int size = 0;
    int polygonCount = 0;
};

// `walkableTriangle[i]` says whether triangle i comes from a walkable source;
// the others block (their tops included). False with `error` set when the
// pipeline fails or nothing walkable is left.
bool BuildNavMeshTile(const NavMeshGeometry& geometry, const std::vector<bool>& walkableTriangle,
                      const NavMeshBuildSettings& settings, NavMeshTileData& out,
                      std::string& error);

}  // namespace Platform::detail
