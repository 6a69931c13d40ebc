/*
 * Registers the UI components with the type registry, giving each a type name, its data members
 * under string keys and, for some, callable operations. Bindings find these entries by name:
 * call_binding matches the component's type name, then looks the operation up in its TypeInfo, so
 * a string renamed here breaks bindings that still use the old one. Fields are plain member
 * pointers, so a write through one skips the clamping and change callbacks of the setters.
 */
#include "engine/core/field_codec.h"
#include "engine/core/type_registry.h"
#include "engine/engine_types.h"
#include "engine/ui/binding_codec.h"
#include "engine/ui/widgets.h"

namespace engine {

void register_ui_types(TypeRegistry& reg) {
    reg.add<Canvas>("Canvas")
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("expand", &Canvas::expand)
        .field("avoidBanners", &Canvas::avoidBanners)
        .field("sortOrder", &Canvas::sortOrder);
    // The limit belongs to the field just before it, keyGroup, so a field inserted between them
    // would take it over.
    reg.add<RectTransform>("RectTransform")
        .field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .field("pivot", &RectTransform::pivot)
        .field("keyNavigation", &RectTransform::keyNavigation)
        .field("keyGroup", &RectTransform::keyGroup)
        .at_least(0);
    reg.add<Text>("Text")
        .field("text", &Text::text)
        .field("color", &Text::color)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("bold", &Text::bold);
    reg.add<Image>("Image")
        .field("color", &Image::color)
        .field("sprite", &Image::sprite)
        .field("cornerRadius", &Image::cornerRadius)
        .field("fillAmount", &Image::fillAmount)
        .field("rotation", &Image::rotation)
        .unit("degrees")
        .field("raycastTarget", &Image::raycastTarget);
    reg.add<Button>("Button")
        .field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("cancel", &Button::cancel)
        .op("click", &Button::click);
    reg.add<EventTrigger>("EventTrigger")
        .field("onPointerDown", &EventTrigger::onPointerDown)
        .field("onPointerUp", &EventTrigger::onPointerUp)
        .op("pointer_down", &EventTrigger::pointer_down)
        .op("pointer_up", &EventTrigger::pointer_up);
    // set_is_on stores the state before calling bindings and ignores an equal one, so two toggles
    // bound to each other stop after one round.
    reg.add<Toggle>("Toggle")
        .field("isOn", &Toggle::isOn)
        .field("interactable", &Toggle::interactable)
        .field("onValueChanged", &Toggle::onValueChanged)
        .op("set_is_on", &Toggle::set_is_on);
    reg.add<Slider>("Slider")
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("value", &Slider::value)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("interactable", &Slider::interactable)
        .field("onValueChanged", &Slider::onValueChanged)
        .op("set_value", &Slider::set_value);
    // A slider bound to set_value without its own argument passes its value rounded, so 1.6
    // selects entry 2; with two options that clamps to 1.
    reg.add<Dropdown>("Dropdown")
        .field("options", &Dropdown::options)
        .field("value", &Dropdown::value)
        .field("interactable", &Dropdown::interactable)
        .field("onValueChanged", &Dropdown::onValueChanged)
        .op("set_value", &Dropdown::set_value);
}

}  // namespace engine
