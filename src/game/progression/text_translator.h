// Fills the text label on its own object with the current language's text for `key`.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class TextTranslator : public engine::Component {
public:
    /// Localisation key of the label's text. [Default: ""]
    std::string key;

    void start() override;
};

void register_text_translator(engine::TypeRegistry& reg);

}  // namespace game
