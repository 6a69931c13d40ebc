/*
 * Tests the small menu components by loading a scene file that holds them, running a frame so they
 * start, and pressing their operations through the type registry or calling them directly. What
 * follows is read from the engine: the active scene, the time scale, the audio pause flag, the
 * quit request, the log or the preference store. Scene loads asked for by a button are checked
 * after one more frame, while covers and flags are checked at once.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/kit/localization.h"
#include "engine/platform/platform.h"
#include "engine/ui/widgets.h"
#include "game/progression/links.h"
#include "game/progression/main_menu.h"
#include "game/progression/mute_manager.h"
#include "game/progression/pause_panel.h"
#include "game/progression/scene_buttons.h"
#include "progression_fixture.h"

namespace game::test {
namespace {

using MenusTest = ProgressionTest;

// Calls a registered operation the way a button binding does.
void press(engine::Component& c, const std::string& op, engine::ArgKind kind = engine::ArgKind::None,
           const engine::OpArg& arg = {}) {
    // The lookup takes both name and argument kind, because one name can be registered for several
    // kinds, as NextLevelButton is for Int and String. A failed ASSERT here leaves only this
    // helper, so the calling test goes on after the failure is recorded.
    const engine::OpInfo* info = c.type()->find_op(op, kind);
    ASSERT_NE(info, nullptr) << op;
    // For None the declared kind is not compared; for the others it must match, since it decides
    // which field of the argument the operation reads.
    if (kind != engine::ArgKind::None) {
        ASSERT_EQ(info->arg, kind) << op;
    }
    info->call(c, arg);
}
engine::OpArg int_arg(int i) {
    engine::OpArg a;
    a.i = i;
    return a;
}
engine::OpArg string_arg(std::string s) {
    engine::OpArg a;
    a.s = std::move(s);
    return a;
}

// The shipped Turkish table in the engine's lookup for one test, the previous state after.
class TurkishTexts {
public:
    // saved_ is a copy by value, taken in the initialiser list before the body loads the table, so
    // it holds the state without the Turkish texts.
    explicit TurkishTexts(engine::Engine& eng) : eng_(eng), saved_(eng.localization()) {
        std::string error;
        EXPECT_TRUE(
            eng_.localization().load_table(std::string(PARKADE_SOURCE_DIR) + "/content/localization/tr.json", error))
            << error;
    }
    ~TurkishTexts() { eng_.localization() = saved_; }
    // Not copyable: a second object would write the saved state back when it ended, while the
    // first was still in use.
    TurkishTexts(const TurkishTexts&) = delete;
    TurkishTexts& operator=(const TurkishTexts&) = delete;

private:
    engine::Engine& eng_;
    engine::Localization saved_;
};

// --- mute ------------------------------------------------------------------------------------------

class MuteTest : public ProgressionTest {
protected:
    void SetUp() override { eng->audio().set_paused(false); }
    void TearDown() override { eng->audio().set_paused(false); }
    // The frame after entering lets the component start, which is when it reads the store. The
    // pointer is good only until the next scene change, so callers take the new one from each
    // call.
    MuteManager* enter_with_mute(const std::string& scene) {
        write_scene(scene, R"([{"name": "Mute", "components": [{"type": "MuteManager"}]}])");
        enter(scene);
        frames(1);
        return component<MuteManager>("Mute");
    }
};

TEST_F(MuteTest, OnlyOneMeansMuted) {
    struct Case {
        std::optional<int> saved;
        bool muted;
    };
    for (const Case& c : {Case{std::nullopt, false}, Case{0, false}, Case{1, true}, Case{2, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.saved ? std::to_string(*c.saved) : "missing");
        // Clears the value of the case before, so that "missing" really means no key.
        prefs.delete_all();
        if (c.saved) prefs.set_int("MUTED", *c.saved);
        eng->audio().set_paused(!c.muted);  // the opposite of what start must apply
        MuteManager* mute = enter_with_mute("anamenu");
        ASSERT_NE(mute, nullptr);
        EXPECT_EQ(mute->isMuted, c.muted);
        EXPECT_EQ(eng->audio().paused(), c.muted);
    }
}

TEST_F(MuteTest, MutingHoldsAcrossASceneChangeAndUnmutingWritesZero) {
    MuteManager* mute = enter_with_mute("anamenu");
    ASSERT_NE(mute, nullptr);
    press(*mute, "MutePressed");
    EXPECT_TRUE(eng->audio().paused());
    EXPECT_EQ(prefs.get_int("MUTED"), 1);

    // As after a restart of the game: the audio output comes up unpaused.
    eng->audio().set_paused(false);
    // This is a new component in another scene; it can know about the muting only from the stored
    // 1, since the audio flag was just reset.
    mute = enter_with_mute("Garage");
    ASSERT_NE(mute, nullptr);
    EXPECT_TRUE(mute->isMuted);
    EXPECT_TRUE(eng->audio().paused());

    mute->MutePressed();
    EXPECT_FALSE(eng->audio().paused());
    EXPECT_EQ(prefs.get_int("MUTED"), 0);
    // Tells a stored 0 from a key that was removed.
    EXPECT_TRUE(prefs.has_key("MUTED"));
}

// --- scene buttons -------------------------------------------------------------------------------

TEST_F(MenusTest, SwitchSceneGoesToOneFromTheStartupSceneAndToZeroFromAnyOther) {
    struct Case {
        const char* from;
        int to;
    };
    engine::log::Capture log;
    log.silence(true);  // SceneUI greets at start
    // By the fixture's build list "startup" is index 0 and goes to 1; "anamenu" is 1 and "Level"
    // is 3, and both go to 0.
    for (const Case& c : {Case{"startup", 1}, Case{"anamenu", 0}, Case{"Level", 0} /* build index 3 */}) {
        SCOPED_TRACE(c.from);
        write_scene(c.from, R"([{"name": "UI", "components": [{"type": "SceneUI"}]}])");
        enter(c.from);
        frames(1);
        press(*component<SceneUI>("UI"), "SwitchScene");
        frames(1);
        EXPECT_EQ(eng->active_scene_index(), c.to);
    }
}

TEST_F(MenusTest, SceneUILogsTheLocalisedHello) {
    // Both the table and the log capture must be in place before the scene starts, because the
    // greeting is logged at start.
    TurkishTexts tr(*eng);
    engine::log::Capture log;
    log.silence(true);
    write_scene("startup", R"([{"name": "UI", "components": [{"type": "SceneUI"}]}])");
    enter("startup");
    frames(1);
    EXPECT_TRUE(log.contains("Merhaba"));
}

TEST_F(MenusTest, ButtonsLoadTheirScenesByNameOrIndex) {
    // All the button types sit on one object, so a single scene file serves every case; each case
    // enters it afresh because the press before has left it.
    write_scene("Level", R"([{"name": "B", "components": [{"type": "anamenuDon"}, {"type": "levelsecim"},
        {"type": "sahneyiYenile"}, {"type": "bolumTekrar"}, {"type": "duraklatmaEkrani"}, {"type": "MainMenu"}]}])");
    struct Case {
        const char* type;
        const char* op;
        engine::ArgKind kind;
        engine::OpArg arg;
        const char* lands_in;
    };
    const Case cases[] = {
        {"anamenuDon", "NextLevelButton", engine::ArgKind::Int, int_arg(1), "anamenu"},
        {"anamenuDon", "NextLevelButton", engine::ArgKind::String, string_arg("Garage"), "Garage"},
        {"levelsecim", "NextLevelButton", engine::ArgKind::String, string_arg("z"), "z"},
        {"sahneyiYenile", "sahneYenile", engine::ArgKind::None, {}, "startup"},
        {"bolumTekrar", "RestartGame", engine::ArgKind::None, {}, "Level"},
        {"duraklatmaEkrani", "LoadLevel", engine::ArgKind::String, string_arg("anamenu"), "anamenu"},
        {"MainMenu", "LoadLevel", engine::ArgKind::String, string_arg("Garage"), "Garage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.op);
        enter("Level");
        frames(1);
        engine::Component* button = nullptr;
        // The type differs from case to case, so it is found by its registered name instead of
        // through the component template.
        for (const auto& comp : at("B")->components()) {
            if (comp->type_name() == c.type) button = comp.get();
        }
        ASSERT_NE(button, nullptr);
        // A handle can be asked whether its component still exists, which a raw pointer cannot.
        // For RestartGame the scene is "Level" before and after, so only the dead handle proves
        // that it was loaded again.
        const engine::Handle<engine::Component> old(button);
        // Pressed from a paused level: the scene that follows must not start frozen.
        eng->time().time_scale = 0.0f;
        press(*button, c.op, c.kind, c.arg);
        frames(1);
        EXPECT_EQ(eng->active_scene_name(), c.lands_in);
        EXPECT_FALSE(old);
        EXPECT_FLOAT_EQ(eng->time().time_scale, 1.0f);
    }
}

TEST_F(MenusTest, ARefusedSceneKeepsTheCurrentOneAndItsPause) {
    engine::log::Capture log;
    log.silence(true);
    write_scene("Level", R"([{"name": "B", "components": [{"type": "levelsecim"}]}])");
    enter("Level");
    frames(1);
    eng->time().time_scale = 0.0f;
    // The name is not in the build list, so the load is refused. The time scale must stay 0: a
    // press that leads nowhere may not set the paused level running.
    component<levelsecim>("B")->NextLevelButton("NoSuchScene");
    frames(1);
    EXPECT_EQ(eng->active_scene_name(), "Level");
    EXPECT_FLOAT_EQ(eng->time().time_scale, 0.0f);
}

TEST_F(MenusTest, PausePanelStopsAndRestartsGameTimeAndTogglesPanels) {
    write_scene("Level", R"([{"name": "Pause", "components": [{"type": "duraklatmaEkrani"}]},
        {"name": "Panel", "active": false}])");
    enter("Level");
    frames(1);
    auto* pause = component<duraklatmaEkrani>("Pause");
    pause->pauseTusu();
    pause->SetTrue(at("Panel"));
    // Read after the pause, so five frames must leave exactly this value.
    const double t = eng->time().time;
    frames(5);
    EXPECT_DOUBLE_EQ(eng->time().time, t);
    EXPECT_TRUE(shown("Panel"));
    pause->pauseKapatTusu();
    pause->SetFalse(at("Panel"));
    pause->SetFalse(nullptr);  // an unset binding argument does nothing
    frames(1);
    EXPECT_GT(eng->time().time, t);
    EXPECT_FALSE(shown("Panel"));
}

TEST_F(MenusTest, MainMenuShowsItsCoverAndExitQuits) {
    write_scene("anamenu", R"([{"name": "Menu", "components": [{"type": "MainMenu", "Loading": "Cover"}]},
        {"name": "Cover", "active": false}])");
    enter("anamenu");
    frames(1);
    auto* menu = component<MainMenu>("Menu");
    EXPECT_FALSE(eng->quit_requested());
    press(*menu, "Exit");
    // Exit only raises a request. The engine still runs frames afterwards, which lets the same
    // test go on to load a scene.
    EXPECT_TRUE(eng->quit_requested());
    menu->LoadLevel("Garage");
    // Checked before the next frame, because the cover belongs to the scene that is about to be
    // replaced.
    EXPECT_TRUE(shown("Cover"));
    frames(1);
    EXPECT_EQ(eng->active_scene_name(), "Garage");
}

// --- links -----------------------------------------------------------------------------------------

class LinksTest : public ProgressionTest {
protected:
    // Records each address instead of opening it, and answers true as if it had opened.
    void SetUp() override {
        engine::platform::set_url_opener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // The opener captures this test object, so it must be taken out before the object is
    // destroyed.
    void TearDown() override { engine::platform::set_url_opener({}); }
    std::vector<std::string> opened;
};

// Of the seven presses three reach the opener, in press order: the default store address, the one
// set in the scene, and the first link. MoreGames, Feedback, the javascript: address and the unset
// one must add nothing.
TEST_F(LinksTest, AddressesGoThroughTheAllowListedOpener) {
    engine::log::Capture log;
    log.silence(true);
    // The json delimiter is needed because the text contains a closing parenthesis followed by a
    // quote, which would end a plain raw string.
    write_scene("anamenu", R"json([
        {"name": "Rate", "components": [{"type": "rateButtonCode"}]},
        {"name": "Rate2", "components": [{"type": "rateButtonCode", "storeUrl": "https://example.com/parkade"}]},
        {"name": "Link", "components": [{"type": "ilkOyunLink", "Url": "https://example.com/first"}]},
        {"name": "Bad", "components": [{"type": "ilkOyunLink", "Url": "javascript:alert(1)"}]},
        {"name": "Empty", "components": [{"type": "ilkOyunLink"}]}])json");
    enter("anamenu");
    frames(1);
    press(*component<rateButtonCode>("Rate"), "Rate");
    press(*component<rateButtonCode>("Rate2"), "Rate");
    press(*component<rateButtonCode>("Rate"), "MoreGames");
    press(*component<rateButtonCode>("Rate"), "Feedback");
    press(*component<ilkOyunLink>("Link"), "Open");
    press(*component<ilkOyunLink>("Bad"), "Open");
    press(*component<ilkOyunLink>("Empty"), "Open");
    // The default address is taken from a fresh component, so the test follows it if it changes.
    EXPECT_EQ(opened, (std::vector<std::string>{rateButtonCode().storeUrl, "https://example.com/parkade",
                                                "https://example.com/first"}));
    EXPECT_TRUE(engine::platform::is_openable_url(rateButtonCode().storeUrl));
}

// --- text labels ---------------------------------------------------------------------------------

TEST_F(MenusTest, TranslatorFillsItsOwnLabel) {
    // "Bare" has a translator but no Text beside it; starting it must do no harm to the frame.
    write_scene("anamenu", R"([{"name": "Label", "components": [{"type": "Text", "text": "?"},
        {"type": "TextTranslator", "key": "PLAY"}]}, {"name": "Bare", "components": [{"type": "TextTranslator", "key": "PLAY"}]}])");
    TurkishTexts tr(*eng);
    enter("anamenu");
    frames(1);
    EXPECT_EQ(component<engine::Text>("Label")->text, "Oyna");
}

}  // namespace
}  // namespace game::test
