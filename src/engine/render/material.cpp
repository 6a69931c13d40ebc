/*
 * Stores material properties by name, sending the built-in names to plain members and other
 * colours and floats to small lists searched in order. Setters replace an existing entry or append
 * one, so a name occurs at most once per list. Getters fall back to a default, and has_property()
 * tells a stored default from a missing value.
 */
#include "engine/render/material.h"

#include "engine/core/scene_object.h"
#include "engine/render/render_texture.h"

namespace engine {

namespace {
constexpr std::string_view kColor = "_Color";
constexpr std::string_view kEmission = "_EmissionColor";
constexpr std::string_view kIntensity = "_Intensity";
constexpr std::string_view kReflection = "_ReflectionTex";
}  // namespace

void Material::set_color(std::string_view property, const Color& c) {
    if (property == kColor) {
        color = c;
        return;
    }
    if (property == kEmission) {
        emission = c;
        return;
    }
    for (auto& p : colors_) {
        if (p.name == property) {
            p.value = c;
            return;
        }
    }
    // The name is copied, since the caller's view may not outlive the call. Colours and floats
    // have separate lists, so the same name can hold one of each.
    colors_.push_back({std::string(property), c});
}

Color Material::get_color(std::string_view property) const {
    if (property == kColor) return color;
    if (property == kEmission) return emission;
    for (const auto& p : colors_) {
        if (p.name == property) return p.value;
    }
    return Color::clear();
}

void Material::set_float(std::string_view property, float value) {
    if (property == kIntensity) {
        intensity = value;
        return;
    }
    for (auto& p : floats_) {
        if (p.name == property) {
            p.value = value;
            return;
        }
    }
    floats_.push_back({std::string(property), value});
}

float Material::get_float(std::string_view property) const {
    if (property == kIntensity) return intensity;
    for (const auto& p : floats_) {
        if (p.name == property) return p.value;
    }
    return 0.0f;
}

void Material::set_texture(std::string_view property, RenderTexture* tex) {
    // Only the reflection slot feeds the shader; other texture names have nothing to bind to.
    if (property == kReflection) {
        reflection_ = Handle<RenderTexture>(tex);
        // Stays set when the texture is later destroyed, so has_property() still reports the slot
        // while get_texture() returns null.
        reflective = true;
    }
}

RenderTexture* Material::get_texture(std::string_view property) const {
    return property == kReflection ? reflection_.get() : nullptr;
}

bool Material::has_property(std::string_view property) const {
    // These three are members with defaults, so they exist even on a material nobody has touched.
    if (property == kColor || property == kEmission || property == kIntensity) return true;
    if (property == kReflection) return reflective;
    for (const auto& p : colors_) {
        if (p.name == property) return true;
    }
    for (const auto& p : floats_) {
        if (p.name == property) return true;
    }
    return false;
}

RenderTexture* Material::reflection_texture() const {
    return reflection_.get();
}

}  // namespace engine
