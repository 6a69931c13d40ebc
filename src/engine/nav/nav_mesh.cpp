/*
 * Bakes quads into a single-tile Detour navigation mesh with Recast, keeps it in a cache file and
 * answers nearest-polygon, path and area queries on it. bake() and load() both clear the old mesh
 * first and end in adopt(), which hands the tile to Detour and keeps a copy for save() to write. A
 * cache carries a hash of the geometry and settings it came from, and load() refuses one whose
 * hash differs from the caller's. Its bytes pass the length, checksum and layout checks before
 * Detour sees them, because Detour follows the tile's indices without checking them itself.
 */
#include "engine/nav/nav_mesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

constexpr uint32_t kCacheMagic = 0x50414e56;  // "VNAP"
// 2: the tile's size and checksum in the header.
constexpr uint32_t kCacheVersion = 2;
// Serves as both the node limit of a search and the length of the path buffer, so a very long
// route can come back cut short.
constexpr int kMaxPathPolys = 2048;
// A cache's header: magic, version, geometry hash, tile size, tile checksum.
constexpr std::size_t kCacheHeaderSize = 4 + 4 + 8 + 4 + 8;
// 256 MiB: bounds what read_cache() allocates for a file and keeps a tile's size within the int
// that adopt() takes.
constexpr uint32_t kMaxTileSize = 256u << 20;
// Far beyond any scene, far below where a float's square overflows. [Units: wu]
constexpr float kMaxCoordinate = 1.0e6f;

// FNV-1a over the raw bytes of `v`: a type with padding would bring meaningless bytes into the
// hash, and the result depends on the machine's byte order.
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
    // Runs on each return from bake(), so its early failures need no clean-up of their own.
    ~BakeScratch() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

// The same FNV-1a as fnv(), started from its usual offset basis; an empty range gives that basis.
uint64_t checksum_of(const unsigned char* data, std::size_t size) {
    uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Copies instead of casting, since a field may be unaligned: the 8-byte checksum sits at offset
// 20. The caller must have checked that `at + sizeof(T)` lies within the bytes.
template <class T>
T read_at(const std::vector<unsigned char>& bytes, std::size_t at) {
    T v{};
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

// Appends without padding, in the machine's byte order, so the offsets in the file are just the
// sums of the sizes written before.
template <class T>
void put(std::vector<unsigned char>& out, const T& v) {
    const auto* p = reinterpret_cast<const unsigned char*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}

// The whole file, checked from its header down to the tile's layout; `hash` and `tile` are
// set only when everything holds.
bool read_cache(const std::string& path, uint64_t& hash, std::vector<unsigned char>& tile, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "no cache at " + path;
        return false;
    }
    std::vector<unsigned char> bytes;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    // Checked before the resize, so a file that is too long or cannot be measured costs no
    // allocation.
    if (!in || length < 0 || static_cast<uint64_t>(length) > kCacheHeaderSize + kMaxTileSize) {
        error = path + " is not a navigation mesh cache";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(length));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The length test comes first because the two reads after it need 8 bytes. A foreign file
    // fails here, so "truncated" below is said only of a recognised cache.
    if (!in || bytes.size() < 8 || read_at<uint32_t>(bytes, 0) != kCacheMagic ||
        read_at<uint32_t>(bytes, 4) != kCacheVersion) {
        error = path + " is not a navigation mesh cache";
        return false;
    }
    if (bytes.size() < kCacheHeaderSize) {
        error = path + " is truncated";
        return false;
    }
    const uint32_t size = read_at<uint32_t>(bytes, 16);
    // The tile must fill the rest of the file exactly. With 128 bytes, 100 remain after the
    // header: a stored size of 120 reads as truncated, one of 90 as a damaged length.
    if (size == 0 || bytes.size() - kCacheHeaderSize != size) {
        error = path + (bytes.size() - kCacheHeaderSize < size ? " is truncated" : " has a damaged length");
        return false;
    }
    // The sum covers the tile alone; the geometry hash in the header is for the caller to compare.
    if (checksum_of(bytes.data() + kCacheHeaderSize, size) != read_at<uint64_t>(bytes, 20)) {
        error = path + " is damaged (its checksum does not match its bytes)";
        return false;
    }
    std::string why;
    if (!NavMesh::tile_is_sound(bytes.data() + kCacheHeaderSize, size, why)) {
        error = path + " is damaged: " + why;
        return false;
    }
    hash = read_at<uint64_t>(bytes, 8);
    tile.assign(bytes.begin() + static_cast<std::ptrdiff_t>(kCacheHeaderSize), bytes.end());
    return true;
}

// Reads the global errno, so it must be called before a clean-up call such as unlink can overwrite
// it.
std::string errno_text() {
    return std::strerror(errno);
}

// Every byte written and synced before the rename, and the folder synced after it, so the
// cache on disk is the old one or the new one whatever happens in between.
bool write_durably(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) {
    // Beside the target, so that the rename stays within one file system, where it replaces the
    // old file in a single step.
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + tmp + ": " + errno_text();
        return false;
    }
    bool ok = true;
    // A write may take only part of the bytes, so `done` advances by what was accepted. An
    // interrupted call is repeated; a result of zero counts as failure, or the loop might never
    // end.
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    // close() stands first so that the descriptor is released even when a write or the sync has
    // failed; its own error also counts.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        error = "cannot write " + tmp + ": " + errno_text();
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + errno_text();
        ::unlink(tmp.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself last through a crash. The new file is already in
    // place, so failing to open or sync the folder is not reported. A bare file name has no parent
    // and uses the current folder.
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    const int dir = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// Rounds up to a multiple of 4: 13 becomes 16, and 16 stays 16.
constexpr int64_t align4(int64_t n) {
    return (n + 3) & ~int64_t{3};
}

bool finite_all(const float* v, int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        if (!std::isfinite(v[i])) return false;
    }
    return true;
}

}  // namespace

// Works in stages that lean on each other: header and counts, total length, bounds, then vertices,
// polygon indices, shared edges and the bounding-volume tree. Later stages index with values the
// earlier ones have put in range, so their order must stay. The first mismatch ends the check and
// is described in `error`.
bool NavMesh::tile_is_sound(const unsigned char* data, std::size_t size, std::string& error) {
    if (size < sizeof(dtMeshHeader)) {
        error = "the tile is shorter than its header";
        return false;
    }
    dtMeshHeader h;
    // Copied out, so `data` needs no particular alignment.
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) {
        error = "the tile's magic word or version is wrong";
        return false;
    }
    // One tile at the origin of its grid, ground polygons only, as bake() writes it.
    if (h.x != 0 || h.y != 0 || h.layer != 0 || h.offMeshConCount != 0 || h.offMeshBase != h.polyCount) {
        error = "the tile is not one tile of ground polygons";
        return false;
    }
    // Negative counts must go before they become container sizes below. A binary tree with one
    // leaf per polygon needs fewer than twice as many nodes: 19 for 10 polygons.
    if (h.polyCount < 1 || h.vertCount < 3 || h.maxLinkCount < 1 || h.detailMeshCount != h.polyCount ||
        h.detailVertCount < 0 || h.detailTriCount < 0 || h.bvNodeCount < 0 || h.bvNodeCount > 2 * h.polyCount) {
        error = "the tile's counts are out of range";
        return false;
    }
    // The layout Detour lays over the data, section after section, each padded to 4 bytes.
    const int64_t header = align4(sizeof(dtMeshHeader));
    // Twelve bytes are three floats. The products are taken in 64 bits, so a huge count cannot
    // wrap round to a sum that happens to match the length.
    const int64_t verts = align4(int64_t{12} * h.vertCount);
    const int64_t polys = align4(int64_t{sizeof(dtPoly)} * h.polyCount);
    const int64_t links = align4(int64_t{sizeof(dtLink)} * h.maxLinkCount);
    const int64_t detail_meshes = align4(int64_t{sizeof(dtPolyDetail)} * h.detailMeshCount);
    const int64_t detail_verts = align4(int64_t{12} * h.detailVertCount);
    const int64_t detail_tris = align4(int64_t{4} * h.detailTriCount);
    const int64_t bv = align4(int64_t{sizeof(dtBVNode)} * h.bvNodeCount);
    // Exact equality, with no count negative, puts each section inside `data`; the copies below
    // rely on it.
    if (header + verts + polys + links + detail_meshes + detail_verts + detail_tris + bv !=
        static_cast<int64_t>(size)) {
        error = "the tile's counts do not match its length";
        return false;
    }
    const float box[] = {h.bmin[0], h.bmin[1],        h.bmin[2],        h.bmax[0],       h.bmax[1],
                         h.bmax[2], h.walkableHeight, h.walkableRadius, h.walkableClimb, h.bvQuantFactor};
    // Height may be zero, as for a flat mesh, but x and z must have an extent.
    if (!finite_all(box, static_cast<int64_t>(std::size(box))) || !(h.bmin[0] < h.bmax[0]) ||
        !(h.bmin[1] <= h.bmax[1]) || !(h.bmin[2] < h.bmax[2]) || !(h.bvQuantFactor > 0)) {
        error = "the tile's bounds are not finite or empty";
        return false;
    }
    // Detour squares distances in floats: coordinates past this overflow them, and a point
    // nearest to nothing is a null read.
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(h.bmin[axis]) > kMaxCoordinate || std::fabs(h.bmax[axis]) > kMaxCoordinate) {
            error = "the tile's bounds are out of range";
            return false;
        }
    }
    // Copies, aligned, of the sections that hold indices (an empty one copies nothing).
    const auto copy = [](auto& out, const unsigned char* from) {
        if (!out.empty()) std::memcpy(out.data(), from, out.size() * sizeof(out[0]));
    };
    const unsigned char* at = data + header;
    std::vector<float> vert(static_cast<std::size_t>(h.vertCount) * 3);
    copy(vert, at);
    at += verts;
    std::vector<dtPoly> poly(static_cast<std::size_t>(h.polyCount));
    copy(poly, at);
    // The link section is stepped over unread: Detour builds the links itself when the tile is
    // added.
    at += polys + links;
    std::vector<dtPolyDetail> detail(static_cast<std::size_t>(h.detailMeshCount));
    copy(detail, at);
    at += detail_meshes;
    std::vector<float> detail_vert(static_cast<std::size_t>(h.detailVertCount) * 3);
    copy(detail_vert, at);
    at += detail_verts;
    // Detail triangles are single bytes, so they can be read in place without an aligned copy.
    const unsigned char* tris = at;
    at += detail_tris;
    std::vector<dtBVNode> node(static_cast<std::size_t>(h.bvNodeCount));
    copy(node, at);

    // Every vertex inside the tile's bounds, give or take a cell (detail vertices are sampled
    // heights and may stand a little proud of them).
    const auto inside = [&h](const std::vector<float>& v) {
        for (std::size_t i = 0; i < v.size(); ++i) {
            const int axis = static_cast<int>(i % 3);
            const float margin = 1.0f + 0.01f * (h.bmax[axis] - h.bmin[axis]);
            // An axis 200 units long gets a margin of 1 + 2 = 3. The test is negated as a whole so
            // that a NaN, which fails both comparisons, is rejected too.
            if (!(v[i] >= h.bmin[axis] - margin && v[i] <= h.bmax[axis] + margin)) return false;
        }
        return true;
    };
    if (!inside(vert) || !inside(detail_vert)) {
        error = "a vertex of the tile lies outside its bounds";
        return false;
    }
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const dtPoly& p = poly[i];
        if (p.getType() != DT_POLYTYPE_GROUND || p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON) {
            error = "polygon " + std::to_string(i) + " has a bad type or corner count";
            return false;
        }
        for (int j = 0; j < p.vertCount; ++j) {
            // Zero marks a border and DT_EXT_LINK an edge on the tile's boundary; otherwise the
            // value is the neighbour's index plus one, so 5 means polygon 4.
            const unsigned short nei = p.neis[j];
            const bool inner = nei != 0 && (nei & DT_EXT_LINK) == 0;
            if (p.verts[j] >= h.vertCount || (inner && nei - 1 >= h.polyCount)) {
                error = "polygon " + std::to_string(i) + " points past the tile's vertices or polygons";
                return false;
            }
        }
        const dtPolyDetail& d = detail[i];
        // Widened to 64 bits so that base plus count cannot wrap back into range.
        if (int64_t{d.vertBase} + d.vertCount > h.detailVertCount ||
            int64_t{d.triBase} + d.triCount > h.detailTriCount) {
            error = "the detail mesh of polygon " + std::to_string(i) + " points past the tile";
            return false;
        }
        // Detour takes the nearest point of a polygon from its detail triangles' edges, and
        // from those on its outline: a polygon needs at least one of each.
        bool outline = false;
        for (int t = 0; t < d.triCount; ++t) {
            const unsigned char* tri = tris + (std::size_t{d.triBase} + static_cast<std::size_t>(t)) * 4;
            for (int k = 0; k < 3; ++k) {
                // Indices below the polygon's corner count mean its own corners, and those above
                // continue into its detail vertices: 5 corners and 2 detail vertices allow 0 to 6.
                if (tri[k] >= p.vertCount + d.vertCount) {
                    error = "a detail triangle of polygon " + std::to_string(i) + " points past its vertices";
                    return false;
                }
                // The fourth byte holds two bits of flags per edge, lowest edge first. A value of
                // 4, shifted right by 2, gives 1 and marks the second edge as outline.
                outline = outline || ((tri[3] >> (k * 2)) & DT_DETAIL_EDGE_BOUNDARY) != 0;
            }
        }
        if (!outline) {
            error = "the detail mesh of polygon " + std::to_string(i) + " has no edge on its outline";
            return false;
        }
    }
    // Detour walks from polygon to polygon across shared edges (ray casts, path corridors): a
    // neighbour must name this polygon back across the same two corners, and every polygon must
    // be convex, or a walk can turn back and forth between two polygons without end.
    for (std::size_t i = 0; i < poly.size(); ++i) {
        // This is a second pass because it also reads the neighbours' corners, which are known to
        // be in range only once the first pass has seen all polygons.
        const dtPoly& p = poly[i];
        float turn = 0.0f;
        for (int j = 0; j < p.vertCount; ++j) {
            const float* a = &vert[std::size_t{p.verts[j]} * 3];
            const float* b = &vert[std::size_t{p.verts[(j + 1) % p.vertCount]} * 3];
            const float* c = &vert[std::size_t{p.verts[(j + 2) % p.vertCount]} * 3];
            // The turn at corner b, seen in the xz plane. For the square (0,0), (1,0), (1,1),
            // (0,1) it is 1 at each corner. Either winding passes as long as the sign never
            // changes; corners in a straight line give 0 and are ignored.
            const float cross = (b[0] - a[0]) * (c[2] - b[2]) - (b[2] - a[2]) * (c[0] - b[0]);
            if (cross != 0.0f) {
                if (turn != 0.0f && (cross > 0.0f) != (turn > 0.0f)) {
                    error = "polygon " + std::to_string(i) + " is not convex";
                    return false;
                }
                turn = cross;
            }
            const unsigned short nei = p.neis[j];
            if (nei == 0 || (nei & DT_EXT_LINK) != 0) continue;
            const dtPoly& q = poly[nei - 1u];
            const unsigned short from = p.verts[j];
            const unsigned short to = p.verts[(j + 1) % p.vertCount];
            bool back = false;
            for (int k = 0; k < q.vertCount && !back; ++k) {
                // Neighbours wound alike run along their common edge in opposite directions. If
                // polygon 3 names polygon 5 across corners 7 to 8, polygon 5 must have an edge
                // from 8 to 7 whose neighbour value is 4.
                back = q.neis[k] == i + 1 && q.verts[k] == to && q.verts[(k + 1) % q.vertCount] == from;
            }
            if (!back) {
                error = "polygons " + std::to_string(i) + " and " + std::to_string(nei - 1u) +
                        " do not share the edge between them";
                return false;
            }
        }
        // No corner turned at all, so the corners lie on one line or coincide.
        if (turn == 0.0f) {
            error = "polygon " + std::to_string(i) + " has no area";
            return false;
        }
    }
    // A leaf names a polygon; any other node gives how far to skip, never past the end.
    for (std::size_t i = 0; i < node.size(); ++i) {
        // At node 2, a value of -3 skips to node 5, which needs at least 5 nodes; landing exactly
        // on the end finishes the walk. INT32_MIN is refused because Detour negates the value,
        // which would overflow. A negative value always moves forward, so the walk ends.
        const int n = node[i].i;
        const bool fits = n >= 0 ? n < h.polyCount
                                 : n != INT32_MIN && static_cast<int64_t>(i) - n <= static_cast<int64_t>(node.size());
        if (!fits) {
            error = "bounding-volume node " + std::to_string(i) + " points past the tile";
            return false;
        }
    }
    return true;
}

// A query filter accepts a polygon that shares at least one flag with it, so a crossing carries
// the flags of both its users and either can step on it. A value outside the enum gets 0, which no
// filter accepts.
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
    return 0;
}

// The corners must follow each other round the quad, since it is split along the diagonal from a
// to c.
void NavGeometry::add_quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                           NavArea area) {
    // Each quad brings its own four vertices, so the second one in an empty geometry starts at
    // index 4.
    const int base = static_cast<int>(vertices.size() / 3);
    for (const glm::vec3& v : {a, b, c, d}) {
        vertices.push_back(v.x);
        vertices.push_back(v.y);
        vertices.push_back(v.z);
    }
    // Recast takes triangles wound so that their normal points up (clockwise seen from above
    // in its right-handed, y-up frame); accept either winding by checking the normal.
    const glm::vec3 n = glm::cross(b - a, c - a);
    // For a (0,0,0), b (0,0,1), c (1,0,1) the normal's y is 1 and the order is kept. Only the
    // first triangle is tested, so both halves are expected to face the same way.
    if (n.y >= 0) {
        for (int i : {0, 1, 2, 0, 2, 3}) triangles.push_back(base + i);
    } else {
        for (int i : {0, 2, 1, 0, 3, 2}) triangles.push_back(base + i);
    }
    // Once per triangle, not per quad: the rasterizer reads the areas in step with the triangles.
    areas.push_back(area);
    areas.push_back(area);
}

// The cache version is mixed in, so raising it changes each hash. Order counts as well: the same
// quads added in another sequence give a different hash and lead to a rebake.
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

// The query goes first because it points into the mesh. Freeing the mesh also frees the tile it
// owns. Null pointers are accepted by both calls, so this also works on an empty object.
void NavMesh::clear() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
    query_ = nullptr;
    mesh_ = nullptr;
    data_.clear();
    hash_ = 0;
}

// Voxelises the surfaces, derives polygons from the voxels and packs them into a Detour tile. The
// previous mesh is dropped at the start, so a failed bake leaves none.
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
    // Limits turn into whole cells, rounded to the stricter side. With cells 0.02 high, a height
    // of 0.41 is 20.5 and becomes 21, while a climb of 0.05 is 2.5 and becomes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agent_height / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agent_climb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / cfg.cs));
    // Counted in cells: 12 world units, or 24 cells of 0.5.
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region areas are numbers of cells, so the ground they stand for shrinks with the cell size.
    cfg.minRegionArea = 4;
    cfg.mergeRegionArea = 40;
    // Detour's own limit per polygon; it refuses a mesh built with more.
    cfg.maxVertsPerPoly = 6;
    // Unlike the cell counts above, the two detail settings are in world units.
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(g.vertices.data(), nv, cfg.bmin, cfg.bmax);
    // Flat ground gives bounds without height, so room is added below it and, above it, at least
    // the height of an agent.
    cfg.bmin[1] -= 1.0f;
    cfg.bmax[1] += s.agent_height + 1.0f;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    BakeScratch b;
    std::vector<unsigned char> areas(g.areas.size());
    // The ids pass unchanged through Recast, where 0 means unwalkable, and into Detour, which
    // keeps six bits: NavArea values must stay within 1 to 63.
    for (size_t i = 0; i < areas.size(); ++i) areas[i] = static_cast<unsigned char>(g.areas[i]);
    if (!rcCreateHeightfield(&ctx, *b.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) ||
        !rcRasterizeTriangles(&ctx, g.vertices.data(), nv, g.triangles.data(), areas.data(), nt, *b.solid,
                              cfg.walkableClimb)) {
        error = "could not rasterize the surfaces";
        return false;
    }
    // The filters settle which spans can be walked on, and the compact heightfield takes over only
    // those, so they must run before it is built.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *b.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *b.solid);
    // Each step reads what the one before it produced, and the first failure stops the chain.
    // Erosion comes before the distance field and regions, so the polygons keep the agent's radius
    // from the edges.
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid, *b.chf) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *b.chf) || !rcBuildDistanceField(&ctx, *b.chf) ||
        !rcBuildRegions(&ctx, *b.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea) ||
        !rcBuildContours(&ctx, *b.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.cset) ||
        !rcBuildPolyMesh(&ctx, *b.cset, cfg.maxVertsPerPoly, *b.pmesh) ||
        !rcBuildPolyMeshDetail(&ctx, *b.pmesh, *b.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *b.dmesh)) {
        error = "Recast could not build the polygon mesh";
        return false;
    }
    // The build can succeed with nothing in it, for example when the surfaces are too narrow to
    // survive the erosion.
    if (b.pmesh->npolys == 0) {
        error = "the surfaces give no walkable polygon";
        return false;
    }
    // Recast leaves the flags to its user. Without them no query filter would match a polygon.
    for (int i = 0; i < b.pmesh->npolys; ++i) {
        b.pmesh->flags[i] = nav_flags_of(static_cast<NavArea>(b.pmesh->areas[i]));
    }

    // Zeroed, so the tile's grid position, layer and off-mesh connections stay 0, as
    // tile_is_sound() demands when the cache is read back.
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
    // The agent's sizes go in as world units here, not as the cell counts in `cfg`.
    p.walkableHeight = s.agent_height;
    p.walkableRadius = s.agent_radius;
    p.walkableClimb = s.agent_climb;
    // The polygon mesh's own bounds, because its vertices are stored as cell offsets from them.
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

// `data` must come from Detour's allocator, since the mesh releases it with dtFree. The copy is
// taken before init() because Detour writes links into the tile as it adds it; save() thus stores
// the bytes as they were built.
bool NavMesh::adopt(unsigned char* data, int size, std::string& error) {
    data_.assign(data, data + size);
    mesh_ = dtAllocNavMesh();
    query_ = dtAllocNavMeshQuery();
    // The mesh owns `data` from here (DT_TILE_FREE_DATA).
    if (!mesh_ || !query_ || dtStatusFailed(mesh_->init(data, size, DT_TILE_FREE_DATA)) ||
        dtStatusFailed(query_->init(mesh_, kMaxPathPolys))) {
        if (mesh_ == nullptr) dtFree(data);
        clear();
        error = "Detour refused the navigation mesh data";
        return false;
    }
    return true;
}

bool NavMesh::save(const std::string& path, std::string& error) const {
    if (!ready()) {
        error = "no navigation mesh to save";
        return false;
    }
    std::vector<unsigned char> bytes;
    bytes.reserve(kCacheHeaderSize + data_.size());
    // The order fixes the offsets read_cache() uses: magic at 0, version at 4, hash at 8, size at
    // 16, checksum at 20 and the tile at 28. A change here needs the same change there and a new
    // kCacheVersion.
    put(bytes, kCacheMagic);
    put(bytes, kCacheVersion);
    put(bytes, hash_);
    put(bytes, static_cast<uint32_t>(data_.size()));
    put(bytes, checksum_of(data_.data(), data_.size()));
    bytes.insert(bytes.end(), data_.begin(), data_.end());
    return write_durably(path, bytes, error);
}

// Runs the full check, tile included, and then drops the tile. On success the caller gets the
// stored hash to compare; on failure `hash` is left as it was.
bool NavMesh::check_cache(const std::string& path, uint64_t& hash, std::string& error) {
    std::vector<unsigned char> tile;
    return read_cache(path, hash, tile, error);
}

// Clears first, so after a missing, damaged or stale cache there is no mesh at all and the caller
// has to bake.
bool NavMesh::load(const std::string& path, uint64_t expected_hash, std::string& error) {
    clear();
    uint64_t hash = 0;
    std::vector<unsigned char> tile;
    if (!read_cache(path, hash, tile, error)) return false;
    if (hash != expected_hash) {
        error = path + " is stale";
        return false;
    }
    // The vector's memory cannot be handed over, as Detour will free the tile itself, so the bytes
    // move into a block from its own allocator.
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
    if (data == nullptr) {
        error = path + ": out of memory";
        return false;
    }
    std::memcpy(data, tile.data(), tile.size());
    if (!adopt(data, static_cast<int>(tile.size()), error)) {
        error = path + ": " + error;
        return false;
    }
    hash_ = hash;
    return true;
}

// Searches a box reaching `extents` to each side of `p`, among polygons that share a flag with
// `flags`. Returns 0 when there is none, leaving `nearest` untouched.
uint64_t NavMesh::nearest_poly(const glm::vec3& p, uint16_t flags, glm::vec3& nearest, const glm::vec3& extents) const {
    if (!ready()) return 0;
    dtQueryFilter filter;
    filter.setIncludeFlags(flags);
    dtPolyRef ref = 0;
    float pt[3];
    // Detour reports success even when the box holds no polygon, so the reference has to be tested
    // as well.
    if (dtStatusFailed(query_->findNearestPoly(&p.x, &extents.x, &filter, &ref, pt)) || ref == 0) return 0;
    nearest = {pt[0], pt[1], pt[2]};
    return ref;
}

// Both ends are first moved to the nearest usable polygon. The result lists polygons, not points,
// and is empty when an end finds no polygon. If the goal cannot be reached, Detour still succeeds
// with a path towards it, so compare the last entry with the goal's polygon to know whether it
// arrives.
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
    if (dtStatusFailed(query_->findPath(static_cast<dtPolyRef>(start), static_cast<dtPolyRef>(end), &a.x, &b.x, &filter,
                                        path.data(), &n, kMaxPathPolys)))
        return out;
    out.assign(path.begin(), path.begin() + n);
    return out;
}

// Without a mesh, or for a reference Detour rejects, the answer is Pavement, which a caller cannot
// tell from real pavement.
NavArea NavMesh::area_of(uint64_t poly) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* p = nullptr;
    if (!ready() || dtStatusFailed(mesh_->getTileAndPolyByRef(static_cast<dtPolyRef>(poly), &tile, &p)))
        return NavArea::Pavement;
    return static_cast<NavArea>(p->getArea());
}

}  // namespace engine
