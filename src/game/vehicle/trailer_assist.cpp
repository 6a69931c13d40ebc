#include "game/vehicle/trailer_assist.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/kit/vehicle_controller.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/renderer.h"
#include "engine/ui/font.h"
#include "engine/ui/gui_label.h"
#include "game/game_state/player_options.h"
#include "game/vehicle/trailer.h"

namespace game {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDeg = kPi / 180.0f;
// How hard the assist pulls the hitch angle to the one asked: above 1 the folding is caught.
constexpr float kGain = 2.5f;

}  // namespace

float trailer_assist_steer(float trailer_input, float hitch_deg, float wheelbase, float trailer_length,
                           float hitch_offset, float max_steer_deg) {
    if (!(wheelbase > 0.0f) || !(trailer_length > 0.0f) || !(max_steer_deg > 0.0f) || !(hitch_offset >= 0.0f)) {
        return 0.0f;
    }
    const float wanted = std::clamp(trailer_input, -1.0f, 1.0f) * kMaxAskedHitchDeg * kDeg;
    const float hitch = hitch_deg * kDeg;
    // Backwards at speed v the hitch angle changes at
    //   (v / L) tan(steer) (1 + a / Lt cos(hitch)) - (v / Lt) sin(hitch):
    // the steering that holds the wanted angle, plus kGain times the error, which outgrows the
    // folding term and brings the angle back.
    const float hold = std::sin(wanted) + kGain * (std::sin(hitch) - std::sin(wanted));
    const float tan_steer =
        (wheelbase / trailer_length) * hold / (1.0f + hitch_offset / trailer_length * std::cos(hitch));
    const float steer_deg = std::atan(tan_steer) / kDeg;
    return std::clamp(steer_deg / max_steer_deg, -1.0f, 1.0f);
}

bool jack_knifed(float hitch_deg) {
    return std::abs(hitch_deg) > kJackKnifeDeg;
}

void TrailerAssist::start() {
    on_ = engine().has_prefs() && options::option(engine().prefs(), options::kTrailerAssist) != 0;
}

Trailer* TrailerAssist::coupled() const {
    // A coupled trailer is re-parented under the car.
    Trailer* t = object().get_component_in_children<Trailer>();
    return t && t->isActive ? t : nullptr;
}

float TrailerAssist::hitch_angle() const {
    const Trailer* t = coupled();
    if (!t) return 0.0f;
    const glm::vec3 car = transform().forward();
    const glm::vec3 trailer = t->transform().forward();
    // Positive when the car has turned clockwise (seen from above) from the trailer.
    const float a = std::atan2(car.x, car.z) - std::atan2(trailer.x, trailer.z);
    return std::remainder(a, 2.0f * kPi) / kDeg;
}

float TrailerAssist::steer(float steer, bool reversing) {
    const float hitch = hitch_angle();
    warning_ = coupled() && jack_knifed(hitch);
    if (!on_ || !reversing || !coupled()) return steer;
    const auto* car = object().get_component<engine::kit::VehicleController>();
    const float lock = car ? car->maxSteerAngle : 35.0f;
    return trailer_assist_steer(steer, hitch, wheelbase, trailerLength, hitchOffset, lock);
}

std::vector<WarningLine> jack_knife_warning(glm::vec2 screen) {
    const float screen_width = screen.x;
    const float top = std::max(120.0f, screen.y * 0.27f);
    constexpr int kSize = 26;
    constexpr int kSmallest = 11;
    const float margin = std::clamp(screen_width * 0.04f, 8.0f, 40.0f);
    const float room = screen_width - 2.0f * margin;
    const engine::ui::Font* font = engine::ui::Font::regular();
    const std::string whole = kJackKnifeWarning;
    const auto width = [&](const std::string& text, int size) {
        if (!font) return 0.0f;
        engine::ui::TextLayout l;
        engine::ui::layout_text(*font, text, static_cast<float>(size), 0.0f, l);
        return l.line_widths.empty() ? 0.0f : l.line_widths[0];
    };
    if (width(whole, kSize) <= room) return {{whole, margin, top, kSize}};
    // Two lines, the shorter size of the two for both so they read as one warning.
    const std::string first = "JACK-KNIFE:";
    const std::string second = whole.substr(first.size() + 1);
    int size = kSize;
    while (size > kSmallest && std::max(width(first, size), width(second, size)) > room) --size;
    return {{first, margin, top, size}, {second, margin, top + static_cast<float>(size) * 1.2f, size}};
}

void TrailerAssist::on_gui() {
    if (!warning_) return;
    for (WarningLine& line : jack_knife_warning(glm::vec2(engine::screen_size(engine())))) {
        engine::ui::gui_label_shadowed(engine(), {line.x, line.y}, std::move(line.text),
                                       engine::Color{1.0f, 0.55f, 0.0f, 1.0f}, line.size);
    }
}

void register_trailer_assist(engine::TypeRegistry& reg) {
    reg.add<TrailerAssist>("TrailerAssist")
        .field("trailerLength", &TrailerAssist::trailerLength)
        .field("wheelbase", &TrailerAssist::wheelbase)
        .field("hitchOffset", &TrailerAssist::hitchOffset);
}

}  // namespace game
