/*
 * Checks the vehicle's lamp controls, the signal zones of traffic cars, the zone that makes a
 * traffic car pushable, and the walking controller. The lamp and zone tests run without a physics
 * world: they build bare objects, call the press or trigger handlers directly and read back the
 * state. Handlers that act at start, such as the gear markers and the night scene, first need a
 * frame to run. Only the walking test steps physics, with scripted input in place of a player.
 */
#include "game/vehicle/vehicle_lights.h"

#include <gtest/gtest.h>

#include "../../engine/kit/test_car.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/widgets.h"
#include "game/game_types.h"
#include "game/vehicle/signal_zone.h"
#include "game/vehicle/walking.h"

namespace {

using engine::SceneObject;

// Supplies an engine without a physics module and small factories for lamps and materials. Each
// test gets a fresh engine, so no lamp state carries over.
class LampTest : public ::testing::Test {
protected:
    void SetUp() override { game::register_game_types(); }
    // The caller picks the starting intensity so that it differs from the expected one; otherwise
    // a handler that does nothing could pass.
    engine::Handle<engine::Light> lamp(float intensity) {
        auto* l = eng.create_object("Lamp")->add_component<engine::Light>();
        l->intensity = intensity;
        return engine::Handle<engine::Light>(l);
    }
    // The material is reached through a renderer on an object of its own, so a glow written to it
    // is not shared with another test's object.
    engine::MaterialRef glass() {
        return engine::MaterialRef(eng.create_object("Glass")->add_component<engine::MeshRenderer>());
    }
    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.02f}};
};

TEST_F(LampTest, TheBrakePedalLightsTheBrakeLampsAndAlwaysLeavesTheReverseLampsDark) {
    auto* pedal = eng.create_object("Pedal")->add_component<game::dddenemeee>();
    SceneObject* extra = eng.create_object("ExtraLamps");
    pedal->lambalar = engine::ObjectRef(extra);
    pedal->brakeLights = {lamp(0), lamp(0)};
    pedal->reverseLights = {lamp(1)};  // lit by reversing before the pedal was touched
    pedal->lightMaterial = glass();
    // One row for each handler: the member function to call and the state expected after it.
    struct Step {
        void (game::dddenemeee::*op)();
        bool extra_shown;
        float brake, glow;
    };
    // Order matters: the release is checked from the lit state the press left behind. The reverse
    // lamp goes from 1 to 0 on the press and must stay at 0 on the release.
    for (const Step s : {Step{&game::dddenemeee::OnPointerDown, true, 1.0f, 0.1f},
                         Step{&game::dddenemeee::OnPointerUp, false, 0.0f, 0.0f}}) {
        (pedal->*s.op)();
        EXPECT_EQ(extra->active_self(), s.extra_shown);
        for (const auto& l : pedal->brakeLights) EXPECT_FLOAT_EQ(l->intensity, s.brake);
        EXPECT_FLOAT_EQ(pedal->reverseLights[0]->intensity, 0.0f);
        EXPECT_FLOAT_EQ(pedal->lightMaterial->get_float("_Intensity"), s.glow);
    }
}

TEST_F(LampTest, TheBrakeButtonGlowsDimmerWhilePressedThanAfterRelease) {
    auto* button = eng.create_object("Brake")->add_component<game::frenMaterial>();
    button->thisMat = glass();
    button->onPress();
    const float pressed = button->thisMat->get_color("_EmissionColor").r;
    button->onRelease();
    const float released = button->thisMat->get_color("_EmissionColor").r;
    // 100 / 255 is about 0.392, an 8-bit channel value scaled to the 0 to 1 range. Only the red
    // channel is compared.
    EXPECT_NEAR(pressed, 100.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(released, 1.0f);
}

TEST_F(LampTest, TheSwitchesShowOneMarkerOrLampAtATime) {
    auto* gear = eng.create_object("Gear")->add_component<game::ilerigeri>();
    SceneObject* fwd = eng.create_object("Ileri");
    SceneObject* rev = eng.create_object("Geri");
    gear->ileri = engine::ObjectRef(fwd);
    gear->geri = engine::ObjectRef(rev);
    eng.run_frame();  // start: as ilerib
    EXPECT_FALSE(fwd->active_self());
    EXPECT_TRUE(rev->active_self());
    // The argument is null, so the handler has to do its switching from the two fields alone.
    gear->gerib(nullptr);
    EXPECT_TRUE(fwd->active_self());
    EXPECT_FALSE(rev->active_self());

    auto* night = eng.create_object("Night")->add_component<game::lambaackapa>();
    SceneObject* lamp_obj = eng.create_object("Lamba");
    SceneObject* off_mark = eng.create_object("OffMark");
    night->lamba = engine::ObjectRef(lamp_obj);
    // The lamp ends up opposite to the marker that is passed in: a shown marker turns it off, a
    // hidden one turns it on. The third round goes back to the first state.
    for (bool mark_shown : {true, false, true}) {
        off_mark->set_active(mark_shown);
        night->AcKapa(off_mark);
        EXPECT_EQ(lamp_obj->active_self(), !mark_shown);
    }
}

TEST_F(LampTest, ANightScenePressesThePlayersLampSwitchOnceAtTheStart) {
    SceneObject* car = eng.create_object("Car");
    car->set_tag("Player");
    SceneObject* neon = eng.create_object("Neon", car);
    auto* button = eng.create_object("LampSwitch", neon)->add_component<engine::Button>();
    int presses = 0;
    button->add_listener(button, [&presses] { ++presses; });
    auto* night = eng.create_object("Night")->add_component<game::NightDriving>();
    // The path is relative to the object tagged Player, so it starts at the car's child and leaves
    // out the car's own name.
    night->lampSwitch = "Neon/LampSwitch";
    eng.run_frame();
    // A second frame shows that the press belongs to the start and is not repeated every frame.
    eng.run_frame();
    EXPECT_EQ(presses, 1);

    // A car without that switch: a warning, nothing pressed.
    engine::log::Capture cap;
    auto* wrong = eng.create_object("Night2")->add_component<game::NightDriving>();
    wrong->lampSwitch = "Neon/NoSuchSwitch";
    eng.run_frame();
    // The count still being 1 covers both components: the first did not press again, and the
    // second found nothing to press.
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(cap.contains("NightDriving: no lamp switch 'Neon/NoSuchSwitch'"));
}

// One colour's pair of zones: a car of another wording of the tag is ignored, any car of the
// colour's tag switches them.
template <game::SignalColour C>
void check_signal_colour(engine::Engine& eng) {
    using On = game::SignalZone<C, true>;
    using Off = game::SignalZone<C, false>;
    const game::SignalColourNames& names = On::names();
    const engine::TypeRegistry& reg = engine::TypeRegistry::global();
    // Both zone types must be registered under their names with the single field Sinyal. The fatal
    // checks come first because the last line reads fields[0]; they leave only this function, so
    // the remaining colours are still tested.
    for (const char* zone_type : {names.on, names.off}) {
        const engine::TypeInfo* info = reg.find(zone_type);
        ASSERT_NE(info, nullptr) << zone_type;
        ASSERT_EQ(info->fields.size(), 1u);
        EXPECT_EQ(info->fields[0].name, "Sinyal");
    }
    SceneObject* signal = eng.create_object("Signal");
    auto* on = eng.create_object("OnZone")->add_component<On>();
    auto* off = eng.create_object("OffZone")->add_component<Off>();
    // Both zones share one signal, so what the on zone shows, the off zone can hide.
    on->Sinyal = off->Sinyal = engine::ObjectRef(signal);
    eng.run_frame();
    EXPECT_FALSE(signal->active_self()) << names.on << " hides the signal at start";

    // Makes a new car on each call, so a zone can go only by the tag and not by having seen the
    // same car before.
    auto car = [&](const std::string& tag) {
        SceneObject* o = eng.create_object("TrafficCar");
        o->set_tag(tag);
        return o->add_component<engine::BoxCollider>();
    };
    // Builds the tag that the type name suggests: everything before "Sinyal", plus "Sinyal". A
    // type name turuncuArabaSinyal gives that same text, which differs from the real tag
    // turuncuArabaSolSinyal and so must be ignored.
    const std::string patterned = std::string(names.on).substr(0, std::string(names.on).find("Sinyal")) + "Sinyal";
    on->on_trigger_enter(*car("Player"));
    // Skipped where the suggested tag is the real one, since that car is supposed to switch the
    // signal.
    if (patterned != names.tag) on->on_trigger_enter(*car(patterned));
    EXPECT_FALSE(signal->active_self()) << names.on;
    on->on_trigger_enter(*car(names.tag));
    EXPECT_TRUE(signal->active_self()) << names.on;
    off->on_trigger_enter(*car(names.tag));  // another car of the same colour
    EXPECT_FALSE(signal->active_self()) << names.off;
}

// Expands to one check_signal_colour call per index, in order from 0 to Count - 1. This relies on
// the colours being numbered from 0 without gaps and on Count coming last.
template <std::size_t... I>
void check_all_signal_colours(engine::Engine& eng, std::index_sequence<I...>) {
    (check_signal_colour<static_cast<game::SignalColour>(I)>(eng), ...);
}

TEST_F(LampTest, EachColoursSignalZonesAnswerOnlyToThatColoursTag) {
    check_all_signal_colours(eng, std::make_index_sequence<static_cast<std::size_t>(game::SignalColour::Count)>());
    // Pins the one tag spelled out here, so that tidying it to match the type name fails the test.
    EXPECT_STREQ(game::turuncuArabaSinyal::names().tag, "turuncuArabaSolSinyal");
}

TEST_F(LampTest, ATrafficCarIsPushableOnlyWhileThePlayerIsInItsZone) {
    SceneObject* traffic = eng.create_object("TrafficCar");
    auto* rb = traffic->add_component<engine::Rigidbody>();
    // Starts kinematic, so contacts do not push it. The player's entry must clear this and the
    // player's exit must restore it, while the cone changes nothing in either direction.
    rb->isKinematic = true;
    auto* zone = traffic->add_component<game::trafikArabaFizik>();
    zone->rb = engine::Handle<engine::Rigidbody>(rb);
    SceneObject* player = eng.create_object("Car");
    player->set_tag("Player");
    auto* body = player->add_component<engine::BoxCollider>();
    auto* other = eng.create_object("Cone")->add_component<engine::BoxCollider>();
    zone->on_trigger_enter(*other);
    EXPECT_TRUE(rb->is_kinematic());
    zone->on_trigger_enter(*body);
    EXPECT_FALSE(rb->is_kinematic());
    zone->on_trigger_exit(*other);
    EXPECT_FALSE(rb->is_kinematic());
    zone->on_trigger_exit(*body);
    EXPECT_TRUE(rb->is_kinematic());
}

// Stands outside the fixture because it needs a physics world and scripted input, and so it
// registers the game types itself.
TEST(Walking, TheControllerWalksForwardOnTheGroundAndJumps) {
    game::register_game_types();
    engine::Engine eng{engine::EngineOptions{.fixed_dt = 0.02f}};
    engine::PhysicsWorld world;
    engine::ScriptedInput in;
    eng.add_module(&in);
    eng.add_module(&world);
    parkade_test::build_ground(eng);
    SceneObject* walker = eng.create_object("Walker");
    walker->transform().set_position({0, 1.05f, 0});
    walker->transform().set_euler_angles({0, 90, 0});  // facing +X
    walker->add_component<engine::CharacterController>();
    auto* tps = walker->add_component<game::SC_TPSController>();
    // The controller keeps a rotation of its own; it gets the same 90 degrees as the transform, so
    // both agree on +X as forward.
    tps->rotation.y = 90;
    for (int i = 0; i < 20; ++i) eng.run_frame();  // lands
    in.set_axis("Vertical", 1.0f);
    // 50 frames of 0.02 s make one second. The 1 m tolerance on the distance leaves room for
    // getting up to speed.
    for (int i = 0; i < 50; ++i) eng.run_frame();
    const glm::vec3 walked = walker->transform().position();
    EXPECT_NEAR(walked.x, 7.5f, 1.0f) << "a second at 7.5 m/s";
    EXPECT_NEAR(walked.z, 0.0f, 0.05f);
    // The walking input is released before the jump, and the height is compared with the one
    // reached at the end of the walk.
    in.clear_axis("Vertical");
    in.hold(engine::Key::Space);
    for (int i = 0; i < 10; ++i) eng.run_frame();
    EXPECT_GT(walker->transform().position().y, walked.y + 0.5f) << "jumped";
}

}  // namespace
