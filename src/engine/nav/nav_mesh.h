// A navigation mesh baked with Recast from flat surfaces (roads, pavements, rails, crossings),
// with an area per surface and flags that say who may use it: cars keep to roads, pedestrians
// to pavements, trains to rails, and crossings are shared (a zebra crossing by cars and
// pedestrians, a level crossing by cars and trains, a footway over the rails by pedestrians
// and trains).
//
// Where two surfaces overlap, the higher area wins (Recast keeps the larger area id when it
// merges spans), so a crossing laid over a road turns that patch into a crossing.
//
// The baked mesh is cached in a small file: a magic word, a format version, the hash of the
// geometry and the bake settings, the size and a checksum of the Detour tile data, then that
// data. A cache whose hash differs from the scene's geometry is stale and is rebaked; so is one
// whose bytes do not add up (wrong length, checksum, or a tile Detour would read out of bounds),
// since Detour trusts its tile data and a scribbled one would crash the scene that loads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;

namespace engine {

// Recast area ids, in overlap priority (higher wins).
enum class NavArea : uint8_t { Pavement = 1, Road = 2, Rail = 3, Crossing = 4, LevelCrossing = 5, FootCrossing = 6 };

// Polygon flags; an agent's filter names the flags it may walk on.
enum NavFlags : uint16_t { kNavRoad = 1, kNavPavement = 2, kNavRail = 4, kNavAll = 0xffff };

uint16_t nav_flags_of(NavArea area);

struct NavGeometry {
    std::vector<float> vertices;  // x, y, z per vertex
    std::vector<int> triangles;   // three vertex indices per triangle
    std::vector<NavArea> areas;   // one per triangle

    // A flat axis-aligned-in-its-own-frame quad given by four corners (counter-clockwise seen
    // from above).
    void add_quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d, NavArea area);
    bool empty() const { return triangles.empty(); }
};

struct NavBakeSettings {
    float cell_size = 0.05f;     /// xz cell size. [Units: wu] [Limit: > 0]
    float cell_height = 0.02f;   /// y cell size. [Units: wu] [Limit: > 0]
    float agent_height = 0.4f;   /// [Units: wu]
    float agent_radius = 0.05f;  /// erosion from open edges. [Units: wu]
    float agent_climb = 0.05f;   /// [Units: wu]
    float max_slope = 45.0f;     /// [Units: degrees]
};

// The hash of the geometry and the settings that bake it (64-bit FNV-1a).
uint64_t nav_geometry_hash(const NavGeometry& geometry, const NavBakeSettings& settings);

class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Bakes `geometry`; false with `error` set when Recast or Detour refuse it.
    bool bake(const NavGeometry& geometry, const NavBakeSettings& settings, std::string& error);
    // The cache file: false with `error` set when it cannot be read or written. save() writes a
    // temporary file, syncs it and renames it over the old one, so a crash or a full disk leaves
    // the old cache or the new one, never half of one. load() also fails (with "stale") when
    // the file's hash is not `expected_hash`, and when its bytes are damaged.
    bool save(const std::string& path, std::string& error) const;
    bool load(const std::string& path, uint64_t expected_hash, std::string& error);
    // Reads and checks a whole cache file (length, checksum, the tile's own layout) and gives
    // the geometry hash stored in it; false with `error` set when it is missing or damaged.
    static bool check_cache(const std::string& path, uint64_t& hash, std::string& error);
    // Whether Detour tile data is one tile as our bakes write it, every count and index within
    // the data: Detour itself checks only the magic word and the version.
    static bool tile_is_sound(const unsigned char* data, std::size_t size, std::string& error);

    bool ready() const { return mesh_ != nullptr; }
    dtNavMesh* detour() const { return mesh_; }
    dtNavMeshQuery* query() const { return query_; }
    uint64_t hash() const { return hash_; }

    // The nearest polygon with any of `flags` within `extents` of `p`; 0 when none.
    uint64_t nearest_poly(const glm::vec3& p, uint16_t flags, glm::vec3& nearest,
                          const glm::vec3& extents = {0.5f, 1.0f, 0.5f}) const;
    // A corridor of polygons from `from` to `to` over polygons with any of `flags`; empty
    // when either end is off those polygons.
    std::vector<uint64_t> find_path(const glm::vec3& from, const glm::vec3& to, uint16_t flags) const;
    NavArea area_of(uint64_t poly) const;

private:
    bool adopt(unsigned char* data, int size, std::string& error);
    void clear();

    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::vector<unsigned char> data_;  // a copy of the tile, for save()
    uint64_t hash_ = 0;
};

}  // namespace engine
