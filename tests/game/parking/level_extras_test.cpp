/*
 * Tests the pieces around a parking level: stopwatch, statistics screen, result panel, checkpoint
 * chain, turn indicators and hint volume. Objects are built in code and their handles wired by
 * hand, and only then is a frame run or the object switched on, since that is when the components
 * find their partners and fill their labels. Trigger handlers are called directly with a collider,
 * so no body has to move. Outcomes are read from labels, active flags and the preference store,
 * and from the log where a scene request leaves no other trace.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/light.h"
#include "engine/scene/scene_manager.h"
#include "game/game_state/time_text.h"
#include "game/parking/checkpoint.h"
#include "game/parking/statistics.h"
#include "game/parking/success.h"
#include "game/parking/timer.h"
#include "game/parking/volume_cues.h"
#include "game/progression/level_loader.h"
#include "game/vehicle/flash_light.h"
#include "parking_fixture.h"

namespace {

using engine::SceneObject;
using parking_test::LevelFixture;

class LevelExtrasTest : public LevelFixture {};

TEST_F(LevelExtrasTest, StopwatchSplitsMinutesSecondsAndHundredths) {
    struct Case {
        float seconds;
        const char* text;
    };
    // The split is done here and stopwatch_text only formats it. 75.25 s gives 1 minute, 15
    // seconds and 25 hundredths; 59.999 s shows why each part is cut down and not rounded, as
    // rounding would produce 60 seconds or 100 hundredths.
    for (const Case& c : {Case{75.25f, "01 : 15 : 25"}, Case{59.999f, "00 : 59 : 99"}, Case{60.0f, "01 : 00 : 00"}}) {
        const int minutes = static_cast<int>(std::floor(c.seconds / 60.0f));
        const int secs = static_cast<int>(std::floor(std::fmod(c.seconds, 60.0f)));
        const int hundredths = static_cast<int>(std::floor(std::fmod(c.seconds * 100.0f, 100.0f)));
        EXPECT_EQ(game::stopwatch_text(minutes, secs, hundredths), c.text);
    }
    auto* timer = make("Stopwatch")->add_component<game::Timer>();
    timer->timerLabel = engine::Handle<engine::Text>(make_label("Label"));
    // Half a second past the minute keeps small errors in the summed frame times from deciding
    // whether the minute has turned.
    run_seconds(60.5f);
    EXPECT_EQ(timer->minutes, 1);
    EXPECT_EQ(timer->seconds, 0);
    // Seven characters cover the minutes and seconds; the hundredths depend on the exact frame
    // times and are left out.
    EXPECT_EQ(timer->timerLabel->text.substr(0, 7), "01 : 00");
}

TEST_F(LevelExtrasTest, StatisticsShowCountersCoinsAndACappedExperienceBar) {
    prefs.set_int("TotalPassed", 12);
    prefs.set_int("Coins", 250);
    prefs.set_int("LevelXP", 5000);
    SceneObject* screen = make("Stats");
    // The screen stays inactive until its handles are set, because switching it on is what fills
    // the labels. No frame runs between that and the checks.
    screen->set_active(false);
    auto* stats = screen->add_component<game::Statistics>();
    stats->TotalPassed = engine::Handle<engine::Text>(make_label("Passed"));
    stats->TotalScores = engine::Handle<engine::Text>(make_label("Scores"));
    stats->levelXpTXT = engine::Handle<engine::Text>(make_label("Xp"));
    auto* bar = make("Bar")->add_component<engine::Slider>();
    bar->maxValue = 1000.0f;
    stats->levelXP = engine::Handle<engine::Slider>(bar);
    screen->set_active(true);
    EXPECT_EQ(stats->TotalPassed->text, "12");
    // TotalScores shows the coin balance, not a score.
    EXPECT_EQ(stats->TotalScores->text, "250 $");
    // The stored 5000 is above the bar's maximum of 1000, and the label shows the capped number
    // just as the bar does.
    EXPECT_EQ(stats->levelXpTXT->text, "1000");
    EXPECT_FLOAT_EQ(bar->value, 1000.0f);
}

TEST_F(LevelExtrasTest, ResultPanelContinuesRetriesAndExitsToItsPacksScene) {
    eng.scenes().set_build_list({"Level", "Garage", "anamenu"});
    auto* m = make_level<game::ParkingManager2>();
    SceneObject* guide = make("Guide");
    m->Helper = engine::ObjectRef(guide);
    auto* panel = make("Panel")->add_component<game::Success2>();
    panel->LoadingTXT = engine::Handle<engine::Text>(make_label("Loading"));
    // The panel finds the level's manager by itself during this frame; nothing in the test assigns
    // it.
    eng.run_frame();
    ASSERT_EQ(panel->manager.get(), m);
    // ActiveHelper flips the manager's Helper object, so the first call hides the guide and the
    // second brings it back.
    panel->ActiveHelper();
    EXPECT_FALSE(guide->active_self());
    panel->ActiveHelper();
    EXPECT_TRUE(guide->active_self());

    // The panel leaves on the frame after a press; the code-built scene has no file to load,
    // so the log names the scene it asked for.
    engine::log::Capture log;
    log.silence(true);
    // `before` and `after` are the level selection stored under "tepu2". Continue moves it on by
    // one, while Retry and Exit leave it as it was.
    struct Case {
        const char* op;
        int32_t before, after;
        const char* label;
        const char* scene;  // nullptr: the active scene again
    };
    // Past the last level (4) the selection still moves on: the loader plays the last again.
    for (const Case& c : {Case{"Retry", 3, 3, "Loading...", nullptr}, Case{"Continue", 3, 4, "Loading", nullptr},
                          Case{"Continue", 4, 5, "Loading", nullptr}, Case{"Exit", 2, 2, "Loading...", "Garage"}}) {
        SCOPED_TRACE(testing::Message() << c.op << " from level " << c.before);
        prefs.set_int("tepu2", c.before);
        make("Loader")->add_component<game::LevelLoader2>()->Levels.resize(5);  // levels 0..4
        // Each case needs a fresh panel, since one that has been pressed ignores further presses.
        auto* p = make("Panel")->add_component<game::Success2>();
        p->LoadingTXT = engine::Handle<engine::Text>(make_label("Loading"));
        eng.run_frame();
        // Dropped here so that anything logged while the loader and panel start is not counted as
        // a scene request.
        log.clear();
        const std::string op = c.op;
        for (int press = 0; press < 2; ++press) {  // a second press before leaving does nothing
            if (op == "Retry") p->Retry();
            if (op == "Continue") p->Continue();
            if (op == "Exit") p->Exit();
        }
        // Continue was pressed twice from level 3 and must store 4; counting both presses would
        // store 5.
        EXPECT_EQ(prefs.get_int("tepu2"), c.after);
        EXPECT_EQ(p->LoadingTXT->text, c.label);
        EXPECT_TRUE(log.lines().empty()) << "nothing is loaded in the frame of the press";
        // Two frames are run, not one, so that a request repeated on the second would break the
        // count of one line.
        eng.run_frame();
        eng.run_frame();
        ASSERT_EQ(log.lines().size(), 1u) << "one load, on the frame after the press";
        EXPECT_EQ(log.contains("Garage"), c.scene != nullptr) << log.lines()[0];
    }

    // The scene Exit goes to is a default of the panel type: Success5 returns to "anamenu", the
    // other two checked here to "Garage".
    EXPECT_EQ(game::Success5().garageName, "anamenu");
    EXPECT_EQ(game::Successz().garageName, "Garage");
    EXPECT_EQ(game::Success().garageName, "Garage");
}

TEST_F(LevelExtrasTest, CheckpointChainGuidesToTheNextAndEndsAfterTheLast) {
    SceneObject* car = make_player();
    auto* indicators = car->add_component<game::FlashLight>();
    SceneObject* chain = make("Chain");
    // Kept inactive while the lists are filled, because switching the chain on is what hides CP1
    // and the sensor and leaves CP0 as the only checkpoint showing.
    chain->set_active(false);
    auto* manager = chain->add_component<game::CheckpointManager>();
    SceneObject* points[2] = {make("CP0", chain), make("CP1", chain)};
    for (SceneObject* p : points) {
        p->add_component<game::Checkpoint>();
        manager->checkpoints.push_back(engine::ObjectRef(p));
    }
    // The bay's sensors wait for the whole chain.
    SceneObject* sensor = make("BaySensor");
    manager->openAtEnd.push_back(engine::ObjectRef(sensor));
    chain->set_active(true);
    EXPECT_TRUE(points[0]->active_self());
    EXPECT_FALSE(points[1]->active_self());
    EXPECT_FALSE(sensor->active_self());
    // The objects were already set on activation; this frame is for the manager to find the
    // FlashLight on the player's car and aim it at CP0.
    eng.run_frame();
    ASSERT_EQ(manager->fLight.get(), indicators);
    EXPECT_EQ(indicators->tTarget.get(), points[0]);
    EXPECT_TRUE(indicators->isActive);

    auto* car_collider = car->add_component<engine::BoxCollider>();
    points[0]->get_component<game::Checkpoint>()->on_trigger_enter(*car_collider);
    EXPECT_TRUE(points[1]->active_self());
    EXPECT_EQ(indicators->tTarget.get(), points[1]);
    EXPECT_FALSE(sensor->active_self()) << "one checkpoint is still ahead";
    // Entering the last checkpoint finishes the chain: both points are hidden and the bay's sensor
    // opens. There is no next point to aim at, so the indicator is left on CP1.
    points[1]->get_component<game::Checkpoint>()->on_trigger_enter(*car_collider);
    EXPECT_TRUE(sensor->active_self());
    EXPECT_FALSE(points[0]->active_self());
    EXPECT_FALSE(points[1]->active_self());
    EXPECT_EQ(indicators->tTarget.get(), points[1]) << "the indicator keeps its last target";
    // The index rests at 2, the number of checkpoints and one past the last valid entry, which
    // marks the chain as finished. It must not grow with further calls.
    manager->NextCheckpoint();  // more calls past the end change nothing
    EXPECT_EQ(manager->currentCheckpoint, 2);
}

// The player's car with a left and a right indicator lamp, aimed at a target ahead on the left.
class IndicatorTest : public LevelExtrasTest {
protected:
    // The lamps sit 1 to either side of the car and the target is at x -10, so sideways it is 9
    // from the left lamp and 11 from the right. The tests move only the target to change sides.
    void SetUp() override {
        LevelExtrasTest::SetUp();
        SceneObject* car = make_player();
        left = make("LeftLamp", car)->add_component<engine::Light>();
        left->transform().set_local_position({-1.0f, 0.0f, 0.0f});
        right = make("RightLamp", car)->add_component<engine::Light>();
        right->transform().set_local_position({1.0f, 0.0f, 0.0f});
        indicators = car->add_component<game::FlashLight>();
        indicators->flashLights = {engine::Handle<engine::Light>(left), engine::Handle<engine::Light>(right)};
        target = make("Target");
        target->transform().set_position({-10.0f, 0.0f, 5.0f});
        // The first frame lets the component start before it is given a target. The one after
        // isActive is set makes it choose a side, so a test begins with the left already chosen.
        eng.run_frame();
        indicators->SetTarget(target);
        indicators->isActive = true;
        eng.run_frame();
    }

    engine::Light* left = nullptr;
    engine::Light* right = nullptr;
    game::FlashLight* indicators = nullptr;
    SceneObject* target = nullptr;
};

TEST_F(IndicatorTest, BlinksOnTheSideNearerTheTarget) {
    EXPECT_TRUE(indicators->fLeft);
    EXPECT_FALSE(indicators->fRight);
    EXPECT_FLOAT_EQ(right->intensity, 0.0f);
    // Choosing a side does not light it at once: the chosen lamp is still dark here and reaches
    // full intensity within the next half second.
    EXPECT_FLOAT_EQ(left->intensity, 0.0f);
    run_seconds(0.5f);
    EXPECT_FLOAT_EQ(left->intensity, 1.0f);
}

TEST_F(IndicatorTest, StopsBothSidesWhileTheTargetIsInTheMiddleAndSaysSoOnce) {
    ASSERT_TRUE(indicators->fLeft);
    engine::log::Capture cap;
    // Matches whole log lines, so only a line that is exactly "Cancel" is counted.
    const auto cancels = [&] { return std::count(cap.lines().begin(), cap.lines().end(), "Cancel"); };
    // At x 0 the target is equally far from both lamps, so neither side is nearer and both flags
    // must drop. Ten frames follow because a message sent on every one would count 10.
    target->transform().set_position({0.0f, 0.0f, 5.0f});
    for (int i = 0; i < 10; ++i) eng.run_frame();
    EXPECT_FALSE(indicators->fLeft);
    EXPECT_FALSE(indicators->fRight);
    EXPECT_EQ(cancels(), 1) << "once, not every frame in the middle";
    // Leaving the middle is what allows the message again: the right side comes on, and the return
    // to x 0 then cancels it and logs a second line.
    target->transform().set_position({10.0f, 0.0f, 5.0f});
    eng.run_frame();
    EXPECT_TRUE(indicators->fRight);
    target->transform().set_position({0.0f, 0.0f, 5.0f});
    eng.run_frame();
    EXPECT_FALSE(indicators->fRight);
    EXPECT_EQ(cancels(), 2) << "again after the target left the middle";
}

TEST_F(LevelExtrasTest, HintVolumeHidesItsTargetWhenAnythingLeaves) {
    SceneObject* hint = make("Hint");
    hint->set_active(false);
    auto* volume = make("Volume")->add_component<game::qwe>();
    volume->target = engine::ObjectRef(hint);
    SceneObject* car = make_player();
    auto* car_collider = car->add_component<engine::BoxCollider>();
    SceneObject* traffic = make("Traffic");
    traffic->set_tag("Vehicle");
    auto* traffic_collider = traffic->add_component<engine::BoxCollider>();
    // Entering is filtered: traffic tagged "Vehicle" does not bring up the hint, the player's car
    // does.
    volume->on_trigger_enter(*traffic_collider);
    EXPECT_FALSE(hint->active_self());
    volume->on_trigger_enter(*car_collider);
    EXPECT_TRUE(hint->active_self());
    // Leaving is not filtered. The car is still inside, yet the traffic's exit hides the hint,
    // because the volume keeps no count of who remains.
    volume->on_trigger_exit(*traffic_collider);
    EXPECT_FALSE(hint->active_self());
}

}  // namespace
