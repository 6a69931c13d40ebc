// Runs and ghosts in a real level: a finished run is kept beside the save, and with the Ghost
// option on a see-through copy of the car drives the best run kept, step for step, touching
// nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/input_frame.h"
#include "engine/input/keys.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/ui_module.h"
#include "engine/ui/widgets.h"
#include "game/game_state/main_utility.h"
#include "game/game_state/player_options.h"
#include "game/game_state/run_recorder.h"
#include "game/game_state/run_store.h"
#include "game/progression/run_viewer.h"
#include "game/vehicle/parking_guide.h"
#include "tests/e2e/game_run.h"

namespace {

namespace fs = std::filesystem;
using e2e::GameRun;

// A folder of its own for one test, holding the store and the kept runs side by side. The process
// id keeps test processes running at once apart, and anything left under the same name is cleared
// first. The destructor deletes the folder, so declare it before the GameRun that uses it: locals
// are destroyed in reverse order, and the game is then gone before its files are.
struct SaveFolder {
    explicit SaveFolder(const std::string& name)
        : dir(fs::path(::testing::TempDir()) / (name + "_" + std::to_string(::getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~SaveFolder() { fs::remove_all(dir); }
    std::string store() const { return (dir / "prefs.sqlite").string(); }
    // Makes a new RunStore on the same folder at each call, separate from the one the running game
    // uses, so the tests look at what was really kept on disk.
    game::RunStore runs() const { return game::RunStore((dir / "runs").string()); }
    fs::path dir;
};

// A run that weaves across the car park: every step somewhere else, turning as it goes.
game::Run weaving_run(const std::string& version) {
    // 400 poses 0.02 s apart make up the 8 s given in `seconds`. z moves 0.04 m per step, from -10
    // to 5.96, so a ghost one step early or late is far outside the 1e-4 m that the test below
    // allows.
    game::Run r;
    r.level = "Baslangic/0";
    r.content = version;
    r.seconds = 8.0f;
    for (int i = 0; i < 400; ++i) {
        const float t = static_cast<float>(i) * 0.02f;
        r.poses.push_back(
            {{3.0f * std::sin(t), 0.6f, -10.0f + 2.0f * t}, glm::angleAxis(0.3f * t, glm::vec3(0, 1, 0))});
    }
    return r;
}

TEST(GhostEndToEnd, TheGhostDrivesTheBestRunStepForStepAndTouchesNothing) {
    SaveFolder folder("ghost_steps");
    // A run is matched to the level by this version as well as by name, so the made-up run has to
    // carry the current one to be driven as a ghost.
    const std::string version = game::level_version(e2e::content_dir(), "Baslangic/0");
    ASSERT_FALSE(version.empty());
    std::string error;
    bool best = false;
    ASSERT_TRUE(folder.runs().keep(weaving_run(version), best, error)) << error;
    game::Run stored;  // as the file holds it (rounded to millimetres)
    ASSERT_TRUE(folder.runs().best("Baslangic/0", version, stored, error)) << error;

    GameRun run(folder.store());
    run.input.quit_at_end = false;
    game::seed_first_run(run.prefs, 10000, 0);
    // Set before the level starts, so that the option is already on when the recorder looks for a
    // ghost.
    run.prefs.set_int(game::options::kGhost, 1);
    ASSERT_TRUE(run.start("Baslangic"));
    run.run(2);
    auto* recorder = run.engine->find_first<game::RunRecorder>();
    ASSERT_NE(recorder, nullptr);
    engine::SceneObject* ghost = recorder->ghost();
    ASSERT_NE(ghost, nullptr) << recorder->ghost_problem();

    int meshes = 0;
    // Visits the ghost and everything below it. It is a std::function because the lambda has to
    // call itself by name for the children.
    const std::function<void(engine::SceneObject&)> walk = [&](engine::SceneObject& o) {
        EXPECT_EQ(o.get_component<engine::Collider>(), nullptr) << o.path() << " could be hit";
        EXPECT_EQ(o.get_component<engine::Rigidbody>(), nullptr) << o.path();
        if (auto* m = o.get_component<engine::MeshRenderer>()) {
            ++meshes;
            EXPECT_LT(m->material().color.a, 0.5f) << o.path() << " is not see-through";
        }
        for (const auto& c : o.children()) walk(*c);
    };
    walk(*ghost);
    EXPECT_GT(meshes, 3) << "the ghost looks like the car";

    // 450 frames against 400 poses: the last ones check that the ghost stays at its final pose
    // once its run is over.
    for (int frame = 0; frame < 450; ++frame) {
        run.run(1);
        // The ghost stands at the pose of the step just recorded: after 1 step at pose 0, after
        // 400 at pose 399, and from then on the index stays at 399.
        const std::size_t step = std::min(recorder->steps() - 1, stored.poses.size() - 1);
        const game::RunPose& want = stored.poses[step];
        ASSERT_LT(glm::distance(ghost->transform().position(), want.position), 1e-4f) << "frame " << frame;
        // A quaternion and its negative are the same rotation, hence the absolute value. 0.99999
        // allows about half a degree.
        ASSERT_GT(std::abs(glm::dot(ghost->transform().rotation(), want.rotation)), 0.99999f) << "frame " << frame;
    }
    EXPECT_EQ(recorder->run().poses.size(), recorder->steps()) << "the player's own run is recorded alongside";
}

TEST(GhostEndToEnd, AFinishedRunIsKeptAndARunOfAnotherVersionDrivesNoGhost) {
    SaveFolder folder("ghost_keep");
    {
        // Kept under the right level but with a version that no longer matches. It has to be
        // passed over as a ghost, yet it still counts among the recent runs at the end.
        game::Run old = weaving_run("a version of the level that is gone");
        std::string error;
        bool best = false;
        ASSERT_TRUE(folder.runs().keep(old, best, error));
    }
    GameRun run(folder.store());
    run.input.quit_at_end = false;
    game::seed_first_run(run.prefs, 10000, 0);
    run.prefs.set_int(game::options::kGhost, 1);
    ASSERT_TRUE(run.load_replay("replays/Baslangic-0.replay"));
    engine::log::Capture quiet;
    quiet.silence(true);
    ASSERT_TRUE(run.start("Baslangic"));
    run.run(3);
    auto* recorder = run.engine->find_first<game::RunRecorder>();
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->ghost(), nullptr);
    EXPECT_NE(recorder->ghost_problem().find("another version"), std::string::npos) << recorder->ghost_problem();

    run.run(3000);  // the recorded drive parks the car
    ASSERT_TRUE(run.engine->find("HUD/FinishMenu")->active_self()) << "the replay did not finish the level";
    game::Run kept;
    std::string error;
    const std::string version = game::level_version(e2e::content_dir(), "Baslangic/0");
    // Asking for the current version leaves the old run out, so what comes back is the drive just
    // finished.
    ASSERT_TRUE(folder.runs().best("Baslangic/0", version, kept, error)) << error;
    EXPECT_GT(kept.poses.size(), 100u);
    // The old run and the new one: keeping a run does not push out one of another version.
    EXPECT_EQ(folder.runs().recent().size(), 2u);
}

// The parking guide in a level: marks on the ground along the wheels' paths, ahead of the car
// while it drives forwards; none under the garage's showroom car, and no run recorded there.
TEST(ParkingGuideEndToEnd, ALevelShowsTheWheelPathsAndTheGarageNone) {
    SaveFolder folder("parking_guide");
    GameRun run(folder.store());
    run.input.quit_at_end = false;
    game::seed_first_run(run.prefs, 10000, 0);
    run.prefs.set_int(game::options::kParkingGuide, 1);
    ASSERT_TRUE(run.start("Baslangic"));
    run.run(3);
    auto* guide = run.engine->find_first<game::ParkingGuide>();
    ASSERT_NE(guide, nullptr);
    ASSERT_TRUE(guide->shown());
    EXPECT_EQ(guide->mark_objects().size(), 4u * static_cast<std::size_t>(guide->marks));
    const engine::SceneObject& car = guide->object();
    for (const engine::ObjectRef& m : guide->mark_objects()) {
        ASSERT_TRUE(m.get());
        EXPECT_EQ(m.get()->get_component<engine::Collider>(), nullptr);
        // Taken into the car's own frame, so the limits below hold whichever way the car faces: z
        // is ahead and y is up.
        const glm::vec3 local = car.transform().inverse_transform_point(m.get()->transform().position());
        EXPECT_GT(local.z, -2.0f) << "a mark behind the car while it drives forwards";
        EXPECT_LT(local.y, 0.2f) << "a mark off the ground";
    }

    ASSERT_TRUE(run.start("Garage"));
    run.run(3);
    // The garage may have no guide at all or one that is not shown; both are accepted, and the
    // same goes for the recorder below.
    for (auto* g : {run.engine->find_first<game::ParkingGuide>()}) {
        if (g) {
            EXPECT_FALSE(g->shown());
        }
    }
    if (auto* r = run.engine->find_first<game::RunRecorder>()) {
        EXPECT_TRUE(r->run().poses.empty());
    }
}

// Clicks a button by its path and plays one frame, so that the next press finds the screen as this
// one left it. The click goes straight to the component and not through the pointer, which is why
// the button is first checked to be on screen. A failed ASSERT returns from this helper only.
void press(GameRun& run, const std::string& path) {
    engine::SceneObject* o = run.engine->find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->active_in_hierarchy()) << path << " is not on screen";
    auto* b = o->get_component<engine::Button>();
    ASSERT_NE(b, nullptr) << path;
    b->click();
    run.run(1);
}

// "Best run" on the level select: offered only for a level with a kept best run; the level then
// starts with that run driving the car, pose for pose, and ends parked with nothing saved,
// while the viewer's cameras (the free one among them) look on.
TEST(GhostEndToEnd, ABestRunIsWatchedStepForStepWithFreeCamerasAndKeepsNothing) {
    SaveFolder folder("watch_best");
    {
        // A first game plays the recorded drive to its end to get a best run kept. The scope ends
        // it before the second game opens the same store, and that one needs no seeding because
        // the store is already filled.
        GameRun run(folder.store());
        run.input.quit_at_end = false;
        game::seed_first_run(run.prefs, 10000, 0);
        ASSERT_TRUE(run.load_replay("replays/Baslangic-0.replay"));
        engine::log::Capture quiet;
        quiet.silence(true);
        ASSERT_TRUE(run.start("Baslangic"));
        run.run(3000);
        ASSERT_TRUE(run.engine->find("HUD/FinishMenu")->active_self()) << "the replay did not finish the level";
    }
    const std::string version = game::level_version(e2e::content_dir(), "Baslangic/0");
    game::Run stored;
    std::string error;
    ASSERT_TRUE(folder.runs().best("Baslangic/0", version, stored, error)) << error;
    ASSERT_GT(stored.poses.size(), 100u);

    GameRun run(folder.store());
    run.input.quit_at_end = false;
    ASSERT_TRUE(run.start("Garage"));
    run.run(3);
    press(run, "UI/Controls/MainMenu/Levels");
    press(run, "UI/Packs/Choose/PackBaslangic");
    press(run, "UI/Packs/LSBaslangic/Levels/Level1");
    // Level 1 is tried first, so the same dialog has to bring the button back when it is opened
    // again for level 0.
    EXPECT_FALSE(run.engine->find("UI/Packs/LSBaslangic/Confirm/BestRun")->active_self())
        << "offered for a level without a kept run";
    press(run, "UI/Packs/LSBaslangic/Confirm/No");
    press(run, "UI/Packs/LSBaslangic/Levels/Level0");
    press(run, "UI/Packs/LSBaslangic/Confirm/BestRun");
    // The scene does not have to change in the frame of the click; up to 50 frames are allowed,
    // and the loop stops as soon as it has.
    for (int i = 0; i < 50 && run.engine->active_scene_name() != "Baslangic"; ++i) run.run(1);
    ASSERT_EQ(run.engine->active_scene_name(), "Baslangic");
    run.run(2);  // the level spawns the car
    // Noted before the run is watched, to be compared once it has ended.
    const int32_t coins = run.prefs.get_int("Coins");
    const int32_t passed = run.prefs.get_int("TotalPassed");
    const std::size_t kept = folder.runs().recent().size();

    auto* recorder = run.engine->find_first<game::RunRecorder>();
    ASSERT_NE(recorder, nullptr);
    ASSERT_TRUE(recorder->watching());
    engine::SceneObject* car = run.engine->find_with_tag("Player");
    ASSERT_NE(car, nullptr);
    const std::size_t frames = stored.poses.size() + 300;  // the run, then its end held
    for (std::size_t frame = 0; frame < frames; ++frame) {
        run.run(1);
        // Here the index is steps() itself, not one less as for the ghost: after a frame the car
        // already stands at the pose that follows the steps counted. With 1 step that is pose 1,
        // and past the end it stays at the last pose.
        const std::size_t step = std::min(recorder->steps(), stored.poses.size() - 1);
        const game::RunPose& want = stored.poses[step];
        ASSERT_LT(glm::distance(car->transform().position(), want.position), 1e-3f) << "frame " << frame;
        ASSERT_GT(std::abs(glm::dot(car->transform().rotation(), want.rotation)), 0.9999f) << "frame " << frame;
    }
    EXPECT_FALSE(run.engine->find("HUD/FinishMenu")->active_self()) << "a watched run is not scored";
    EXPECT_EQ(run.prefs.get_int("Coins"), coins);
    EXPECT_EQ(run.prefs.get_int("TotalPassed"), passed);
    EXPECT_EQ(folder.runs().recent().size(), kept) << "a watched run is kept as the player's";

    // The cameras: C steps through the level's cameras to the free one, which flies on W.
    auto* viewer = run.engine->find_first<game::RunViewer>();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->free_camera_added());
    engine::SceneObject* free = viewer->freeCamera.get();
    ASSERT_NE(free, nullptr);
    // Each round is one press of C: a frame with the key down, then an empty one, so that the next
    // round is a new press and not the same key held. Eight rounds are the limit if the free
    // camera is never reached.
    for (int i = 0; i < 8 && !free->active_self(); ++i) {
        engine::InputFrame c;
        c.dt = 0.02f;
        c.keys_down.set(static_cast<size_t>(engine::Key::C));
        c.keys.set(static_cast<size_t>(engine::Key::C));
        run.input.set_frames({c, engine::InputFrame{}});
        run.run(2);
    }
    ASSERT_TRUE(free->active_self()) << "C never reaches the free camera";
    const glm::vec3 before = free->transform().position();
    engine::InputFrame w;
    w.dt = 0.02f;
    w.keys.set(static_cast<size_t>(engine::Key::W));
    // 25 frames of 0.02 s are half a second of W, in which the camera must cover more than a metre
    // while the car stays at its last pose.
    run.input.set_frames(std::vector<engine::InputFrame>(25, w));
    run.run(25);
    EXPECT_GT(glm::distance(free->transform().position(), before), 1.0f) << "the free camera does not fly";
    EXPECT_LT(glm::distance(car->transform().position(), stored.poses.back().position), 1e-3f)
        << "W drove the watched car";

    // The viewer's buttons by keys alone: Tab to GARAGE, Return.
    const auto key = [&](engine::Key k) {
        engine::InputFrame down;
        down.dt = 0.02f;
        down.keys_down.set(static_cast<size_t>(k));
        down.keys.set(static_cast<size_t>(k));
        engine::InputFrame up;
        up.dt = 0.02f;
        up.keys_up.set(static_cast<size_t>(k));
        run.input.set_frames({down, up});
        run.run(2);
    };
    // Gives an empty path when nothing has the focus, as may be the case before the first Tab.
    const auto focused = [&] {
        engine::Component* c = run.engine->ui()->focused();
        return c ? c->object().path() : std::string();
    };
    // Tabs until the button has the focus, ten times at most, so the test does not depend on how
    // many controls come before it.
    for (int i = 0; i < 10 && focused() != "RunViewer/Overlay/Garage"; ++i) key(engine::Key::Tab);
    ASSERT_EQ(focused(), "RunViewer/Overlay/Garage");
    key(engine::Key::Return);
    for (int i = 0; i < 50 && run.engine->active_scene_name() != "Garage"; ++i) run.run(1);
    EXPECT_EQ(run.engine->active_scene_name(), "Garage");
}

TEST(GhostEndToEnd, RunsCarriedByTheCommandLineSayWhyABadFileIsRefused) {
    SaveFolder folder("ghost_cli");
    const std::string store = "--prefs " + folder.store() + " ";
    std::string error;
    bool best = false;
    const std::string version = game::level_version(e2e::content_dir(), "Baslangic/0");
    // This kept run serves twice: it is exported here, and it is what the last import below is
    // measured against.
    ASSERT_TRUE(folder.runs().keep(weaving_run(version), best, error));
    const std::string shared = (folder.dir / "shared.run").string();
    const e2e::Result out = e2e::run_binary("runs " + store + "export Baslangic/0 " + shared);
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_TRUE(fs::exists(shared));

    // Valid JSON but no run. The temporary stream closes at the end of the statement, so the file
    // is complete before the program reads it.
    std::ofstream(folder.dir / "bad.run") << "[]";
    struct Case {
        std::string args;
        const char* says;
    };
    // In turn: a file that is no run, a file that does not exist, a level without a kept run, and
    // the very run already held as best. The last case needs the shared file intact, so the
    // refused export before it must not have overwritten it.
    const Case cases[] = {
        {"import " + (folder.dir / "bad.run").string(), "bad.run: not a run file of this game"},
        {"import " + (folder.dir / "none.run").string(), "none.run"},
        {"export Baslangic/5 " + shared, "no best run of Baslangic/5"},
        {"import " + shared, "as good or better"},
    };
    for (const Case& c : cases) {
        const e2e::Result r = e2e::run_binary("runs " + store + c.args + " --content " + e2e::content_dir());
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        // Counts line ends, so the message must finish with a newline and have no other output
        // around it.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << "one line: " << r.output;
    }
}

}  // namespace
