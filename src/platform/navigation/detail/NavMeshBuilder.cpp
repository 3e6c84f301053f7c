/*
 * Turns world triangles into one Detour navigation tile by running Recast's voxel stages in a
 * fixed order, each reading what the one before produced: voxel spans, filtered spans, eroded open
 * space, regions, contours, polygons, height detail. Settings are converted to whole voxels once,
 * up front, and the later Recast stages read that config. Intermediate Recast objects are held by
 * owning pointers, so an early return frees them; only the packed tile bytes leave, and the caller
 * owns those. The first failure ends the run with a message in the error string.
 */
#include "platform/navigation/detail/NavMeshBuilder.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <cmath>
#include <memory>

namespace Platform::detail {
namespace {

// Flags every polygon carries: Detour's default filter rejects polygons
// whose flags are 0, which would make every query fail.
constexpr unsigned short WalkFlag = 0x01;
// Detour area id of ordinary ground (its default filter costs 1 per unit).
constexpr unsigned char GroundArea = 0;

// Recast objects come from its own allocator, so a plain delete would not match. The pointer type
// picks the overload, and with it the right free function.
struct RecastDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastDeleter>;

// World lengths to voxels. The small bias keeps exact multiples exact
// (2.0 / 0.1 is 19.9999997 in float; 0.4 / 0.1 is 3.9999998).
int CeilCells(float length, float cell) {
    // Rounds up so a requirement is never undershot: radius 0.5 over cells of 0.2 is 2.5, which
    // becomes 3 cells or 0.6 units. Without the bias, a quotient a hair above 20 would become 21.
    return static_cast<int>(std::ceil(length / cell - 1e-4f));
}
int FloorCells(float length, float cell) {
    // Rounds down so a limit is never exceeded: a climb of 0.45 over cells of 0.1 gives 4. The
    // bias is added here, so a quotient a hair under 4 still counts as 4.
    return static_cast<int>(std::floor(length / cell + 1e-4f));
}

rcConfig MakeConfig(const NavMeshBuildSettings& s, const float* bmin, const float* bmax) {
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Height and radius round up while climb rounds down, so the voxel agent needs at least the
    // room asked for and steps no higher. The defaults give 20, 4 and 3 cells.
    cfg.walkableHeight = CeilCells(s.agentHeight, s.cellHeight);
    cfg.walkableClimb = FloorCells(s.agentMaxClimb, s.cellHeight);
    cfg.walkableRadius = CeilCells(s.agentRadius, s.cellSize);
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / s.cellSize);
    cfg.maxSimplificationError = s.maxSimplificationError;
    cfg.minRegionArea = s.minRegionArea;
    cfg.mergeRegionArea = s.mergeRegionArea;
    cfg.maxVertsPerPoly = s.maxVerticesPerPolygon;
    // The two detail values stay in world units, which is what Recast's detail stage takes.
    cfg.detailSampleDist = s.detailSampleDistance;
    cfg.detailSampleMaxError = s.detailSampleMaxError;
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);
    // Needs the bounds and cell size set above. Height here is the grid's extent along z, not
    // upwards: a 40 x 40 floor at 0.2 gives 200 x 200 cells.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    return cfg;
}

// Walkable sources' upward faces get the walkable area; everything else
// (walls, obstacle tops, undersides) stays RC_NULL_AREA.
std::vector<unsigned char> MarkAreas(rcContext& ctx, const NavMeshGeometry& g,
                                     const std::vector<bool>& walkable, float slope) {
    std::vector<unsigned char> areas(g.TriangleCount(), RC_NULL_AREA);
    // Recast marks a whole run of triangles at once, so each walkable one is passed alone, as a
    // run of 1 with its own indices and area slot. A face steeper than the slope limit is left
    // untouched and so stays blocked.
    for (int t = 0; t < g.TriangleCount(); ++t)
        if (walkable[t])
            rcMarkWalkableTriangles(&ctx, slope, g.vertices.data(), g.VertexCount(),
                                    &g.triangles[3 * t], 1, &areas[t]);
    return areas;
}

}  // namespace

bool BuildNavMeshTile(const NavMeshGeometry& geometry, const std::vector<bool>& walkableTriangle,
                      const NavMeshBuildSettings& settings, NavMeshTileData& out,
                      std::string& error) {
    // False switches off Recast's own logging and timing, so failures show only through the error
    // string.
    rcContext ctx(false);
    const float* verts = geometry.vertices.data();
    const int nverts = geometry.VertexCount();
    const int ntris = geometry.TriangleCount();

    // 1. Grid over the geometry's bounds.
    float bmin[3], bmax[3];
    // The bounds start from the first vertex, so the geometry must hold at least one.
    rcCalcBounds(verts, nverts, bmin, bmax);
    rcConfig cfg = MakeConfig(settings, bmin, bmax);

    // 2. Rasterise into voxel spans, marking which tops are walkable.
    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch)) {
        error = "could not allocate the voxel grid";
        return false;
    }
    std::vector<unsigned char> areas =
        MarkAreas(ctx, geometry, walkableTriangle, cfg.walkableSlopeAngle);
    // The climb is also the merge threshold: where overlapping spans join and their tops differ by
    // no more than it (4 cells by default), the walkable mark wins over the blocked one.
    if (!rcRasterizeTriangles(&ctx, verts, nverts, geometry.triangles.data(), areas.data(), ntris,
                              *solid, cfg.walkableClimb)) {
        error = "could not rasterise the geometry";
        return false;
    }

    // 3. Drop spans an agent cannot stand on: too low overhead, ledges.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    // Runs after the low-hanging filter, which can make a blocked span walkable when it lies
    // within climb of a walkable one below. This filter and the next can then still reject such a
    // span.
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    // 4. Open space, shrunk by the agent radius so centres keep off walls.
    RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        error = "could not build the open-space field";
        return false;
    }
    // The compact field holds its own copy of what it needs, so the larger voxel grid can go
    // before the next allocations.
    solid.reset();

    // 5. Regions, their contours, polygons and the height detail.
    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    RecastPtr<rcPolyMesh> poly(rcAllocPolyMesh());
    RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
    // The order of this chain matters: regions are grown from the distance field, and each later
    // call reads the earlier result. The 0 is the border size, as a lone tile has no neighbours to
    // overlap. At the default cell size, the minimum region of 64 cells is 2.56 square units.
    if (!contours || !poly || !detail || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea) ||
        !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours) ||
        !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly) ||
        !rcBuildPolyMeshDetail(&ctx, *poly, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError,
                               *detail)) {
        error = "Recast could not turn the open space into polygons";
        return false;
    }
    // An empty polygon mesh can still count as success in Recast, so it is caught here with a
    // message of its own.
    if (poly->npolys == 0) {
        error = "no walkable polygons (a walkable floor must be wider than two agent radii)";
        return false;
    }
    for (int i = 0; i < poly->npolys; ++i) {
        poly->flags[i] = WalkFlag;
        poly->areas[i] = GroundArea;
    }

    // 6. Detour tile data. Heights and radius are world units here, voxels above.
    dtNavMeshCreateParams params{};
    // The parameters only borrow these arrays; poly and detail must stay alive until the tile has
    // been packed.
    params.verts = poly->verts;
    params.vertCount = poly->nverts;
    params.polys = poly->polys;
    params.polyAreas = poly->areas;
    params.polyFlags = poly->flags;
    params.polyCount = poly->npolys;
    params.nvp = poly->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // Taken from the settings, not the config: cfg.walkableHeight would pass 20 cells where 2.0
    // units are meant.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentMaxClimb;
    // Polygon vertices are stored as cell offsets from this minimum corner, so bounds and cell
    // sizes must match the mesh's own.
    rcVcopy(params.bmin, poly->bmin);
    rcVcopy(params.bmax, poly->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    // Detour also refuses polygons of more than 6 vertices, which caps maxVerticesPerPolygon.
    if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
        error = "Detour could not pack the polygons (too many vertices for one tile?)";
        return false;
    }
    out.polygonCount = poly->npolys;
    return true;
}

}  // namespace Platform::detail
