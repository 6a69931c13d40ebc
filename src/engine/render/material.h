// Materials: the look of a mesh as named colour, float and texture properties.
//
// The game addresses properties by name ("_Color", "_EmissionColor", "_Intensity",
// "_ReflectionTex"). The three the forward shader reads every draw live in plain members, so
// drawing never looks a name up; any other name goes to a small list and is kept for the
// game to read back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/handle.h"

namespace engine {

class RenderTexture;

class Material {
public:
    /// Shown in logs and tools only. [Default: ""]
    std::string name;
    /// Main colour ("_Color"); alpha below 1 draws the mesh see-through. [Range: 0..1] [Default: white]
    Color color = Color::white();
    /// Glow added on top of lighting ("_EmissionColor"). [Range: >= 0, HDR] [Default: black]
    Color emission = Color::black();
    /// Scales the glow ("_Intensity"): brake-light materials dim it to 0. [Range: >= 0] [Default: 1]
    float intensity = 1.0f;
    /// Image multiplied into the colour: a name under content/textures/ ("brick" finds brick.png
    /// or brick.jpg). An unreadable image is logged once and the colour alone is drawn. [Default: "" none]
    std::string texture;
    /// Colour and glow only, no lighting (markings, lamps). [Default: false]
    bool unlit = false;
    /// The material shows a planar reflection handed in as "_ReflectionTex". [Default: false]
    bool reflective = false;

    // Named properties ---------------------------------------------------------------------
    void set_color(std::string_view property, const Color& c);
    // A missing colour reads as black (0, 0, 0, 0).
    Color get_color(std::string_view property) const;
    void set_float(std::string_view property, float value);
    // A missing float reads as 0.
    float get_float(std::string_view property) const;
    // Texture properties hold a weak reference: a destroyed texture reads as none.
    void set_texture(std::string_view property, RenderTexture* texture);
    RenderTexture* get_texture(std::string_view property) const;
    bool has_property(std::string_view property) const;

    // The reflection the shader projects onto the surface (set through "_ReflectionTex").
    RenderTexture* reflection_texture() const;

private:
    struct ColorProp {
        std::string name;
        Color value;
    };
    struct FloatProp {
        std::string name;
        float value;
    };
    std::vector<ColorProp> colors_;
    std::vector<FloatProp> floats_;
    Handle<RenderTexture> reflection_;
};

}  // namespace engine
