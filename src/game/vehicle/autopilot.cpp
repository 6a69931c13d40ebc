#include "game/vehicle/autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/input/axis_config.h"
#include "engine/input/frame_input.h"
#include "engine/kit/vehicle_controller.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/game_state/demo_run.h"
#include "game/progression/scene_change.h"
#include "game/vehicle/input_system.h"

namespace game {

namespace {

using engine::Key;

// The keys the autopilot owns while it drives: the player's own presses of these are ignored.
constexpr Key kOwned[] = {Key::W,     Key::S,  Key::A,    Key::D,    Key::R,
                          Key::Space, Key::Up, Key::Down, Key::Left, Key::Right};

// Braking from speed v needs about v^2 / (2 a): the speed allowed at a distance from the stop.
constexpr float kPlannedDecel = 1.2f;
// Brakes with the hand brake key: with automatic gears S held at a standstill would reverse.
constexpr Key kBrakeKey = Key::Space;  // m/s^2, well under what the brake gives
constexpr float kKmh = 3.6f;
constexpr float kSteerGain = 2.5f;     // full lock at about 23 degrees off the line
constexpr float kPassedWithin = 3.0f;  // m: a point behind the car closer than this was passed
constexpr float kSteerBand = 0.08f;    // axis values this close to the wanted one are left alone
constexpr float kStoppedKmh = 0.4f;
constexpr float kStopAt = 0.12f;  // m before the last point the brake goes on
// Backing up, the point 0.7 m behind the car's middle follows the leg and aims 2.5 m along it:
// measured from the middle with a 3 m aim, the longer models of the garage swung wide of a
// bay's neighbours or stood 10-15 degrees crooked at the end of a reverse turn.
constexpr float kReverseFrom = 0.7f;       // m behind the car's middle
constexpr float kReverseLookahead = 2.5f;  // m along the leg past that point
// A key held for a frame moves the axis by a frame's worth, and a released throttle key keeps
// the throttle on while its axis falls back: both grow with the frame time. So in frames longer
// than the 50 a second the routes were laid out at, the steering and the throttle go through
// the game controller's stick (which sets its axis at once), steering at no more than the
// keys' own rate; only steering too small for the stick to register uses the keys.
constexpr float kTunedFrame = 0.0201f;   // s, a 50th of a second and its rounding
constexpr float kStickFloor = 0.12f;     // a stick pushed less than about 0.1 counts as at rest
constexpr float kStickThrottle = 0.15f;  // any push forward is full throttle
// Below this many frames a second a shown run plays slower instead of driving worse.
constexpr float kLongestFrame = 0.04f;  // s

float move_towards(float from, float to, float step) {
    if (std::abs(to - from) <= step) return to;
    return from + (to > from ? step : -step);
}

// One frame of a key axis as the engine advances it, with `key` -1 (negative key), 0 or 1.
float advance_axis(const engine::AxisDef& a, float v, int key, float dt) {
    const float target = static_cast<float>(key) * (a.invert ? -1.0f : 1.0f);
    if (target != 0.0f) {
        if (a.snap && v * target < 0.0f) v = 0.0f;
        v = move_towards(v, target, a.sensitivity * dt);
    } else {
        v = move_towards(v, 0.0f, a.gravity * dt);
    }
    return std::abs(v) < a.dead ? 0.0f : v;
}

// Keys alone: D (1) below the wanted value, A (-1) above it.
int band_key(float now, float wanted) {
    if (now < wanted - kSteerBand) return 1;
    if (now > wanted + kSteerBand) return -1;
    return 0;
}

}  // namespace

void Autopilot::Drive() {
    driving = true;
    next_ = 0;
    arrived_ = false;
    gear_wait_ = 0;
    clear_for_ = 0.0f;
    want_.reset();
    steering_ = false;
}

void Autopilot::start() {
    if (!take_demo_request(engine())) return;
    demo_ = true;
    set_demo_running(engine(), true);
    Drive();
}

void Autopilot::on_destroy() {
    release();
    if (demo_) set_demo_running(engine(), false);
}

void Autopilot::Stop() {
    driving = false;
    release();
}

void Autopilot::release() {
    if (input_) {
        input_->set_driver(nullptr);
        input_ = nullptr;
        engine().time().maximum_delta_time = longest_frame_;
    }
}

void Autopilot::drive_frame(engine::InputFrame& f) {
    engine::KeySet keys = want_;
    const float dt = f.dt > 0.0f ? f.dt : engine().time().unscaled_delta_time;
    glm::vec2 stick(0.0f);
    if (dt <= kTunedFrame) {
        // The frames the routes were laid out at: the keys, as a player presses them.
        if (steering_) {
            const int key = band_key(engine().input().axis("Horizontal"), steer_wanted_);
            if (key != 0) keys.set(static_cast<size_t>(key > 0 ? Key::D : Key::A));
        }
    } else {
        if (steering_) stick.x = steer_stick(dt, keys);
        if (keys.test(static_cast<size_t>(Key::W))) {
            keys.reset(static_cast<size_t>(Key::W));
            stick.y = kStickThrottle;
        }
    }
    for (Key k : kOwned) {
        const auto i = static_cast<size_t>(k);
        f.keys.set(i, keys.test(i));
        f.keys_down.set(i, keys.test(i) && !held_.test(i));
        f.keys_up.set(i, !keys.test(i) && held_.test(i));
    }
    f.stick = stick;
    held_ = keys;
}

void Autopilot::steer_towards(float angle) {
    steer_wanted_ = std::clamp(kSteerGain * angle, -1.0f, 1.0f);
    steering_ = true;
}

float Autopilot::steer_stick(float dt, engine::KeySet& keys) const {
    const float now = engine().input().axis("Horizontal");
    const int axis = input_ ? input_->config().find("Horizontal") : -1;
    if (axis < 0 || !(dt > 0.0f)) {
        const int key = band_key(now, steer_wanted_);
        if (key != 0) keys.set(static_cast<size_t>(key > 0 ? Key::D : Key::A));
        return 0.0f;
    }
    const engine::AxisDef& a = input_->config().axes[static_cast<size_t>(axis)];
    // The wheel turns no faster than the keys would turn it in the game time the frame counts.
    const float turn = std::min(dt, engine().time().maximum_delta_time);
    float goal = move_towards(now, steer_wanted_, std::max(a.sensitivity, 0.0f) * turn);
    const float floor = std::max(kStickFloor, a.dead);
    if (std::abs(steer_wanted_) > floor) {
        // Out of the stick's dead zone at once, however short the frame.
        if (std::abs(goal) <= floor || goal * steer_wanted_ < 0.0f) goal = std::copysign(floor + 0.01f, steer_wanted_);
        return goal;
    }
    // Too little for the stick: the key (or none) that lands the axis nearest to it.
    int best = 0;
    float best_miss = std::abs(advance_axis(a, now, 0, dt) - goal);
    for (const int key : {1, -1}) {
        const float miss = std::abs(advance_axis(a, now, key, dt) - goal);
        if (miss < best_miss) {
            best = key;
            best_miss = miss;
        }
    }
    if (best != 0) keys.set(static_cast<size_t>(best > 0 ? Key::D : Key::A));
    return 0.0f;
}

void Autopilot::update() {
    if (!driving) return;
    if (!input_) {
        input_ = dynamic_cast<engine::FrameInput*>(&engine().input());
        if (!input_) return;
        held_.reset();
        input_->set_driver([this](engine::InputFrame& f) { drive_frame(f); });
        longest_frame_ = engine().time().maximum_delta_time;
        engine().time().maximum_delta_time = std::min(longest_frame_, kLongestFrame);
    }
    want_.reset();
    steering_ = false;
    engine::SceneObject* car = engine().find_with_tag("Player");
    auto* controller = car ? car->get_component<engine::kit::VehicleController>() : nullptr;
    auto* keys = car ? car->get_component<InputSystem>() : nullptr;
    if (!controller || !keys || route.empty()) return;

    const float speed = controller->forward_speed_kmh();
    if (arrived_) {
        want_.set(static_cast<size_t>(kBrakeKey));
        return;
    }
    const glm::vec3 p = route[next_];
    const bool reverse = p.z > 0.5f;
    if (gear_wait_ > 0) {
        --gear_wait_;
        want_.set(static_cast<size_t>(kBrakeKey));
        return;
    }
    if (keys->reversing != reverse) {
        // Stop, then change gear.
        want_.set(static_cast<size_t>(std::abs(speed) > kStoppedKmh ? kBrakeKey : Key::R));
        if (std::abs(speed) <= kStoppedKmh) gear_wait_ = 3;
        return;
    }

    const glm::vec3 target = transform().local_to_world() * glm::vec4(p.x, 0.0f, p.y, 1.0f);
    const glm::vec3 pos = car->transform().position();
    glm::vec3 fwd = car->transform().forward();
    fwd.y = 0.0f;
    fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : glm::vec3(0, 0, 1);
    const glm::vec3 right(fwd.z, 0.0f, -fwd.x);
    const glm::vec3 to(target.x - pos.x, 0.0f, target.z - pos.z);
    const float ahead = glm::dot(to, fwd) * (reverse ? -1.0f : 1.0f);  // along the way the car moves
    const float side = glm::dot(to, right);
    const bool last = next_ + 1 == route.size();
    // The car stops at the last point and wherever the gear changes.
    const bool stop = last || ((route[next_ + 1].z > 0.5f) != reverse) || waits_at(next_);

    // A point passed close by counts as reached; one far behind (after a turn in several
    // moves) is still to be driven to.
    const bool near = glm::length(to) < kPassedWithin;
    if (!stop && (glm::length(to) < reachRadius || (ahead < 0.0f && near))) {
        ++next_;
        return;
    }
    const float moving = reverse ? -speed : speed;
    if (stop && ahead < kStopAt && near) {
        want_.set(static_cast<size_t>(kBrakeKey));
        if (std::abs(speed) <= kStoppedKmh) {
            if (last) {
                arrived_ = true;
            } else if (gap_clear(next_, *car)) {
                ++next_;
                clear_for_ = 0.0f;
            }
        }
        return;
    }

    // Backing up, the car steers by its far end, so aiming at the point itself swings it round
    // once the point is near; it follows the line of the leg instead, a few metres past itself.
    float aim_side = side;
    float aim_ahead = ahead;
    if (reverse && next_ > 0) {
        const glm::vec3 q = route[next_ - 1];
        const glm::vec3 from = transform().local_to_world() * glm::vec4(q.x, 0.0f, q.y, 1.0f);
        glm::vec3 leg(target.x - from.x, 0.0f, target.z - from.z);
        const float length = glm::length(leg);
        if (length > 0.5f) {
            leg /= length;
            const glm::vec3 rear = pos - fwd * kReverseFrom;
            const float along = glm::dot(glm::vec3(rear.x - from.x, 0.0f, rear.z - from.z), leg);
            const glm::vec3 aim = from + leg * (along + kReverseLookahead);
            const glm::vec3 to_aim(aim.x - rear.x, 0.0f, aim.z - rear.z);
            aim_ahead = -glm::dot(to_aim, fwd);
            aim_side = glm::dot(to_aim, right);
        }
    }
    // Forward or backward, steering towards the side of the point brings the moving end to it.
    steer_towards(std::atan2(aim_side, aim_ahead));

    float limit = reverse ? reverseKmh : cruiseKmh;
    if (stop) limit = std::min(limit, std::sqrt(2.0f * kPlannedDecel * std::max(ahead - kStopAt, 0.0f)) * kKmh + 1.0f);
    // Brake when rolling the wrong way or well over the limit; throttle under it.
    const bool brake = moving < -kStoppedKmh || moving > limit + 2.0f;
    if (brake) {
        want_.set(static_cast<size_t>(kBrakeKey));
    } else if (moving < limit) {
        // With automatic gears the pedal of the gear drives: S backs up, W would brake.
        const bool back_pedal = reverse && keys->gears() == GearChoice::Automatic;
        want_.set(static_cast<size_t>(back_pedal ? Key::S : Key::W));
    }
}

bool Autopilot::needs_reverse() const {
    return std::any_of(route.begin(), route.end(), [](const glm::vec3& p) { return p.z > 0.5f; });
}

bool Autopilot::waits_at(size_t index) const {
    for (const auto& child : object().children()) {
        const auto* wait = child->get_component<RouteWait>();
        if (wait && child->active_self() && static_cast<size_t>(wait->point) == index) return true;
    }
    return false;
}

bool Autopilot::gap_clear(size_t index, engine::SceneObject& car) {
    const auto* body = car.get_component<engine::Rigidbody>();
    float needed = 0.0f;
    bool clear = true;
    for (const auto& child : object().children()) {
        const auto* wait = child->get_component<RouteWait>();
        if (!wait || !child->active_self() || static_cast<size_t>(wait->point) != index) continue;
        needed = std::max(needed, wait->clearFor);
        if (wait->occupied(body)) clear = false;
    }
    clear_for_ = clear ? clear_for_ + engine().time().delta_time : 0.0f;
    return clear && clear_for_ >= needed;
}

bool RouteWait::occupied(const engine::Rigidbody* ignore) const {
    engine::PhysicsWorld* physics = engine().physics();
    if (!physics) return false;
    const engine::Transform& t = transform();
    return physics->body_in_box(t.position(), size * 0.5f, t.rotation(), engine::layers::kDefaultRaycastMask, ignore) !=
           nullptr;
}

void ShowMe::Show() {
    if (!engine().find_first<Autopilot>()) {
        engine::log::warning("ShowMe: this level has no route to show");
        return;
    }
    request_demo_run(engine());
    reload_active_scene(engine());
}

void register_autopilot(engine::TypeRegistry& reg) {
    reg.add<ShowMe>("ShowMe").op("Show", &ShowMe::Show);
    reg.add<Autopilot>("Autopilot")
        .field("route", &Autopilot::route)
        .field("cruiseKmh", &Autopilot::cruiseKmh)
        .unit("km/h")
        .field("reverseKmh", &Autopilot::reverseKmh)
        .unit("km/h")
        .field("reachRadius", &Autopilot::reachRadius)
        .unit("m")
        .field("driving", &Autopilot::driving)
        .op("Drive", &Autopilot::Drive)
        .op("Stop", &Autopilot::Stop);
    reg.add<RouteWait>("RouteWait")
        .field("point", &RouteWait::point)
        .at_least(0)
        .field("size", &RouteWait::size)
        .unit("m")
        .field("clearFor", &RouteWait::clearFor)
        .unit("s")
        .at_least(0);
}

}  // namespace game
