/*
 * Shows a car's saved parts by switching scene objects on and off. start() builds the key from
 * carID and the category's word, repairs the saved number against variant_count() and passes it to
 * fit(), which the group and list templates implement in their own ways. Nothing here writes to
 * the store: fit() changes only what is shown, so a part can be previewed without being saved.
 */
#include "game/garage/part_fitting.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/pref_store.h"

namespace game {

void PartFitting::start() {
    const std::string_view word = item_type_info(item_type()).key_word;
    const int saved = engine().prefs().get_int(garage_keys::fitted_item(carID, word));
    // With 12 rim groups a saved 12 is out of range, so rim 0 is shown; the store still holds 12.
    fit(repair_saved_choice(saved, variant_count(), type_name(), "fitted " + std::string(word)));
}

template <const GroupFittingTraits& Tr>
void GroupFitting<Tr>::Set(int id, bool state) {
    if (id < 0 || id >= Tr.groups) return;
    for (const engine::ObjectRef& ref : groups[static_cast<std::size_t>(id)]) {
        if (engine::SceneObject* o = ref.get()) o->set_active(state);
    }
}

template <const GroupFittingTraits& Tr>
void GroupFitting<Tr>::fit(int id) {
    if (id < 0 || id >= Tr.groups) return;
    // Hiding comes first because the chosen group can be among those hidden. Fitting extra 2 hides
    // groups 0 to 6, then shows 2; groups 7 to 10 stay as they were.
    for (int g = 0; g < Tr.hidden_by_fit; ++g) Set(g, false);
    Set(id, true);
}

template <const ListFittingTraits& Tr>
void ListFitting<Tr>::Set(int id, bool state) {
    for (const engine::ObjectRef& ref : variants) {
        if (engine::SceneObject* o = ref.get()) o->set_active(false);
    }
    // By now the whole list is hidden, so an id outside it leaves no variant shown.
    if (id < 0 || static_cast<std::size_t>(id) >= variants.size()) return;
    if (engine::SceneObject* o = variants[static_cast<std::size_t>(id)].get()) o->set_active(state);
}

namespace {

template <class T>
void register_group_fitting(engine::TypeRegistry& reg) {
    auto b = reg.add<T>(std::string(T::kTraits.class_name));
    b.field("carID", &T::carID);
    for (int g = 0; g < T::kTraits.groups; ++g) {
        // A member pointer cannot name one element of the groups array, so each group gets its own
        // decoder and reader. Both copy g, because the loop variable is gone by the time a scene
        // is read.
        b.field_custom(std::string(T::kTraits.group_stem) + std::to_string(g), "list<object>",
                       [g](T& t, const nlohmann::json& j, engine::RefResolver& r, std::string& err) {
                           return engine::FieldCodec<std::vector<engine::ObjectRef>>::decode(
                               j, t.groups[static_cast<std::size_t>(g)], r, err);
                       })
            .reads([g](const T& t) {
                return engine::FieldCodec<std::vector<engine::ObjectRef>>::encode(
                    t.groups[static_cast<std::size_t>(g)]);
            });
    }
}

// Two-argument operations are not bindable; Set(id, state) is called from code.
template <class T>
void register_list_fitting(engine::TypeRegistry& reg) {
    reg.add<T>(std::string(T::kTraits.class_name))
        .field("carID", &T::carID)
        .field(std::string(T::kTraits.list_field), &T::variants);
}

}  // namespace

void register_part_fittings(engine::TypeRegistry& reg) {
    register_group_fitting<T_Rings>(reg);
    register_group_fitting<T_Extras>(reg);
    register_group_fitting<T_Extrasiki>(reg);
    register_list_fitting<T_Roof>(reg);
    register_list_fitting<T_Spoiler>(reg);
    register_list_fitting<T_Doku>(reg);
}

template class GroupFitting<kRingsTraits>;
template class GroupFitting<kExtrasTraits>;
template class GroupFitting<kExtrasikiTraits>;
template class ListFitting<kRoofTraits>;
template class ListFitting<kSpoilerTraits>;
template class ListFitting<kDokuTraits>;

}  // namespace game
