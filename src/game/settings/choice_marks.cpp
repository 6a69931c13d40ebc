/*
 * Redraws the whole row from the saved value on each Refresh, keeping no record of the previous
 * choice. Buttons must therefore store their value before calling it.
 */
#include "game/settings/choice_marks.h"

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/widgets.h"

namespace game {

void ChoiceMarks::start() {
    Refresh();
}

void ChoiceMarks::Refresh() {
    // Without a store or a key the value counts as 0, so a button standing for 0 is marked.
    const int32_t saved = engine().has_prefs() && !key.empty() ? engine().prefs().get_int(key) : 0;
    for (size_t i = 0; i < marks.size(); ++i) {
        engine::Image* img = marks[i].get();
        if (!img) continue;
        // A mark with no matching entry in `values` gets otherColor.
        const bool chosen = i < values.size() && values[i] == saved;
        img->color = chosen ? chosenColor : otherColor;
    }
    if (engine::Text* t = caption.get()) {
        // The fallback goes in first and a match overwrites it. With values 0, 1, 2 and a saved 1,
        // the caption becomes captions[1].
        t->text = otherCaption;
        for (size_t i = 0; i < values.size() && i < captions.size(); ++i)
            if (values[i] == saved) t->text = captions[i];
    }
}

void register_choice_marks(engine::TypeRegistry& reg) {
    reg.add<ChoiceMarks>("ChoiceMarks")
        .field("key", &ChoiceMarks::key)
        .field("values", &ChoiceMarks::values)
        .field("marks", &ChoiceMarks::marks)
        .field("chosenColor", &ChoiceMarks::chosenColor)
        .field("otherColor", &ChoiceMarks::otherColor)
        .field("caption", &ChoiceMarks::caption)
        .field("captions", &ChoiceMarks::captions)
        .field("otherCaption", &ChoiceMarks::otherCaption)
        .op("Refresh", &ChoiceMarks::Refresh);
}

}  // namespace game
