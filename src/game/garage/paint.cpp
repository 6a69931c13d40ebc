/*
 * Saves a chosen colour index per car and channel and puts colours on materials. The picker's
 * SetColor() writes the index and paints the displayed car at once; the loader's start() reads the
 * index later and paints from its own list. The two meet only through the store key and apply(),
 * so the order of both colour lists must agree. What differs between channels comes from their
 * PaintChannelInfo rows.
 */
#include "game/garage/paint.h"

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/pref_store.h"
#include "game/game_state/pack.h"

namespace game {

template <PaintChannel C>
void ColorLoaderT<C>::start() {
    const PaintChannelInfo& info = paint_channel(C);
    std::string key(info.key_word);
    key += CarID;
    // A body loader with CarID "2" reads "CarColor2". The digits must be written as the picker's
    // key has them: "02" would name another key.
    const int v = engine().prefs().get_int(key);
    // Outside the channel's range (or the list) the material keeps its colour.
    if (v < 0 || v > info.last_index || static_cast<std::size_t>(v) >= colors.size()) return;
    apply(colors[static_cast<std::size_t>(v)]);
}

template <PaintChannel C>
void ColorLoaderT<C>::apply(const engine::Color& c) {
    for (const engine::MaterialRef& m : mat) {
        if (engine::Material* material = m.get()) material->color = c;
    }
}

template <PaintChannel C>
void ColorPickerT<C>::SetColor(int id) {
    const PaintChannelInfo& info = paint_channel(C);
    if (id < 0 || static_cast<std::size_t>(id) >= colors.size()) {
        engine::log::warning(std::string(info.picker) + ": colour " + std::to_string(id) + " is not in its list of " +
                             std::to_string(colors.size()));
        return;
    }
    engine::PrefStore& prefs = engine().prefs();
    // Stored before a loader is looked for, so the choice is kept even when no car is on display.
    prefs.set_int(indexed_key(info.key_word, prefs.get_int(keys::kCarId)), id);

    ColorLoaderT<C>* loader = nullptr;
    if (info.on_neon_object) {
        // With no object tagged "Neon" nothing is repainted; the search under "Player" is for the
        // other channels.
        if (engine::SceneObject* neon = engine().find_with_tag("Neon")) loader = neon->get_component<ColorLoaderT<C>>();
    } else if (engine::SceneObject* car = engine().find_with_tag("Player")) {
        loader = car->get_component_in_children<ColorLoaderT<C>>(true);
    }
    if (loader) loader->apply(colors[static_cast<std::size_t>(id)]);
}

namespace {

// `mat` takes one material reference or a list.
template <PaintChannel C>
bool decode_mat(ColorLoaderT<C>& l, const nlohmann::json& j, engine::RefResolver& r, std::string& err) {
    if (j.is_array()) return engine::FieldCodec<std::vector<engine::MaterialRef>>::decode(j, l.mat, r, err);
    engine::MaterialRef one;
    if (!engine::FieldCodec<engine::MaterialRef>::decode(j, one, r, err)) return false;
    // Cleared first so that a single reference replaces what the list held; one without a renderer
    // leaves it empty.
    l.mat.clear();
    if (one.renderer) l.mat.push_back(one);
    return true;
}

template <PaintChannel C>
void register_channel(engine::TypeRegistry& reg) {
    const PaintChannelInfo& info = paint_channel(C);
    using L = ColorLoaderT<C>;
    using P = ColorPickerT<C>;
    reg.add<P>(std::string(info.picker)).field(std::string(info.list_field), &P::colors).op("SetColor", &P::SetColor);
    reg.add<L>(std::string(info.loader))
        .field(std::string(info.list_field), &L::colors)
        .field_custom("mat", "material or list<material>", decode_mat<C>)
        .reads([](const L& l) { return engine::FieldCodec<std::vector<engine::MaterialRef>>::encode(l.mat); })
        .field("CarID", &L::CarID);
}

}  // namespace

void register_paint(engine::TypeRegistry& reg) {
    register_channel<PaintChannel::Body>(reg);
    register_channel<PaintChannel::Disk>(reg);
    register_channel<PaintChannel::Rim>(reg);
    register_channel<PaintChannel::Neon>(reg);
}

// The member functions are defined in this source file, so these instantiations supply the code
// other files link to. A new channel needs its pair here and a call in register_paint().
template class ColorLoaderT<PaintChannel::Body>;
template class ColorLoaderT<PaintChannel::Disk>;
template class ColorLoaderT<PaintChannel::Rim>;
template class ColorLoaderT<PaintChannel::Neon>;
template class ColorPickerT<PaintChannel::Body>;
template class ColorPickerT<PaintChannel::Disk>;
template class ColorPickerT<PaintChannel::Rim>;
template class ColorPickerT<PaintChannel::Neon>;

}  // namespace game
