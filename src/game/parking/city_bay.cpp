/*
 * Polls the player's car and pays coins once it has stood in the bay for long enough. update
 * counts the message down, then lets CarIsParked grow or reset held_, and calls Claim when the
 * hold time is reached. Claim changes the balance inside one PrefScope and announces the reward
 * only if the write was kept. A write that was not kept clears claimed and held_, so the wait
 * starts over.
 */
#include "game/parking/city_bay.h"

#include <cmath>
#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/widgets.h"
#include "game/game_state/saved_progress.h"

namespace game {

bool CityBay::CarIsParked() {
    engine::SceneObject* car = car_.get();
    if (!car || !car->active_in_hierarchy()) {
        car_ = {};
        // The tag search runs on the first call and then again after 30 calls that return false,
        // so a missing or inactive car does not cost a search per frame.
        if (search_in_-- > 0) return false;
        search_in_ = 30;  // the car is spawned a little after the scene starts
        car = engine().find_with_tag("Player");
        if (!car) return false;
        car_ = engine::ObjectRef(car);
    }
    const engine::Transform& bay = transform();
    const glm::vec3 local = bay.inverse_transform_point(car->transform().position());
    if (std::abs(local.x) > sideTolerance || std::abs(local.z) > lengthTolerance || std::abs(local.y) > 2.0f) {
        return false;
    }
    glm::vec3 along = car->transform().forward();
    glm::vec3 axis = bay.forward();
    along.y = axis.y = 0.0f;
    // A nearly vertical direction has no usable heading left after flattening, and normalising it
    // would divide by almost zero.
    if (glm::length(along) < 1e-3f || glm::length(axis) < 1e-3f) return false;
    // The absolute value accepts either way round: a car turned by 170 degrees gives -0.985, which
    // becomes 0.985 and passes the 0.978 of the default 12 degrees.
    const float c = std::abs(glm::dot(glm::normalize(along), glm::normalize(axis)));
    if (c < std::cos(glm::radians(maxAngle))) return false;
    const engine::Rigidbody* body = car->get_component<engine::Rigidbody>();
    // A car without a rigid body counts as standing.
    return !body || glm::length(body->velocity()) <= maxSpeed;
}

void CityBay::update() {
    const float dt = engine().time().delta_time;
    // Comes before the claimed check, because the message appears with the claim and must still be
    // hidden afterwards.
    if (message_left_ > 0.0f) {
        message_left_ -= dt;
        if (message_left_ <= 0.0f) {
            if (engine::Text* text = message.get()) text->object().set_active(false);
        }
    }
    if (claimed) return;
    held_ = CarIsParked() ? held_ + dt : 0.0f;
    if (held_ >= holdTime) Claim();
}

void CityBay::Claim() {
    if (claimed) return;
    claimed = true;
    engine::PrefStore& prefs = engine().prefs();
    bool kept = false;
    {
        engine::PrefScope scope(prefs);
        prefs.set_int(coinsKey, saturating_add(prefs.get_int(coinsKey), reward));
        kept = keep_action(scope, engine());
    }
    // Told already; the sign stays, so the bay can be claimed again once saving works.
    if (!kept) {
        claimed = false;
        held_ = 0.0f;
        return;
    }
    engine::log::info("City: parked in bay '" + object().name() + "', +" + std::to_string(reward) + " coins");
    if (engine::SceneObject* s = sign.get()) s->set_active(false);
    if (engine::Text* text = message.get()) {
        text->text = "PARKED! +" + std::to_string(reward) + " COINS  (" + std::to_string(prefs.get_int(coinsKey)) + ")";
        text->object().set_active(true);
        message_left_ = messageTime;
    }
}

void register_city_bay(engine::TypeRegistry& reg) {
    reg.add<CityBay>("CityBay")
        .field("reward", &CityBay::reward)
        .at_least(0)
        .field("sideTolerance", &CityBay::sideTolerance)
        .at_least(0)
        .unit("m")
        .field("lengthTolerance", &CityBay::lengthTolerance)
        .at_least(0)
        .unit("m")
        .field("maxAngle", &CityBay::maxAngle)
        .range(0, 90)
        .unit("deg")
        .field("maxSpeed", &CityBay::maxSpeed)
        .at_least(0)
        .unit("m/s")
        .field("holdTime", &CityBay::holdTime)
        .at_least(0)
        .unit("s")
        .field("message", &CityBay::message)
        .field("messageTime", &CityBay::messageTime)
        .at_least(0)
        .unit("s")
        .field("sign", &CityBay::sign)
        .field("coinsKey", &CityBay::coinsKey)
        .field("claimed", &CityBay::claimed)
        .state();
}

}  // namespace game
