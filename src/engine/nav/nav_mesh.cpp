/*
 * Turns quads into a Detour navigation mesh by way of Recast, caches it on disk and answers
 * nearest-polygon, path and area queries. bake() and load() both clear the old mesh first and
 * finish through adopt(), which sets up the mesh, its query object and the byte copy that save()
 * writes. hash_ is set after adopt() succeeds and ties the mesh to its geometry and settings;
 * load() compares it before it reads the tile. Without a mesh the queries return 0, an empty path
 * or Pavement.
 */
#include "engine/nav/nav_mesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <cmath>
#include <cstring>
#include <fstream>

namespace engine {

namespace {

constexpr uint32_t kCacheMagic = 0x50414e56;  // "VNAP"
// Goes into the file header and also into the geometry hash, so raising it makes existing caches
// unusable on both counts.
constexpr uint32_t kCacheVersion = 1;
// Serves both as the node limit of the query object and as the length of the path buffer in
// find_path().
constexpr int kMaxPathPolys = 2048;

// Hashes the raw bytes of a value, so T must have no padding or pointers; NavBakeSettings
// qualifies because it is six floats.
template <class T>
void fnv(uint64_t& h, const T& v) {
    const auto* p = reinterpret_cast<const unsigned char*>(&v);
    for (size_t i = 0; i < sizeof(T); ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
}

// Owns the intermediate Recast structures of one bake.
struct BakeScratch {
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcContourSet* cset = rcAllocContourSet();
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    // Runs on each early return of bake() too, so the failure paths there need no cleanup of their
    // own.
    ~BakeScratch() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

}  // namespace

// A shared area carries the flag of each of its users: LevelCrossing gives 1 | 4 = 5, which
// matches a filter for road as well as one for rail.
uint16_t nav_flags_of(NavArea area) {
    switch (area) {
        case NavArea::Pavement:
            return kNavPavement;
        case NavArea::Road:
            return kNavRoad;
        case NavArea::Rail:
            return kNavRail;
        case NavArea::Crossing:
            return kNavRoad | kNavPavement;
        case NavArea::LevelCrossing:
            return kNavRoad | kNavRail;
        case NavArea::FootCrossing:
            return kNavPavement | kNavRail;
    }
    // Reached for a value outside the enum. A polygon without flags passes no include filter, so
    // nobody can walk on it.
    return 0;
}

void NavGeometry::add_quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                           NavArea area) {
    // Taken before the corners are added, so the indices are relative to this quad: the second
    // quad starts at vertex 4.
    const int base = static_cast<int>(vertices.size() / 3);
    for (const glm::vec3& v : {a, b, c, d}) {
        vertices.push_back(v.x);
        vertices.push_back(v.y);
        vertices.push_back(v.z);
    }
    // Recast takes triangles wound so that their normal points up (clockwise seen from above
    // in its right-handed, y-up frame); accept either winding by checking the normal.
    const glm::vec3 n = glm::cross(b - a, c - a);
    // The corners from NavSurface::append_to() on an unrotated 1 x 1 surface give n.y = 1 and keep
    // their order; reversed corners get the last two indices of each triangle swapped.
    if (n.y >= 0) {
        for (int i : {0, 1, 2, 0, 2, 3}) triangles.push_back(base + i);
    } else {
        for (int i : {0, 2, 1, 0, 3, 2}) triangles.push_back(base + i);
    }
    // Once for each of the two triangles, because areas runs parallel to triangles.
    areas.push_back(area);
    areas.push_back(area);
}

// The order of the surfaces counts: the same quads added in another order give another hash, and
// so a stale cache.
uint64_t nav_geometry_hash(const NavGeometry& g, const NavBakeSettings& s) {
    uint64_t h = 1469598103934665603ull;
    fnv(h, kCacheVersion);
    fnv(h, s);
    for (float v : g.vertices) fnv(h, v);
    for (int t : g.triangles) fnv(h, t);
    for (NavArea a : g.areas) fnv(h, a);
    return h;
}

NavMesh::NavMesh() = default;
NavMesh::~NavMesh() {
    clear();
}

// The query points into the mesh, so it goes first. Nulling the pointers makes ready() false and
// lets clear() run again from the destructor.
void NavMesh::clear() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
    query_ = nullptr;
    mesh_ = nullptr;
    data_.clear();
    hash_ = 0;
}

// The old mesh is dropped before anything is checked, so after a failure ready() is false rather
// than the earlier mesh staying in use.
bool NavMesh::bake(const NavGeometry& g, const NavBakeSettings& s, std::string& error) {
    clear();
    if (g.empty()) {
        error = "no road, pavement or rail surfaces to bake";
        return false;
    }
    const int nv = static_cast<int>(g.vertices.size() / 3);
    const int nt = static_cast<int>(g.triangles.size() / 3);
    rcConfig cfg{};
    cfg.cs = s.cell_size;
    cfg.ch = s.cell_height;
    cfg.walkableSlopeAngle = s.max_slope;
    // Recast wants these limits in whole cells. Height and radius round up and climb rounds down,
    // so rounding never makes the mesh more permissive: a climb of 0.05 at a cell height of 0.02
    // is 2.5 cells and becomes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agent_height / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agent_climb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Both region limits count cells, so their real size follows cell_size: at 0.05, 4 cells cover
    // 0.01 square units and 40 cover 0.1.
    cfg.minRegionArea = 4;
    cfg.mergeRegionArea = 40;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(g.vertices.data(), nv, cfg.bmin, cfg.bmax);
    // Level surfaces at a single height would give a box with no vertical extent, so it is padded
    // below and above, with the agent's height added on top.
    cfg.bmin[1] -= 1.0f;
    cfg.bmax[1] += s.agent_height + 1.0f;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    BakeScratch b;
    std::vector<unsigned char> areas(g.areas.size());
    for (size_t i = 0; i < areas.size(); ++i) areas[i] = static_cast<unsigned char>(g.areas[i]);
    // The climb passed last is also the merge threshold: of overlapping spans whose tops lie
    // within that many cells, the larger area id is kept.
    if (!rcCreateHeightfield(&ctx, *b.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) ||
        !rcRasterizeTriangles(&ctx, g.vertices.data(), nv, g.triangles.data(), areas.data(), nt, *b.solid,
                              cfg.walkableClimb)) {
        error = "could not rasterize the surfaces";
        return false;
    }
    // The filters must run before the compact heightfield is built, since that takes over the
    // walkable spans alone.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *b.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *b.solid);
    // Each step reads what the one before it built, and the chain stops at the first failure.
    // Regions need the distance field, which in turn must see the area after erosion.
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid, *b.chf) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *b.chf) || !rcBuildDistanceField(&ctx, *b.chf) ||
        !rcBuildRegions(&ctx, *b.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea) ||
        !rcBuildContours(&ctx, *b.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.cset) ||
        !rcBuildPolyMesh(&ctx, *b.cset, cfg.maxVertsPerPoly, *b.pmesh) ||
        !rcBuildPolyMeshDetail(&ctx, *b.pmesh, *b.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *b.dmesh)) {
        error = "Recast could not build the polygon mesh";
        return false;
    }
    // Recast does not count an empty result as an error. Surfaces so narrow that erosion from both
    // edges eats them up end here.
    if (b.pmesh->npolys == 0) {
        error = "the surfaces give no walkable polygon";
        return false;
    }
    // Recast leaves the polygon flags for the caller to fill; without them the query filters would
    // match nothing.
    for (int i = 0; i < b.pmesh->npolys; ++i) {
        b.pmesh->flags[i] = nav_flags_of(static_cast<NavArea>(b.pmesh->areas[i]));
    }

    dtNavMeshCreateParams p{};
    p.verts = b.pmesh->verts;
    p.vertCount = b.pmesh->nverts;
    p.polys = b.pmesh->polys;
    p.polyAreas = b.pmesh->areas;
    p.polyFlags = b.pmesh->flags;
    p.polyCount = b.pmesh->npolys;
    p.nvp = b.pmesh->nvp;
    p.detailMeshes = b.dmesh->meshes;
    p.detailVerts = b.dmesh->verts;
    p.detailVertsCount = b.dmesh->nverts;
    p.detailTris = b.dmesh->tris;
    p.detailTriCount = b.dmesh->ntris;
    // These three are in world units, unlike the cell counts in cfg.
    p.walkableHeight = s.agent_height;
    p.walkableRadius = s.agent_radius;
    p.walkableClimb = s.agent_climb;
    rcVcopy(p.bmin, b.pmesh->bmin);
    rcVcopy(p.bmax, b.pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        error = "Detour could not build the navigation mesh data";
        return false;
    }
    if (!adopt(data, size, error)) return false;
    hash_ = nav_geometry_hash(g, s);
    return true;
}

bool NavMesh::adopt(unsigned char* data, int size, std::string& error) {
    // Copied before init(), because Detour writes its polygon links into the buffer it is given;
    // save() then stores the bytes as they were built. The callers have already run clear(), so no
    // older mesh is overwritten here.
    data_.assign(data, data + size);
    mesh_ = dtAllocNavMesh();
    query_ = dtAllocNavMeshQuery();
    // The mesh owns `data` from here (DT_TILE_FREE_DATA).
    if (!mesh_ || !query_ || dtStatusFailed(mesh_->init(data, size, DT_TILE_FREE_DATA)) ||
        dtStatusFailed(query_->init(mesh_, kMaxPathPolys))) {
        // With no mesh to take the buffer over, it has to be released here.
        if (mesh_ == nullptr) dtFree(data);
        clear();
        error = "Detour refused the navigation mesh data";
        return false;
    }
    return true;
}

// Writes to a temporary file and renames it, so a write that fails halfway leaves the existing
// cache as it was.
bool NavMesh::save(const std::string& path, std::string& error) const {
    if (!ready()) {
        error = "no navigation mesh to save";
        return false;
    }
    const std::string tmp = path + ".tmp";
    {
        // The enclosing block closes the stream before the file is renamed.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        const uint32_t size = static_cast<uint32_t>(data_.size());
        // The header is 4 + 4 + 8 + 4 = 20 bytes in the machine's own byte order; load() and
        // read_cache_hash() must read the fields in this same order.
        out.write(reinterpret_cast<const char*>(&kCacheMagic), sizeof kCacheMagic);
        out.write(reinterpret_cast<const char*>(&kCacheVersion), sizeof kCacheVersion);
        out.write(reinterpret_cast<const char*>(&hash_), sizeof hash_);
        out.write(reinterpret_cast<const char*>(&size), sizeof size);
        out.write(reinterpret_cast<const char*>(data_.data()), static_cast<std::streamsize>(data_.size()));
        // Pushes buffered bytes out now, so that a full disk shows up in the check that follows.
        out.flush();
        if (!out) {
            error = "cannot write " + tmp;
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path;
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// A missing or short file leaves the stream failed and gives false. hash may have been overwritten
// even then, so use it only after true.
bool NavMesh::read_cache_hash(const std::string& path, uint64_t& hash) {
    std::ifstream in(path, std::ios::binary);
    uint32_t magic = 0, version = 0;
    in.read(reinterpret_cast<char*>(&magic), sizeof magic);
    in.read(reinterpret_cast<char*>(&version), sizeof version);
    in.read(reinterpret_cast<char*>(&hash), sizeof hash);
    return in && magic == kCacheMagic && version == kCacheVersion;
}

bool NavMesh::load(const std::string& path, uint64_t expected_hash, std::string& error) {
    clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "no cache at " + path;
        return false;
    }
    uint32_t magic = 0, version = 0, size = 0;
    uint64_t hash = 0;
    in.read(reinterpret_cast<char*>(&magic), sizeof magic);
    in.read(reinterpret_cast<char*>(&version), sizeof version);
    in.read(reinterpret_cast<char*>(&hash), sizeof hash);
    in.read(reinterpret_cast<char*>(&size), sizeof size);
    // The size is checked before it is used for the allocation: 256u << 20 is 256 MiB, which also
    // fits the int that adopt() takes.
    if (!in || magic != kCacheMagic || version != kCacheVersion || size == 0 || size > (256u << 20)) {
        error = path + " is not a navigation mesh cache";
        return false;
    }
    if (hash != expected_hash) {
        error = path + " is stale";
        return false;
    }
    // Must come from Detour's allocator, because the mesh later releases the buffer with dtFree.
    auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    in.read(reinterpret_cast<char*>(data), size);
    if (!in) {
        dtFree(data);
        error = path + " is truncated";
        return false;
    }
    if (!adopt(data, static_cast<int>(size), error)) {
        error = path + ": " + error;
        return false;
    }
    hash_ = hash;
    return true;
}

uint64_t NavMesh::nearest_poly(const glm::vec3& p, uint16_t flags, glm::vec3& nearest, const glm::vec3& extents) const {
    if (!ready()) return 0;
    dtQueryFilter filter;
    filter.setIncludeFlags(flags);
    dtPolyRef ref = 0;
    float pt[3];
    // Detour reports success even when the search box holds no matching polygon, so ref is tested
    // too. nearest stays untouched when 0 is returned. The extents are half sizes: the default
    // searches a box of 1 x 2 x 1.
    if (dtStatusFailed(query_->findNearestPoly(&p.x, &extents.x, &filter, &ref, pt)) || ref == 0) return 0;
    nearest = {pt[0], pt[1], pt[2]};
    return ref;
}

std::vector<uint64_t> NavMesh::find_path(const glm::vec3& from, const glm::vec3& to, uint16_t flags) const {
    std::vector<uint64_t> out;
    glm::vec3 a, b;
    const uint64_t start = nearest_poly(from, flags, a);
    const uint64_t end = nearest_poly(to, flags, b);
    if (start == 0 || end == 0) return out;
    dtQueryFilter filter;
    filter.setIncludeFlags(flags);
    std::vector<dtPolyRef> path(kMaxPathPolys);
    int n = 0;
    // An unreachable goal is not a failure to Detour: the corridor then ends at the polygon
    // closest to it. Compare the last entry with the goal's polygon to tell whether the path is
    // complete.
    if (dtStatusFailed(query_->findPath(static_cast<dtPolyRef>(start), static_cast<dtPolyRef>(end), &a.x, &b.x, &filter,
                                        path.data(), &n, kMaxPathPolys)))
        return out;
    out.assign(path.begin(), path.begin() + n);
    return out;
}

// An invalid reference also gives Pavement, so the result alone does not tell the two cases apart.
NavArea NavMesh::area_of(uint64_t poly) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* p = nullptr;
    if (!ready() || dtStatusFailed(mesh_->getTileAndPolyByRef(static_cast<dtPolyRef>(poly), &tile, &p)))
        return NavArea::Pavement;
    return static_cast<NavArea>(p->getArea());
}

}  // namespace engine
