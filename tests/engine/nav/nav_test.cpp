// The navigation mesh and its crowd on a small street: two roads joined at the far end by a
// road, with a pavement between them at the near end that would be the short way across.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/engine_types.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_world.h"
#include "engine/scene/content_tool.h"
#include "engine/scene/scene_loader.h"

namespace {

using namespace engine;

// Checks path finding, agent movement and the on-disk mesh cache, mostly over a tiny street built
// from the strips below. The fixture turns each strip into an object with a surface component; the
// first request for the mesh after that collects the surfaces and either loads a matching cache or
// bakes. Agents then move only as the tests step the nav module by hand, without running the
// engine's own frame loop. The cache tests alter geometry or file bytes, announce a scene change,
// and ask for the mesh again to see which of the two sources was used.
struct Strip {
    const char* name;
    NavArea area;
    glm::vec3 centre;
    glm::vec2 size;
};

// Road A (x -3..-1) and road B (x 1..3), 8 long; a road joins them at z 7..8; a pavement
// lies between them at z 0..4.
constexpr Strip kStreet[] = {
    {"RoadA", NavArea::Road, {-2, 0, 4}, {2, 8}},
    {"RoadB", NavArea::Road, {2, 0, 4}, {2, 8}},
    {"Link", NavArea::Road, {0, 0, 7.5f}, {2, 1}},
    {"Pavement", NavArea::Pavement, {0, 0, 2}, {2, 4}},
};

class NavTest : public ::testing::Test {
protected:
    void SetUp() override {
        nav.cache_dir = "none";
        eng.add_module(&nav);
    }
    void build_street() {
        for (const Strip& s : kStreet) {
            SceneObject* o = eng.create_object(s.name);
            o->transform().set_position(s.centre);
            auto* surface = o->add_component<NavSurface>();
            surface->surface = s.area;
            surface->size = s.size;
        }
    }
    // The object is hidden while the component is added and configured, so the agent first becomes
    // active with its final flags and speed. Tests read is_on_nav_mesh() straight after this call,
    // before any step.
    NavMeshAgent* add_agent(const char* name, glm::vec3 at, int flags = kNavRoad) {
        SceneObject* o = eng.create_object(name);
        o->transform().set_position(at);
        o->set_active(false);
        auto* a = o->add_component<NavMeshAgent>();
        a->walkableFlags = flags;
        a->speed = 2.0f;
        o->set_active(true);
        return a;
    }
    // Each round is one frame start followed by one physics step of 0.02 s, so step(50) is one
    // simulated second.
    void step(int n) {
        for (int i = 0; i < n; ++i) {
            nav.begin_frame(eng);
            nav.physics_step(eng, 0.02f);
        }
    }

    // Declared before the engine, which is handed its address in SetUp: members are destroyed in
    // reverse order, so the module outlives the engine.
    NavWorld nav;
    Engine eng;
};

TEST_F(NavTest, CarPathFromOneRoadToAnotherNeverCrossesThePavement) {
    build_street();
    NavMesh* mesh = nav.mesh(eng);
    ASSERT_NE(mesh, nullptr);
    // Straight across the pavement is 4 m. By road the car must round the inner corners at (-1, 7)
    // and (1, 7), about 6.1 + 2 + 6.1 = 14.2 m, so a search that ignored the flags would pick the
    // short way.
    const std::vector<uint64_t> car = mesh->find_path({-2, 0, 1}, {2, 0, 1}, kNavRoad);
    ASSERT_FALSE(car.empty());
    for (uint64_t poly : car) EXPECT_NE(mesh->area_of(poly), NavArea::Pavement);
    // A pedestrian cannot start on the road at all, and finds the pavement where it is one.
    glm::vec3 p;
    // The small search box matters: the pavement begins at x -1, a metre from this point, and a
    // wide box could reach it. A result of 0 means no polygon was found.
    EXPECT_EQ(mesh->nearest_poly({-2, 0, 1}, kNavPavement, p, {0.1f, 0.5f, 0.1f}), 0u);
    EXPECT_NE(mesh->nearest_poly({0, 0, 2}, kNavPavement, p), 0u);
}

TEST_F(NavTest, AgentDrivesToItsDestinationAndStandsStillWhileStopped) {
    build_street();
    NavMeshAgent* car = add_agent("Car", {-2, 0, 1});
    ASSERT_TRUE(car->is_on_nav_mesh());
    ASSERT_TRUE(car->set_destination({2, 0, 1}));

    // 0.4 s at 2 m/s is at most 0.8 m, so asking for more than 0.2 m leaves room for the car to
    // pick up speed.
    step(20);
    const glm::vec3 before = car->object().transform().position();
    EXPECT_GT(glm::length(before - glm::vec3(-2, 0, 1)), 0.2f);
    // stop() is repeated before every step, and the destination outlives it: once the calls cease,
    // the car drives on below without a new set_destination().
    for (int i = 0; i < 50; ++i) {
        car->stop();
        step(1);
    }
    // In this one second a moving car could cover 2 m; the 5 cm only allows for settling.
    EXPECT_LT(glm::length(car->object().transform().position() - before), 0.05f);

    // 16 s is room for 32 m at full speed, over twice the road route.
    step(800);
    EXPECT_TRUE(car->has_arrived());
    const glm::vec3 end = car->object().transform().position();
    EXPECT_NEAR(end.x, 2, 0.1f);
    EXPECT_NEAR(end.z, 1, 0.1f);
}

TEST_F(NavTest, SpawnAndDestinationOffTheMeshAreWarnedAndHarmless) {
    build_street();
    // Must exist before the agent is added, because the warning about its position is logged while
    // it is being activated.
    log::Capture capture;
    capture.silence(true);
    NavMeshAgent* lost = add_agent("Lost", {40, 0, 40});
    EXPECT_FALSE(lost->is_on_nav_mesh());
    EXPECT_TRUE(capture.contains("'Lost' at (40.000000, 0.000000, 40.000000) is not on the navigation mesh"));
    // The destination lies on road B, so the refusal comes from the agent having no place on the
    // mesh.
    EXPECT_FALSE(lost->set_destination({2, 0, 1}));

    NavMeshAgent* car = add_agent("Car", {-2, 0, 1});
    EXPECT_FALSE(car->set_destination({0, 0, 2}));  // the pavement: not a car's surface
    EXPECT_TRUE(capture.contains("destination (0.000000, 0.000000, 2.000000) of 'Car' is off its navigation surfaces"));
    EXPECT_FALSE(car->has_destination());
    // Stepping must leave an agent off the mesh exactly where it was put, hence the comparison
    // without a tolerance.
    step(10);
    EXPECT_EQ(lost->object().transform().position(), glm::vec3(40, 0, 40));
}

TEST_F(NavTest, CacheIsReusedUntilTheGeometryChanges) {
    const std::string dir = ::testing::TempDir() + "nav_cache_test";
    std::filesystem::create_directories(dir);
    // The directory name is the same on every run, so a file from an earlier run with the same
    // geometry would be loaded where the test expects a bake. Removing a file that is not there is
    // no error.
    std::filesystem::remove(dir + "/" + eng.active_scene_name() + ".nav");
    nav.cache_dir = dir;
    build_street();
    const NavGeometry g = NavWorld::collect_geometry(eng);
    // No file exists yet, and a missing cache counts as stale.
    EXPECT_TRUE(nav.cache_is_stale(eng, g));
    ASSERT_NE(nav.mesh(eng), nullptr);
    EXPECT_FALSE(nav.loaded_from_cache());
    EXPECT_FALSE(nav.cache_is_stale(eng, g));

    // Announcing the change makes the next mesh() call start over; with unchanged geometry it
    // finds the file the first bake wrote.
    nav.scene_changed(eng);
    ASSERT_NE(nav.mesh(eng), nullptr);
    EXPECT_TRUE(nav.loaded_from_cache());

    // The link now covers z 6..7 and still joins both roads, so only the geometry's hash tells the
    // two streets apart.
    eng.find("Link")->transform().set_position({0, 0, 6.5f});
    // Geometry is collected afresh, since g still describes the street the file was baked from.
    EXPECT_TRUE(nav.cache_is_stale(eng, NavWorld::collect_geometry(eng)));
    nav.scene_changed(eng);
    ASSERT_NE(nav.mesh(eng), nullptr);
    EXPECT_FALSE(nav.loaded_from_cache());
}

// A pack scene keeps all its levels hidden but the one played: the mesh holds the surfaces of
// hidden objects too, so the one cache fits whichever level is shown.
TEST_F(NavTest, HiddenSurfacesBelongToTheMeshSoOneCacheFitsEveryLevel) {
    build_street();
    const uint64_t all = nav_geometry_hash(NavWorld::collect_geometry(eng), nav.settings);
    SceneObject* road_b = eng.find("RoadB");
    road_b->set_active(false);
    EXPECT_EQ(nav_geometry_hash(NavWorld::collect_geometry(eng), nav.settings), all);
    // Baked while road B is hidden, so the agent placed on it below can only stand on the mesh if
    // hidden surfaces went in.
    ASSERT_NE(nav.mesh(eng), nullptr);
    road_b->set_active(true);
    NavMeshAgent* car = add_agent("Car", {2, 0, 1});
    EXPECT_TRUE(car->is_on_nav_mesh()) << "the road shown after the bake is in the mesh";
}

TEST(NavCacheCheck, ContentCheckSaysInOneLineWhenASceneCacheIsMissingOrStale) {
    register_engine_types();
    // The process id keeps test processes running at the same time out of each other's directory.
    const std::string dir = ::testing::TempDir() + "nav_content_check_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/scenes");
    std::filesystem::create_directories(dir + "/templates");
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // anything reads it.
    std::ofstream(dir + "/build.json") << R"({"scenes": ["Street", "Plain"]})";
    std::ofstream(dir + "/scenes/Plain.json") << R"({"objects": [{"name": "Sun"}]})";
    auto write_street = [&](float length) {
        std::ofstream(dir + "/scenes/Street.json")
            << R"({"objects": [{"name": "Road", "components": [{"type": "NavSurface", "size": [2, )" << length
            << "]}]}]}";
    };
    // Runs the whole check again on every call, so each use sees the files as they are at that
    // moment.
    auto errors = [&] { return check_content(dir).errors; };

    write_street(8);
    // Exactly one error also shows that Plain, which has no surfaces, needs no cache.
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("scenes/Street.nav: the navigation mesh cache is missing"), std::string::npos)
        << errors()[0];

    // Baked from the scene as it loads: the check is content.
    SceneLoader loader(dir);
    std::string error;
    auto scene = loader.build_scene(loader.scene_path("Street"), "Street", -1, error);
    ASSERT_TRUE(scene) << error;
    NavMesh mesh;
    ASSERT_TRUE(mesh.bake(NavWorld::collect_geometry(*scene), NavBakeSettings{}, error)) << error;
    ASSERT_TRUE(mesh.save(dir + "/scenes/Street.nav", error)) << error;
    // The streamed part is evaluated only when the expectation fails, so indexing the list is fine
    // when it is empty.
    EXPECT_TRUE(errors().empty()) << errors()[0];

    // A road one metre longer no longer matches the cache baked for length 8.
    write_street(9);
    ASSERT_EQ(errors().size(), 1u);
    const std::string stale = errors()[0];
    EXPECT_NE(stale.find("scenes/Street.nav: the navigation mesh cache is stale"), std::string::npos) << stale;
    EXPECT_EQ(stale.find('\n'), std::string::npos);
    EXPECT_NE(stale.find("--scene Street"), std::string::npos) << "says how to rebake it";

    std::ofstream(dir + "/scenes/Street.nav") << "not a cache";
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("not a navigation mesh cache"), std::string::npos) << errors()[0];
    std::filesystem::remove_all(dir);
}

// The street is not built here, so the warning names the lack of surfaces instead of a bad
// position.
TEST_F(NavTest, SceneWithoutSurfacesLeavesAgentsIdle) {
    log::Capture capture;
    capture.silence(true);
    NavMeshAgent* a = add_agent("Walker", {0, 0, 0});
    EXPECT_FALSE(a->is_on_nav_mesh());
    EXPECT_FALSE(a->set_destination({1, 0, 1}));
    EXPECT_TRUE(capture.contains("has no road, pavement or rail surfaces"));
    // Nothing is expected of these steps except that they run without a mesh.
    step(3);
}

}  // namespace

// A cache scribbled on disk: every damage is refused with its reason before Detour sees the
// tile, and the scene rebakes and writes a sound cache in its place. `fix_checksum` rewrites
// the header's checksum after the change, as a damaged bake would carry it, so the tile's own
// layout check has to catch what the checksum cannot.
TEST_F(NavTest, DamagedCacheIsRefusedWithItsReasonAndRebaked) {
    const std::string dir = ::testing::TempDir() + "nav_damaged_cache_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    nav.cache_dir = dir;
    build_street();
    ASSERT_NE(nav.mesh(eng), nullptr);
    const std::string path = dir + "/" + eng.active_scene_name() + ".nav";
    std::ifstream in(path, std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The offsets below read well into the tile header, and the flipped byte at half the size must
    // land past the 28-byte file header: over 200 bytes puts it at 100 or later.
    ASSERT_GT(good.size(), 200u);
    const uint64_t hash = nav_geometry_hash(NavWorld::collect_geometry(eng), nav.settings);

    constexpr size_t kBody = 28;  // magic, version, hash, size, checksum
    auto put32 = [](std::string& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); };
    // Recomputes the checksum over the body alone and stores it in bytes 20 to 27. Every byte is
    // widened as unsigned, because a negative char would be sign-extended and disturb the upper
    // bits. The result must agree with the loader's own sum, or the repaired cases would fail with
    // the checksum's reason instead of their own.
    auto fix = [&](std::string& b) {
        uint64_t h = 1469598103934665603ull;
        for (size_t i = kBody; i < b.size(); ++i) {
            h ^= static_cast<unsigned char>(b[i]);
            h *= 1099511628211ull;
        }
        std::memcpy(b.data() + 20, &h, 8);
    };
    // The first polygon sits after the tile header (100 bytes) and its vertices.
    int32_t vert_count = 0;
    std::memcpy(&vert_count, good.data() + kBody + 28, 4);
    // A vertex is three floats, 12 bytes: with 10 vertices the first polygon starts at 28 + 100 +
    // 120 = 248.
    const size_t first_poly = kBody + 100 + static_cast<size_t>(vert_count) * 12;
    int32_t poly_count = 0, link_count = 0;
    std::memcpy(&poly_count, good.data() + kBody + 24, 4);
    std::memcpy(&link_count, good.data() + kBody + 32, 4);
    // The first detail mesh: after the polygons (32 bytes each) and the links (12 each).
    const size_t first_detail =
        first_poly + static_cast<size_t>(poly_count) * 32 + static_cast<size_t>(link_count) * 12;
    struct Case {
        const char* damage;
        std::function<void(std::string&)> apply;
        // False leaves the old checksum in place, for damage that the length or checksum test
        // should catch.
        bool fix_checksum;
        const char* reason;
    };
    const Case cases[] = {
        {"cut short", [](std::string& b) { b.resize(b.size() - 40); }, false, "is truncated"},
        {"a byte too many", [](std::string& b) { b.push_back('x'); }, false, "has a damaged length"},
        {"header only", [](std::string& b) { b.resize(kBody - 3); }, false, "is truncated"},
        {"a flipped byte in the tile", [](std::string& b) { b[b.size() / 2] ^= 0x40; }, false,
         "its checksum does not match"},
        {"100000 polygons", [&](std::string& b) { put32(b, kBody + 24, 100000); }, true,
         "not one tile of ground polygons"},
        {"100000 polygons, none off the mesh",
         [&](std::string& b) {
             // The polygon count, detail mesh count and off-mesh base are raised together so that
             // they agree with each other; only the comparison with the tile's real length can
             // then refuse them.
             put32(b, kBody + 24, 100000);
             put32(b, kBody + 36, 100000);
             put32(b, kBody + 56, 100000);
         },
         true, "counts do not match its length"},
        {"no links", [&](std::string& b) { put32(b, kBody + 32, 0); }, true, "counts are out of range"},
        {"Detour version", [&](std::string& b) { put32(b, kBody + 4, 99); }, true, "magic word or version"},
        {"a corner past the vertices", [&](std::string& b) { b[first_poly + 4] = b[first_poly + 5] = '\xff'; }, true,
         "points past the tile's vertices"},
        {"a neighbour past the polygons",
         [&](std::string& b) {
             // Low byte first this is 0x7fff. The top bit stays clear because Detour uses it to
             // mark an edge leading to another tile.
             b[first_poly + 16] = '\xff';
             b[first_poly + 17] = '\x7f';
         },
         true, "points past the tile's vertices or polygons"},
        {"a neighbour that does not name it back",
         [&](std::string& b) {
             // Neighbours are stored as index plus one, 0 meaning none, so 1 names polygon 0.
             b[first_poly + 16] = '\x01';  // polygon 0 beside itself
             b[first_poly + 17] = '\0';
         },
         true, "do not share the edge"},
        {"a polygon without detail triangles", [&](std::string& b) { b[first_detail + 9] = '\0'; }, true,
         "has no edge on its outline"},
        {"a non-finite bound", [&](std::string& b) { put32(b, kBody + 72, 0x7fc00000); }, true,
         "bounds are not finite"},
    };
    log::Capture capture;
    capture.silence(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        // Each case damages a fresh copy, so no damage carries over to the next.
        std::string bad = good;
        c.apply(bad);
        if (c.fix_checksum) fix(bad);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bad;
        NavMesh mesh;
        std::string error;
        // The hash is the right one for this scene, so the refusal can only come from the damage.
        EXPECT_FALSE(mesh.load(path, hash, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_FALSE(mesh.ready());
        EXPECT_TRUE(nav.cache_is_stale(eng, NavWorld::collect_geometry(eng)));

        // Sends the world back to the damaged file, which it must refuse, bake anew and overwrite.
        nav.scene_changed(eng);
        ASSERT_NE(nav.mesh(eng), nullptr);
        EXPECT_FALSE(nav.loaded_from_cache());
        EXPECT_TRUE(capture.contains("Nav: rebaking")) << "said so";
        // The same mesh object that refused the bad file must accept the new one, so a failed load
        // leaves it usable.
        EXPECT_TRUE(mesh.load(path, hash, error)) << "the rebake wrote a sound cache: " << error;
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }
    std::filesystem::remove_all(dir);
}
