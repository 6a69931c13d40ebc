// Paint: four colour channels per car (body, disk, rim, neon). A picker in the garage stores the
// chosen colour index for the selected car and recolours the car on display; a loader on the car
// model applies the saved index whenever the car is spawned. Colours are free.
//
// A car with no saved choice shows colour 0 of each list, not its modelled colour. A loader's
// `mat` is the paint of its channel; on our cars, built of several meshes, that paint lies on
// several renderers, so `mat` takes one material reference or a list of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/render/material_ref.h"

namespace engine {
class TypeRegistry;
}

namespace game {

enum class PaintChannel { Body, Disk, Rim, Neon };
inline constexpr std::size_t kPaintChannelCount = 4;

struct PaintChannelInfo {
    PaintChannel channel;
    std::string_view picker;  // class names
    std::string_view loader;
    std::string_view list_field;  // scene-file name of the colour list
    std::string_view key_word;    // + car index
    int last_index;               // highest saved index a loader applies
    bool on_neon_object;          // the loader is found on the object tagged "Neon", not under "Player"
};

inline constexpr PaintChannelInfo kPaintChannels[] = {
    {PaintChannel::Body, "ColorPicker", "ColorLoader", "Colors", "CarColor", 9, false},
    {PaintChannel::Disk, "ColorPickerDisk", "ColorLoaderDisk", "ColorsDisk", "DiskColor", 9, false},
    {PaintChannel::Rim, "ColorPickerJant", "ColorLoaderJant", "Colors1", "JantColor", 10, false},
    {PaintChannel::Neon, "NeonColorPicker", "NeonColorLoader", "Colors", "NeonColor", 7, true},
};
static_assert(std::size(kPaintChannels) == kPaintChannelCount);
static_assert(
    [] {
        for (std::size_t i = 0; i < kPaintChannelCount; ++i) {
            if (static_cast<std::size_t>(kPaintChannels[i].channel) != i) return false;
        }
        return true;
    }(),
    "kPaintChannels is indexed by PaintChannel");

constexpr const PaintChannelInfo& paint_channel(PaintChannel c) {
    return kPaintChannels[static_cast<std::size_t>(c)];
}

// The paint of one channel on a car model.
template <PaintChannel C>
class ColorLoaderT : public engine::Component {
public:
    /// The channel's colours; index i is colour i of the garage picker. [Default: empty]
    std::vector<engine::Color> colors;
    /// The painted materials. [Default: none]
    std::vector<engine::MaterialRef> mat;
    /// The car's index in decimal, as in the store keys ("0"). [Default: "0"]
    std::string CarID = "0";

    void start() override;
    void apply(const engine::Color& c);
};

// The garage's colour buttons of one channel.
template <PaintChannel C>
class ColorPickerT : public engine::Component {
public:
    /// The channel's colours, the same as the loaders' lists. [Default: empty]
    std::vector<engine::Color> colors;

    // Stores colour `id` for the selected car and paints the car on display with it.
    void SetColor(int id);
};

using ColorLoader = ColorLoaderT<PaintChannel::Body>;
using ColorLoaderDisk = ColorLoaderT<PaintChannel::Disk>;
using ColorLoaderJant = ColorLoaderT<PaintChannel::Rim>;
using NeonColorLoader = ColorLoaderT<PaintChannel::Neon>;
using ColorPicker = ColorPickerT<PaintChannel::Body>;
using ColorPickerDisk = ColorPickerT<PaintChannel::Disk>;
using ColorPickerJant = ColorPickerT<PaintChannel::Rim>;
using NeonColorPicker = ColorPickerT<PaintChannel::Neon>;

void register_paint(engine::TypeRegistry& reg);

}  // namespace game
