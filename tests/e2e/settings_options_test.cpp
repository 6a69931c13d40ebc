// The settings screen's accessibility and assist options: each shows the saved choice (or its
// default), a change is saved at once and acts, and a change the store cannot keep is not shown
// as made.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/ui_module.h"
#include "engine/ui/widgets.h"
#include "game/game_state/player_options.h"
#include "tests/e2e/game_run.h"
#include "tests/engine/prefs/prefs_test_support.h"

namespace {

using e2e::GameRun;
namespace options = game::options;

// The panel opens through the settings screen's button, as the player opens it.
void open_panel(GameRun& run) {
    run.engine->find("UI/OptionsButton")->get_component<engine::Button>()->click();
    run.run(2);
    // A failed assertion here returns only from this helper; the calling test carries on with its
    // next line.
    ASSERT_TRUE(run.engine->find("UI/OptionsPanel")->active_in_hierarchy());
}

// Looks up a component by its object's name inside the panel's card. A missing object is recorded
// as a failure and gives null without ending the test, so a caller that uses the result unchecked
// counts on the object being there.
template <class T>
T* widget(GameRun& run, const std::string& name) {
    engine::SceneObject* o = run.engine->find("UI/OptionsPanel/Card/" + name);
    EXPECT_NE(o, nullptr) << name;
    return o ? o->get_component<T>() : nullptr;
}

TEST(SettingsOptionsEndToEnd, EachOptionShowsItsDefaultSavesAtOnceAndActs) {
    const auto path = e2e::temp_prefs("settings_options");
    GameRun run(path);
    run.input.quit_at_end = false;
    ASSERT_TRUE(run.start("Settings"));
    run.run(3);
    open_panel(run);

    struct Case {
        const char* toggle;
        const char* key;
        bool shown_first;  // the default a new player sees
    };
    const Case toggles[] = {
        {"ColourBlind", options::kColourBlind, false},    {"CameraMotion", options::kCameraMotion, true},
        {"SpeedSteering", options::kSpeedSteering, true}, {"TrailerAssist", options::kTrailerAssist, false},
        {"ParkingGuide", options::kParkingGuide, false},
    };
    for (const Case& c : toggles) {
        SCOPED_TRACE(c.toggle);
        auto* t = widget<engine::Toggle>(run, c.toggle);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->isOn, c.shown_first);
        // This has to be asked before the change below, which writes the key.
        EXPECT_FALSE(run.prefs.has_key(c.key)) << "showing a default writes nothing";
        // Each toggle moves to the opposite of its default: CameraMotion starts true, is set to
        // false and must read 0, while ColourBlind goes from false to 1. No frame runs before the
        // check, so the save has to happen inside this call.
        t->set_is_on(!c.shown_first);
        EXPECT_EQ(run.prefs.get_int(c.key), c.shown_first ? 0 : 1);
    }
    auto* size = widget<engine::Dropdown>(run, "TextSize");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->value, 0);
    size->set_value(2);
    EXPECT_EQ(run.prefs.get_int(options::kTextSize), 2);
    EXPECT_FLOAT_EQ(run.engine->ui()->text_scale(), options::text_scale(2)) << "the letters grow at once";

    // The next scene (and the next start) reads them back.
    GameRun again(path);
    again.input.quit_at_end = false;
    // The first run is still open on the same path, so nothing read here can depend on a save made
    // as that run closes.
    ASSERT_TRUE(again.start("Settings"));
    again.run(3);
    open_panel(again);
    EXPECT_TRUE(widget<engine::Toggle>(again, "ColourBlind")->isOn);
    EXPECT_FALSE(widget<engine::Toggle>(again, "CameraMotion")->isOn);
    EXPECT_EQ(widget<engine::Dropdown>(again, "TextSize")->value, 2);
    EXPECT_FLOAT_EQ(again.engine->ui()->text_scale(), options::text_scale(2));
}

TEST(SettingsOptionsEndToEnd, AChoiceTheStoreCannotKeepSnapsBack) {
    engine::prefs_test::TempDir dir;
    engine::prefs_test::FaultyDisk disk;
    GameRun run(dir.file("prefs.sqlite"));
    run.input.quit_at_end = false;
    ASSERT_TRUE(run.start("Settings"));
    run.run(3);
    open_panel(run);
    engine::log::Capture quiet;
    quiet.silence(true);
    // The fault begins only once the scene is up and the panel open, so starting the game still
    // has a working disk.
    disk.set(engine::prefs_test::FaultyDisk::Fault::DiskFull);
    auto* colour = widget<engine::Toggle>(run, "ColourBlind");
    colour->set_is_on(true);
    EXPECT_FALSE(colour->isOn) << "a choice that was not saved is not shown";
    auto* size = widget<engine::Dropdown>(run, "TextSize");
    size->set_value(1);
    // The refused entry 1 falls back to entry 0, and the text keeps its scale of 1.
    EXPECT_EQ(size->value, 0);
    EXPECT_FLOAT_EQ(run.engine->ui()->text_scale(), 1.0f);
    // The disk works again before the store is asked, so a missing key means the failed save left
    // nothing behind.
    disk.set(engine::prefs_test::FaultyDisk::Fault::None);
    EXPECT_FALSE(run.prefs.has_key(options::kColourBlind));
}

}  // namespace
