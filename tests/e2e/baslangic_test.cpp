// End-to-end runs of the game from an empty store: start-up, then the bundled replays of the
// Baslangic pack, checked through the saved progress and the menus on screen.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/keys.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "tests/e2e/game_run.h"

namespace {

using e2e::GameRun;

// Plays recorded or hand-made input through the whole game and judges the result by menus, object
// positions and stored counters. Each test has its own store path, which first_start seeds before
// anything else touches it. A test may then write the level index to tepubaslangic, and a GameRun
// on the same path loads the Baslangic scene and steps frames. The store is the only thing that
// carries progress from one run to the next, so the order of seeding, selecting and running
// matters.
constexpr int kLevelZeroReward = 100;  // CollisionBaslangic0 of level 0

// A first start: the start-up scene seeds the store, then opens the main menu.
void first_start(const std::string& prefs_path) {
    // A failed ASSERT here leaves only this helper, which has to return void for that; the calling
    // test carries on with its next line.
    GameRun run(prefs_path);
    run.input.quit_at_end = false;  // no replay: just frames
    // The capture has to exist before the start, or the line about the loaded menu could be logged
    // before anyone listens.
    engine::log::Capture cap;
    cap.silence(true);
    ASSERT_TRUE(run.start("startup"));
    run.run(30);
    EXPECT_EQ(run.engine->active_scene_name(), "anamenu");
    EXPECT_TRUE(cap.contains("scene 'anamenu' loaded"));
}

TEST(BaslangicEndToEnd, StartUpSeedsTheStoreAndOpensTheMainMenu) {
    const auto path = e2e::temp_prefs("startup");
    first_start(path);
    engine::PrefStore store(path);
    EXPECT_EQ(store.get_int("FirstRun"), 3);
    // The value counts open levels: 1 means only level 0 can be played, and parking level n raises
    // it to n + 2.
    EXPECT_EQ(store.get_int("Levelbaslangic"), 1);
    EXPECT_EQ(store.get_int("Coins"), 10000);
    EXPECT_EQ(store.get_int("LevelXP"), 1);
}

TEST(BaslangicEndToEnd, TheLevelZeroReplayParksWithThreeStarsAndOpensLevelOne) {
    const auto path = e2e::temp_prefs("level0");
    first_start(path);
    {
        GameRun run(path);
        ASSERT_TRUE(run.load_replay("replays/Baslangic-0.replay"));
        ASSERT_TRUE(run.start("Baslangic"));
        // 5000 is an upper limit on frames; the finished() check below shows that the replay was
        // played to its end within it.
        run.run(5000);
        EXPECT_TRUE(run.input.finished());
        auto* finish = run.engine->find("HUD/FinishMenu");
        ASSERT_NE(finish, nullptr);
        EXPECT_TRUE(finish->active_self());
        EXPECT_FALSE(run.engine->find("HUD/FailedMenu")->active_self());
    }
    // The run is destroyed at the brace above, so these values are what it left behind at the
    // path.
    engine::PrefStore store(path);
    EXPECT_EQ(store.get_int("Starsbaslangic0"), 3);
    EXPECT_EQ(store.get_int("Levelbaslangic"), 2);
    EXPECT_EQ(store.get_int("TotalPassed"), 1);
    EXPECT_EQ(store.get_int("Coins"), 10000 + kLevelZeroReward);
    EXPECT_EQ(store.get_int("TotalCollisions"), 0);
}

TEST(BaslangicEndToEnd, EveryLevelReplayParksCleanly) {
    const auto path = e2e::temp_prefs("levels");
    first_start(path);
    // All six levels share one store and build on each other. After level 3, for example, four
    // levels are passed and Levelbaslangic is 5, so a level that fails also upsets the counts of
    // those after it.
    for (int level = 0; level < 6; ++level) {
        {
            // The inner scope closes this store before the run opens the same path.
            engine::PrefStore store(path);
            store.set_int("tepubaslangic", level);
        }
        GameRun run(path);
        ASSERT_TRUE(run.load_replay("replays/Baslangic-" + std::to_string(level) + ".replay"));
        ASSERT_TRUE(run.start("Baslangic"));
        run.run(5000);
        engine::PrefStore store(path);
        EXPECT_EQ(store.get_int("Starsbaslangic" + std::to_string(level)), 3) << "level " << level;
        EXPECT_EQ(store.get_int("TotalPassed"), level + 1) << "level " << level;
        EXPECT_EQ(store.get_int("Levelbaslangic"), level + 2) << "level " << level;
    }
    // These totals run across all six levels, so a single hit in any of them shows here.
    engine::PrefStore store(path);
    EXPECT_EQ(store.get_int("TotalCollisions"), 0);
    EXPECT_EQ(store.get_int("TotalFailed"), 0);
}

TEST(BaslangicEndToEnd, TheTrailerReplayCouplesAndParksCarAndTrailerTogether) {
    const auto path = e2e::temp_prefs("trailer");
    first_start(path);
    {
        engine::PrefStore store(path);
        store.set_int("tepubaslangic", 5);
    }
    GameRun run(path);
    ASSERT_TRUE(run.load_replay("replays/Baslangic-5.replay"));
    ASSERT_TRUE(run.start("Baslangic"));
    run.engine->run_frame();  // the level shows and spawns the chosen car
    engine::SceneObject* car = run.engine->find_with_tag("Player");
    ASSERT_NE(car, nullptr);
    bool hitch_camera = false;
    int frames = 1;
    while (!run.engine->quit_requested() && frames < 5000 && run.engine->find("Level5/Trailer")) {
        run.engine->run_frame();
        hitch_camera = hitch_camera || run.engine->find("Level5/HitchCam")->active_self();
        ++frames;
    }
    EXPECT_TRUE(hitch_camera) << "backing into the trailer's zone shows its camera";
    engine::SceneObject* trailer = car->find_child("Trailer");
    ASSERT_NE(trailer, nullptr) << "coupled: the trailer hangs below the car";
    run.run(5000);
    EXPECT_TRUE(run.engine->find("HUD/FinishMenu")->active_self());
    EXPECT_LT(glm::distance(trailer->transform().position(), car->transform().position()), 5.5f) << "still hitched";
    EXPECT_GT(car->transform().position().z, 20.0f);
    engine::PrefStore store(path);
    EXPECT_EQ(store.get_int("Starsbaslangic5"), 3);
}

TEST(BaslangicEndToEnd, TheCrashReplayFailsTheLevelAfterThreeHits) {
    const auto path = e2e::temp_prefs("crash");
    first_start(path);
    {
        GameRun run(path);
        ASSERT_TRUE(run.load_replay("replays/Baslangic-0-crash.replay"));
        ASSERT_TRUE(run.start("Baslangic"));
        run.run(5000);
        EXPECT_TRUE(run.engine->find("HUD/FailedMenu")->active_self());
        EXPECT_FALSE(run.engine->find("HUD/FinishMenu")->active_self());
        // The hits also show as lost lives in the top bar, while the store below counts all three.
        EXPECT_FALSE(run.engine->find("HUD/TopBar/Lives/Life1")->active_self());
        EXPECT_FALSE(run.engine->find("HUD/TopBar/Lives/Life2")->active_self());
    }
    engine::PrefStore store(path);
    EXPECT_EQ(store.get_int("TotalFailed"), 1);
    EXPECT_EQ(store.get_int("TotalCollisions"), 3);
    EXPECT_EQ(store.get_int("TotalPassed"), 0);
    EXPECT_EQ(store.get_int("Starsbaslangic0"), 0);
}

// Counts the contacts that begin with this object, per collider of the other side.
class ContactCounter : public engine::Component {
public:
    // Counting per collider keeps a car that touches with several parts apart from one that
    // bounces: two parts touching once give 1 and 1, one part touching twice gives 2. A new key
    // starts at 0.
    std::map<const engine::Collider*, int> begun;
    void on_collision_enter(const engine::Collision& c) override { ++begun[c.collider]; }
};

TEST(BaslangicEndToEnd, ACarHeldAgainstTheEndWallHitsItOnce) {
    const auto path = e2e::temp_prefs("held");
    first_start(path);
    {
        engine::PrefStore store(path);
        store.set_int("tepubaslangic", 2);  // a level that ends in a solid wall (barriers fall over)
    }
    GameRun run(path);
    // Full throttle from the start: the car reaches the end wall after about four and a half
    // seconds and is then held against it for eight.
    std::vector<engine::InputFrame> frames(750);
    // 750 frames of 0.02 s are 15 s of input; the test runs 1 + 299 + 400 = 700 of them, so the
    // throttle is never released early.
    for (auto& f : frames) {
        f.dt = 0.02f;
        f.keys.set(static_cast<size_t>(engine::Key::W));
    }
    run.input.set_frames(frames);
    ASSERT_TRUE(run.start("Baslangic"));
    run.run(1);  // the level's layout is built on the first frame
    engine::SceneObject* barrier = run.engine->find("Level2/Obstacles/EndWall");
    ASSERT_NE(barrier, nullptr);
    // Added while the car is still far away, so that its first touch is counted.
    auto* counter = barrier->add_component<ContactCounter>();
    engine::SceneObject* car = run.engine->find_with_tag("Player");
    ASSERT_NE(car, nullptr);
    run.run(299);
    // 300 frames, or 6 s, have passed, so the car should already be standing at the wall.
    const glm::vec3 held = car->transform().position();
    run.run(400);
    EXPECT_LT(glm::distance(car->transform().position(), held), 0.05f) << "the car was not held at the wall";
    // An empty map would let the loop below pass without checking anything.
    ASSERT_FALSE(counter->begun.empty()) << "the car never reached the wall";
    for (const auto& [collider, n] : counter->begun) {
        EXPECT_EQ(n, 1) << collider->object().name() << " began touching the wall " << n << " times";
    }
    // Read from the live run's own store; the whole car counts as one hit, however many of its
    // colliders touch.
    EXPECT_EQ(run.prefs.get_int("TotalCollisions"), 1);
}

TEST(BaslangicEndToEnd, TheBayMarkingShowsGreenDuringTheCountdown) {
    const auto path = e2e::temp_prefs("green");
    first_start(path);
    GameRun run(path, /*render=*/true);
    if (!run.window) GTEST_SKIP() << "no offscreen GL context here";
    ASSERT_TRUE(run.load_replay("replays/Baslangic-0.replay"));
    ASSERT_TRUE(run.start("Baslangic"));
    auto* countdown = run.engine->find("HUD/Countdown");
    ASSERT_NE(countdown, nullptr);
    int frames = 0;
    // Stops at the first frame that shows the countdown, so the wait below is measured from there.
    while (!countdown->active_self() && frames < 3000 && !run.engine->quit_requested()) {
        run.engine->run_frame();
        ++frames;
    }
    ASSERT_TRUE(countdown->active_self()) << "the car never parked";
    run.run(25);  // half a second into the countdown
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(run.renderer->read_pixels(rgba, w, h));
    // The on-screen copy of the marking (top bar) is pure green; so is the marking in the world,
    // seen from the chase camera behind the car: count clearly green pixels on screen.
    int green = 0;
    // Four bytes per pixel in the order red, green, blue, alpha. A pixel of 0, 255, 0 counts; a
    // pale 200, 255, 200 does not, because its red is not below 90.
    for (int i = 0; i + 3 < static_cast<int>(rgba.size()); i += 4) {
        if (rgba[i + 1] > 150 && rgba[i] < 90 && rgba[i + 2] < 90) ++green;
    }
    // More than one pixel in a hundred must be green: at 1280 by 720 that is more than 9216.
    EXPECT_GT(green, w * h / 100) << "no green bay marking on screen";
    auto* icon = run.engine->find("HUD/TopBar/BayIcon");
    ASSERT_NE(icon, nullptr);
}

}  // namespace
