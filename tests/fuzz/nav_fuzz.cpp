// Navigation mesh caches: whatever bytes the file holds, loading it either refuses it or gives
// a mesh every query walks without a crash. Each input is tried twice: as it stands, and with
// its length and checksum made to match, so the tile's own layout check meets the damage the
// checksum would otherwise turn away.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/nav/nav_mesh.h"
#include "fuzz_input.h"

namespace {

constexpr std::size_t kBody = 28;  // magic, version, hash, size, checksum

uint64_t hash_in(const uint8_t* data, std::size_t size) {
    uint64_t hash = 0;
    if (size >= 16) std::memcpy(&hash, data + 8, 8);
    return hash;
}

void walk(const engine::NavMesh& mesh) {
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh.detour())->getTile(0);
    if (tile == nullptr || tile->header == nullptr) __builtin_trap();
    const float* lo = tile->header->bmin;
    const float* hi = tile->header->bmax;
    const glm::vec3 a{lo[0], lo[1], lo[2]};
    const glm::vec3 b{hi[0], hi[1], hi[2]};
    const glm::vec3 mid = (a + b) * 0.5f;
    const glm::vec3 extents = (b - a) * 0.5f + glm::vec3(1.0f);
    glm::vec3 near_mid;
    const uint64_t poly = mesh.nearest_poly(mid, engine::kNavAll, near_mid, extents);
    (void)mesh.area_of(poly);
    (void)mesh.find_path(a, b, engine::kNavAll);
    (void)mesh.find_path(mid, a, engine::kNavRoad);
    if (poly == 0) return;
    float height = 0;
    (void)mesh.query()->getPolyHeight(static_cast<dtPolyRef>(poly), &near_mid.x, &height);
    dtQueryFilter filter;
    float t = 0;
    float normal[3];
    dtPolyRef hits[64];
    int hit_count = 0;
    (void)mesh.query()->raycast(static_cast<dtPolyRef>(poly), &near_mid.x, &b.x, &filter, &t, normal, hits, &hit_count,
                                64);
    float closest[3];
    bool over = false;
    (void)mesh.query()->closestPointOnPoly(static_cast<dtPolyRef>(poly), &a.x, closest, &over);
}

void try_file(const std::vector<uint8_t>& bytes) {
    const std::string path = fuzz::input_file("cache.nav", bytes.data(), bytes.size());
    engine::NavMesh mesh;
    std::string error;
    uint64_t hash = 0;
    const bool sound = engine::NavMesh::check_cache(path, hash, error);
    const bool loaded = mesh.load(path, hash_in(bytes.data(), bytes.size()), error);
    if (loaded && !sound) __builtin_trap();
    if (loaded) walk(mesh);
}

}  // namespace

PARKADE_FUZZ_INIT(nav) {
    fuzz::quiet();
    return 0;
}

PARKADE_FUZZ_TARGET(nav) {
    std::vector<uint8_t> bytes(data, data + size);
    try_file(bytes);
    if (size <= kBody) return 0;
    const auto tile = static_cast<uint32_t>(size - kBody);
    std::memcpy(bytes.data() + 16, &tile, 4);
    uint64_t h = 1469598103934665603ull;
    for (std::size_t i = kBody; i < size; ++i) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
    std::memcpy(bytes.data() + 20, &h, 8);
    try_file(bytes);
    return 0;
}
