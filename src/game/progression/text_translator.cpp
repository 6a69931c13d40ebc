/*
 * Looks up the text for `key` once, at start, so a later change of key or language does not reach
 * the label by itself.
 */
#include "game/progression/text_translator.h"

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/kit/localization.h"
#include "engine/ui/widgets.h"

namespace game {

void TextTranslator::start() {
    if (auto* label = object().get_component<engine::Text>()) label->text = engine().localization().text(key);
}

void register_text_translator(engine::TypeRegistry& reg) {
    reg.add<TextTranslator>("TextTranslator").field("key", &TextTranslator::key);
}

}  // namespace game
