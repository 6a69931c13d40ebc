// Shows which of a row of choice buttons holds the value saved under a key: the chosen
// button's picture takes `chosenColor`, the others `otherColor`, and an optional caption names
// the choice. The options screen's steering buttons (wheel, arrows, tilt) and the main menu's
// sound button use it, so a press visibly changes the choice. It reads the store when it
// starts and whenever `Refresh` is called (the buttons call it after storing).
#pragma once

#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Image;
class Text;
class TypeRegistry;
}  // namespace engine

namespace game {

class ChoiceMarks : public engine::Component {
public:
    /// Preference-store key of the choice. [Default: ""]
    std::string key;
    /// The value each button stands for, in the order of `marks`. [Default: none]
    std::vector<int> values;
    /// The buttons' pictures. [Default: none]
    std::vector<engine::Handle<engine::Image>> marks;
    /// Picture of the chosen button. [Default: #f5a623]
    engine::Color chosenColor{0.961f, 0.651f, 0.137f, 1.0f};
    /// Picture of the other buttons. [Default: #4a5163]
    engine::Color otherColor{0.290f, 0.318f, 0.388f, 1.0f};
    /// Label naming the choice; optional. [Default: none]
    engine::Handle<engine::Text> caption;
    /// What `caption` reads for each of `values`. [Default: none]
    std::vector<std::string> captions;
    /// What `caption` reads when the saved value is none of `values`. [Default: ""]
    std::string otherCaption;

    void start() override;
    // Marks the button whose value is saved under `key` (a missing key reads as 0).
    void Refresh();
};

void register_choice_marks(engine::TypeRegistry& reg);

}  // namespace game
