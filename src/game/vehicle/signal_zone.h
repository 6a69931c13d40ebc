// Turn-signal zones for the scripted traffic cars, and the zone that gives traffic cars real
// physics only while the player is near.
//
// Each car colour has a pair of zones: the "on" zone before a turn shows that colour's blinking
// signal, the "off" zone after it hides it again. All cars of one colour share a tag, so any of
// them switches the colour's zones. The pairs differ only in class names and tag, so they are
// one class template over the table kSignalColours.
#pragma once

#include <cstddef>
#include <iterator>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"

namespace engine {
class MeshRenderer;
class Rigidbody;
class TypeRegistry;
}  // namespace engine

namespace game {

enum class SignalColour { Beyaz, Kirmizi, Mavi, Mor, Pembe, Sari, Turuncu, Yesil, Count };

struct SignalColourNames {
    const char* on;   // class name of the zone that starts the signal
    const char* off;  // class name of the zone that stops it
    const char* tag;  // tag shared by the traffic cars of this colour
};

// The orange cars carry a tag of their own wording ("...SolSinyal").
inline constexpr SignalColourNames kSignalColours[] = {
    {"beyazArabaSinyal", "beyazArabaSinyalKapat", "beyazArabaSinyal"},
    {"kirmiziArabaSinyal1", "kirmiziArabaSinyalKapat", "kirmiziArabaSinyal"},
    {"maviArabaSinyal", "maviiArabaSinyalKapat", "maviArabaSinyal"},
    {"morArabaSinyal", "morArabaSinyalKapat", "morArabaSinyal"},
    {"pembeArabaSinyal", "pembeArabaSinyalKapat", "pembeArabaSinyal"},
    {"sariArabaSinyal", "sariArabaSinyalKapat", "sariArabaSinyal"},
    {"turuncuArabaSinyal", "turuncuArabaSinyalKapat", "turuncuArabaSolSinyal"},
    {"yesilArabaSinyal", "yesilArabaSinyalKapat", "yesilArabaSinyal"},
};
static_assert(std::size(kSignalColours) == static_cast<std::size_t>(SignalColour::Count));

template <SignalColour C, bool On>
class SignalZone : public engine::Component {
public:
    static constexpr const SignalColourNames& names() { return kSignalColours[static_cast<std::size_t>(C)]; }

    /// The blinking signal of one traffic car of this colour. [Default: none]
    engine::ObjectRef Sinyal;

    void start() override {
        if (!On) return;
        if (engine::SceneObject* s = Sinyal.get()) s->set_active(false);
    }
    void on_trigger_enter(engine::Collider& other) override {
        if (!other.object().compare_tag(names().tag)) return;
        if (engine::SceneObject* s = Sinyal.get()) s->set_active(On);
    }
};

using beyazArabaSinyal = SignalZone<SignalColour::Beyaz, true>;
using beyazArabaSinyalKapat = SignalZone<SignalColour::Beyaz, false>;
using kirmiziArabaSinyal1 = SignalZone<SignalColour::Kirmizi, true>;
using kirmiziArabaSinyalKapat = SignalZone<SignalColour::Kirmizi, false>;
using maviArabaSinyal = SignalZone<SignalColour::Mavi, true>;
using maviiArabaSinyalKapat = SignalZone<SignalColour::Mavi, false>;
using morArabaSinyal = SignalZone<SignalColour::Mor, true>;
using morArabaSinyalKapat = SignalZone<SignalColour::Mor, false>;
using pembeArabaSinyal = SignalZone<SignalColour::Pembe, true>;
using pembeArabaSinyalKapat = SignalZone<SignalColour::Pembe, false>;
using sariArabaSinyal = SignalZone<SignalColour::Sari, true>;
using sariArabaSinyalKapat = SignalZone<SignalColour::Sari, false>;
using turuncuArabaSinyal = SignalZone<SignalColour::Turuncu, true>;
using turuncuArabaSinyalKapat = SignalZone<SignalColour::Turuncu, false>;
using yesilArabaSinyal = SignalZone<SignalColour::Yesil, true>;
using yesilArabaSinyalKapat = SignalZone<SignalColour::Yesil, false>;

// A traffic car is kinematic (follows its route exactly) until the player comes close; then it
// becomes a real body that the player can push.
class trafikArabaFizik : public engine::Component {
public:
    /// The traffic car's body. [Default: none]
    engine::Handle<engine::Rigidbody> rb;

    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;

private:
    int player_colliders_inside_ = 0;
};

// The blinking turn signal a zone shows and hides: while its object is shown, the lamp's glow
// goes on and off every `halfPeriod` seconds, starting lit.
class SignalBlink : public engine::Component {
public:
    /// The glowing part of the signal. [Default: none]
    engine::Handle<engine::MeshRenderer> lamp;
    /// Seconds lit, then seconds dark. [Units: s] [Default: 0.4]
    float halfPeriod = 0.4f;
    /// Glow while lit. [Default: amber]
    engine::Color glow{1.0f, 0.55f, 0.0f, 1.0f};

    void on_enable() override;
    void update() override;

private:
    void light(bool on);
    float clock_ = 0.0f;
    bool lit_ = false;
};

void register_signal_types(engine::TypeRegistry& reg);

}  // namespace game
