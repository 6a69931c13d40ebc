/*
 * Drives the garage from template and scene text written by each test: choosing and buying cars,
 * upgrading, painting, and the loaders that spawn the chosen car in a driving scene. Everything
 * passes between scenes through the preference store, where keys ending in a car's number hold its
 * ownership, upgrade levels and colours, and CarID holds the choice. Values a scene should start
 * from are therefore stored before it is entered, and a frame is run before the results are read.
 * The last test covers the garage's own cameras.
 */
#include <gtest/gtest.h>

#include "engine/kit/vehicle_controller.h"
#include "engine/render/mesh_renderer.h"
#include "game/garage/car_spawning.h"
#include "game/garage/garage_camera.h"
#include "game/garage/paint.h"
#include "game/garage/upgrade_system.h"
#include "game/garage/vehicle_select.h"
#include "game/garage/wallet.h"
#include "tests/game/garage/garage_fixture.h"

namespace game::test {
namespace {

// Two car models ("M0", "M1") with a body whose paint loaders read car n's keys, and an upgrade
// loader on each; a garage with the selector, its buttons and the upgrade panel.
class CarSelectTest : public GarageTest {
protected:
    // Writes the two models to disk before a test enters a scene that spawns them. The upgrade
    // tables differ in length on purpose, three engine powers, two top speeds and one brake power,
    // so that a level can lie past the end of one table and inside another.
    void SetUp() override {
        for (int n = 0; n < 2; ++n) {
            const std::string id = std::to_string(n);
            // Each colour list is one longer than the range its loader accepts: twelve rim colours
            // for 0 to 10 and eleven disk colours for 0 to 9. An index that is refused therefore
            // exists in the list, and only the range check can stop it. The modelled #ff00ff is in
            // neither list, so an unpainted part can be told from a painted one.
            write_template("M" + id, R"({"name": "M)" + id + R"(", "tag": "Player", "components": [
                {"type": "VehicleController", "enginePower": 1000, "maxSpeed": 50, "brakePower": 4000},
                {"type": "UpgradeLoader", "enginePower": [1000, 1100, 1200], "maxSpeed": [50, 55],
                 "brakeUpgrade": [4000]},
                {"type": "ColorLoaderJant", "Colors1": ["#000000", "#111111", "#222222", "#333333", "#444444",
                 "#555555", "#666666", "#777777", "#888888", "#999999", "#aaaaaa", "#bbbbbb"], "mat": "Body",
                 "CarID": ")" + id + R"("},
                {"type": "ColorLoaderDisk", "ColorsDisk": ["#000000", "#111111", "#222222", "#333333", "#444444",
                 "#555555", "#666666", "#777777", "#888888", "#999999", "#aaaaaa"], "mat": "Hub", "CarID": ")" +
                                         id + R"("}],
                "children": [{"name": "Body", "components": [{"type": "MeshRenderer", "color": "#ff00ff"}]},
                             {"name": "Hub", "components": [{"type": "MeshRenderer", "color": "#ff00ff"}]}]})");
        }
    }
    // Enters the garage and looks up the two components the tests call. Preferences set before
    // this call are the ones the panels show first; those changed afterwards show how the
    // components treat a store that moved on without them.
    void open_garage() {
        // Prices are picked by index. Car 0 costs nothing and car 1 costs 5000; an engine upgrade
        // is priced by the level it starts from, so the tenth entry, 700, pays for going from 9 to
        // 10.
        write_scene("Garage", "[" + wallet_objects() + R"(,
            {"name": "Point", "position": [1, 0, 2]},
            {"name": "Lock"}, {"name": "Buy"}, {"name": "Select"}, {"name": "Short", "active": false},
            {"name": "Price", "components": [{"type": "Text"}]},
            {"name": "Level", "components": [{"type": "Text"}]}, {"name": "Cost", "components": [{"type": "Text"}]},
            {"name": "Upgrades", "active": false}, {"name": "Controls"},
            {"name": "Selector", "components": [{"type": "VehicleSelect", "vehicles": ["M0", "M1"], "point": "Point",
              "Values": [0, 5000], "Lock": "Lock", "Shop": "Short", "Buy": "Buy", "Secim": "Select",
              "vehiclePriceText": "Price"},
             {"type": "UpgradeSystem", "maxUpgradeLevel": 10, "EngineTXT": "Level", "enginePriceText": "Cost",
              "enginePrice": [100, 100, 100, 100, 100, 100, 100, 100, 100, 700], "Shop": "Short",
              "upgradeMenu": "Upgrades", "controlls": "Controls"},
             {"type": "ColorPickerJant", "Colors1": ["#000000", "#ff0000"]}]}])");
        enter("Garage");
        frames(1);
        select = component<VehicleSelect>("Selector");
        upgrades = component<UpgradeSystem>("Selector");
    }
    // Gives an empty name when no car is tagged, so a missing car fails the comparison instead of
    // crashing the test.
    std::string car_on_display() const {
        engine::SceneObject* car = eng->find_with_tag("Player");
        return car ? car->name() : "";
    }
    VehicleSelect* select = nullptr;
    UpgradeSystem* upgrades = nullptr;
};

TEST_F(CarSelectTest, SteppingShowsEachCarWithItsLockAndPriceAndSavesTheChoice) {
    // A stored 3 marks a car as owned, the same value that buying writes.
    prefs.set_int("Car0", 3);
    open_garage();
    EXPECT_EQ(car_on_display(), "M0");
    // The z of the object Point, where the selector has to put the car.
    EXPECT_NEAR(eng->find_with_tag("Player")->transform().position().z, 2.0f, 1e-4);
    EXPECT_FALSE(shown("Lock"));
    EXPECT_TRUE(shown("Select"));

    select->NextCar();
    EXPECT_EQ(car_on_display(), "M1");
    EXPECT_EQ(prefs.get_int("CarID"), 1);  // saved though not owned
    EXPECT_TRUE(shown("Lock") && shown("Buy") && !shown("Select"));
    EXPECT_EQ(text("Price"), "5000");
    select->NextCar();  // the last car: stays, saved, shown afresh
    frames(1);
    // Showing the last car afresh replaces the one on display, and exactly one must be left.
    std::vector<engine::SceneObject*> cars;
    eng->find_all_with_tag("Player", cars);
    EXPECT_EQ(cars.size(), 1u);
    EXPECT_EQ(prefs.get_int("CarID"), 1);
    // The second call is made on the first car already and must stay there, not go below index 0.
    select->PrevCar();
    select->PrevCar();
    EXPECT_EQ(car_on_display(), "M0");
}

TEST_F(CarSelectTest, ACarIsBoughtWithAtLeastItsPriceAndAnUpgradeWithMore) {
    prefs.set_int("Car0", 3);
    prefs.set_int("CarID", 1);
    // One coin short of the price, so the panel for too little money opens and nothing is bought.
    prefs.set_int("Coins", 4999);
    open_garage();
    select->BuyCar();
    EXPECT_TRUE(shown("Short"));
    EXPECT_EQ(prefs.get_int("Car1"), 0);

    prefs.set_int("Coins", 5100);
    // Hidden by hand, so that its showing again later can only come from the refused upgrade.
    at("Short")->set_active(false);
    select->BuyCar();  // the stored balance: the 101 coins granted meanwhile count
    EXPECT_EQ(prefs.get_int("Car1"), 3);
    EXPECT_EQ(prefs.get_int("Coins"), 100);
    EXPECT_FALSE(shown("Lock") || shown("Buy"));
    EXPECT_EQ(text("Coins"), "100");

    upgrades->EngineUpgrade();  // 100 coins are not more than the price of 100
    EXPECT_TRUE(shown("Short"));
    EXPECT_EQ(prefs.get_int("Engine1"), 0);
    // An upgrade needs more than its price, while a car needs only as much. With 101 coins it goes
    // through and leaves 1.
    prefs.set_int("Coins", 101);
    upgrades->EngineUpgrade();
    EXPECT_EQ(prefs.get_int("Engine1"), 1);
    EXPECT_EQ(prefs.get_int("Coins"), 1);
    EXPECT_EQ(text("Level"), "1 /10");
}

TEST_F(CarSelectTest, TheUpgradeLabelsReadCompletedAboveLevelNineAndTheTopLevelBuysNothing) {
    prefs.set_int("Car0", 3);
    // Level 9 is the last that can still be raised. The label shows its price of 700, and after
    // one upgrade 9300 of the 10000 coins are left; the second call must leave them alone.
    prefs.set_int("Engine0", 9);
    prefs.set_int("Coins", 10000);
    open_garage();
    EXPECT_EQ(text("Level"), "9 /10");
    EXPECT_EQ(text("Cost"), "700");
    upgrades->EngineUpgrade();
    EXPECT_EQ(text("Level"), "10 /10");
    EXPECT_EQ(text("Cost"), "Completed");
    upgrades->EngineUpgrade();
    EXPECT_EQ(prefs.get_int("Engine0"), 10);
    EXPECT_EQ(prefs.get_int("Coins"), 9300);
}

// The panel opened at level 0; another scene wrote level 9 since. The upgrade goes from the
// stored level and charges its price, never back to 1 at the level-0 price.
TEST_F(CarSelectTest, AnUpgradeStartsFromTheStoredLevelNotThePanelsCopy) {
    prefs.set_int("Car0", 3);
    prefs.set_int("Coins", 10000);
    open_garage();
    ASSERT_EQ(text("Level"), "0 /10");
    // Written behind the panel's back: its label still reads 0, and only the store knows the new
    // level.
    prefs.set_int("Engine0", 9);
    upgrades->EngineUpgrade();
    EXPECT_EQ(prefs.get_int("Engine0"), 10);
    EXPECT_EQ(prefs.get_int("Coins"), 9300);
    EXPECT_EQ(text("Level"), "10 /10");

    prefs.set_int("Engine0", 10);
    upgrades->EngineUpgrade();  // the top, as stored: nothing bought
    EXPECT_EQ(prefs.get_int("Coins"), 9300);
}

TEST_F(CarSelectTest, SavedIndexesOutsideTheirListsAreRepairedWithAWarning) {
    // Starts before the garage is entered, because the warning is logged while the selector starts
    // up.
    engine::log::Capture cap;
    cap.silence(true);
    // The two values are handled differently: a car index with no car falls back to 0 and is saved
    // that way, while an upgrade level above the maximum is shown as the top level, 10.
    prefs.set_int("CarID", 999);
    prefs.set_int("Engine0", 40);
    open_garage();
    EXPECT_EQ(car_on_display(), "M0");
    EXPECT_EQ(prefs.get_int("CarID"), 0);
    EXPECT_TRUE(cap.contains("VehicleSelect: saved car \"CarID\" 999 names none of 2; using 0"));
    EXPECT_EQ(text("Level"), "10 /10");
    EXPECT_EQ(text("Cost"), "Completed");
}

TEST_F(CarSelectTest, PaintIsStoredForTheSelectedCarAndLoadersApplyOnlyTheirRange) {
    prefs.set_int("Car0", 3);
    open_garage();
    // The picker indexes its own list of two colours, black and red, and the key takes the number
    // of the selected car. The car on display is repainted at once, without a frame in between.
    component<ColorPickerJant>("Selector")->SetColor(1);
    EXPECT_EQ(prefs.get_int("JantColor0"), 1);
    engine::SceneObject* shown_car = eng->find_with_tag("Player");
    const engine::Color red = component<ColorPickerJant>("Selector")->colors[1];
    EXPECT_EQ(shown_car->find_child("Body")->get_component<engine::MeshRenderer>()->material().color, red);

    struct Case {
        const char* key;
        int saved;
        const char* part;
        bool applied;
    };
    const Case cases[] = {
        {"JantColor0", 10, "Body", true},  // rims take 0..10
        {"JantColor0", 11, "Body", false},
        {"DiskColor0", 9, "Hub", true},
        {"DiskColor0", 10, "Hub", false},  // disks take 0..9
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.saved));
        // Starts each case from an empty store, so no colour from the case before is applied and,
        // with no saved choice, model M0 is spawned.
        prefs.delete_all();
        prefs.set_int(c.key, c.saved);
        write_scene("Level", R"([{"name": "Spawn", "components": [{"type": "CarLoader", "Car": ["M0"]}]}])");
        enter("Level");
        frames(1);
        engine::SceneObject* car = eng->find_with_tag("Player");
        // Holds the colour found on the part, and is replaced by the list entry only where the
        // saved index is within range.
        engine::Color want = car->find_child(c.part)->get_component<engine::MeshRenderer>()->material().color;
        if (c.applied) {
            // One side has to be a std::string: comparing two char pointers would compare
            // addresses, not letters.
            want = c.part == std::string("Body") ? car->get_component<ColorLoaderJant>()->colors[c.saved]
                                                 : car->get_component<ColorLoaderDisk>()->colors[c.saved];
        } else {
            // The modelled colour stays: colour 0 of the list is not applied either.
            EXPECT_NE(want, car->get_component<ColorLoaderJant>()->colors[0]);
        }
        EXPECT_EQ(car->find_child(c.part)->get_component<engine::MeshRenderer>()->material().color, want);
    }
}

TEST_F(CarSelectTest, DrivingScenesSpawnTheChosenCarWithItsUpgradesAndTheShowroomsDoNot) {
    prefs.set_int("CarID", 1);
    // Level 2 picks the third engine power, 1200.
    prefs.set_int("Engine1", 2);
    prefs.set_int("Speed1", 7);  // past the table of two: the top speed of the last entry
    engine::log::Capture cap;
    cap.silence(true);
    write_scene("Level", R"([{"name": "A", "components": [{"type": "VehicleLoader", "Vehicle": ["M0", "M1"]}]},
                             {"name": "B", "components": [{"type": "VehicleLoader", "Vehicle": ["M0", "M1"]}]}])");
    enter("Level");
    frames(1);
    std::vector<engine::SceneObject*> cars;
    eng->find_all_with_tag("Player", cars);
    ASSERT_EQ(cars.size(), 1u);  // the second loader finds a car already there
    EXPECT_EQ(cars[0]->name(), "M1");
    auto* vc = cars[0]->get_component<engine::kit::VehicleController>();
    EXPECT_FLOAT_EQ(vc->engine_power(), 1200.0f);
    EXPECT_FLOAT_EQ(vc->top_speed(), 55.0f);
    EXPECT_FLOAT_EQ(vc->brake_power(), 4000.0f);

    // The saved car and upgrades are unchanged; only the scene and its loader differ. In the scene
    // named Garage the car keeps its modelled engine power of 1000 instead of 1200.
    write_scene("Garage", R"([{"name": "A", "components": [{"type": "CarLoader", "Car": ["M0", "M1"]}]},
                               {"name": "B", "components": [{"type": "CarLoader", "Car": ["M0", "M1"]}]}])");
    enter("Garage");
    frames(1);
    // The pointers belong to cars of the scene just left, so they are dropped before the list is
    // filled again.
    cars.clear();
    eng->find_all_with_tag("Player", cars);
    ASSERT_EQ(cars.size(), 2u);  // CarLoader spawns unconditionally
    EXPECT_FLOAT_EQ(cars[0]->get_component<engine::kit::VehicleController>()->engine_power(), 1000.0f);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// Uses the base fixture directly, since its objects are written out whole and need no car
// templates.
TEST_F(GarageTest, TheGarageHidesTheCarsOwnCamerasAndItsCameraGlidesBetweenViewpoints) {
    const std::string objects = R"([
        {"name": "Car", "components": [{"type": "GarageSettings", "cameraParent": "Car/Rig"}],
         "children": [{"name": "Rig"}, {"name": "Cam", "components": [{"type": "MenuCamera"}]}]},
        {"name": "Look", "position": [0, 0, 10]}, {"name": "A", "position": [10, 0, 0]}, {"name": "B", "position": [0, 10, 0]},
        {"name": "View", "components": [{"type": "GarageCamera", "target": "Look", "smoothTime": 5,
          "points": ["A", "B"]}]}])";
    struct Case {
        const char* scene;
        bool garage;
    };
    // The same objects are entered under two scene names, so the name alone decides whether the
    // car's cameras are hidden.
    for (const Case& c : {Case{"Garage", true}, Case{"Level", false}}) {
        SCOPED_TRACE(c.scene);
        write_scene(c.scene, objects);
        enter(c.scene);
        frames(1);
        // The rig is hidden through the path given to GarageSettings, and the other camera by the
        // MenuCamera on it, so both ways are checked.
        EXPECT_EQ(shown("Car/Rig"), !c.garage);
        EXPECT_EQ(shown("Car/Cam"), !c.garage);
    }
    // Taken from the scene entered last, Level; the glide works there as well.
    auto* view = component<GarageCamera>("View");
    // After 200 frames 0.9 to the power 200, about 7e-10, of the distance is left, far below the
    // tolerance.
    frames(200);  // a tenth of the way left each frame: there
    EXPECT_NEAR(at("View")->transform().position().x, 10.0f, 1e-3);
    view->SwitchTarget(7);  // no such viewpoint: the glide goes on as it was
    view->SwitchTarget(1);
    frames(200);
    EXPECT_NEAR(at("View")->transform().position().y, 10.0f, 1e-3);
    // From B at (0, 10, 0) the target lies down and forward, along (0, -1, 1). A dot product of 1
    // means the camera faces it, so it must have turned while gliding.
    const glm::vec3 to_look = glm::normalize(glm::vec3(0, 0, 10) - at("View")->transform().position());
    EXPECT_NEAR(glm::dot(at("View")->transform().forward(), to_look), 1.0f, 1e-4);
}

}  // namespace
}  // namespace game::test
