// Scene-file form of a widget binding, checked when the scene loads:
//
//   "onClick": [{"target": "Menu/LevelSelect", "component": "LevelSelect2", "op": "SelectLevel", "arg": 3}]
//
// "arg" is an int, a float, a bool, a string or {"object": "Path"}; without it the operation
// gets the widget's own value (slider float, toggle bool, drop-down index) or nothing. The
// load fails, naming what is wrong, unless the target object exists, carries the component,
// and the component has that operation for that kind of argument.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/widgets.h"

namespace engine {

namespace binding_codec {

// Which operations of that name exist, for the error text ("takes int", "takes none or float").
inline std::string kinds_of(const TypeInfo& info, const std::string& op) {
    std::string out;
    for (const OpInfo& o : info.ops) {
        if (o.name != op) continue;
        if (!out.empty()) out += " or ";
        out += arg_kind_name(o.arg);
    }
    return out;
}

}  // namespace binding_codec

template <>
struct FieldCodec<Binding> {
    static const char* label() { return "binding"; }
    static bool decode(const nlohmann::json& j, Binding& out, RefResolver& r, std::string& err) {
        if (!j.is_object()) {
            err = "expected a binding {\"target\", \"component\", \"op\"[, \"arg\"]}";
            return false;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (k != "target" && k != "component" && k != "op" && k != "arg") {
                err = "unknown binding key '" + k + "'";
                return false;
            }
        }
        auto text = [&](const char* key, std::string& value) {
            auto it = j.find(key);
            if (it == j.end() || !it->is_string() || it->get<std::string>().empty()) {
                err = std::string("binding needs a \"") + key + "\" string";
                return false;
            }
            value = it->get<std::string>();
            return true;
        };
        std::string target_path, component, op;
        if (!text("target", target_path) || !text("component", component) || !text("op", op)) return false;

        SceneObject* target = r.resolve(target_path);
        if (!target && r.may_stay_unresolved(target_path)) {
            out = Binding{};
            out.component = component;
            out.op = op;
            return true;
        }
        if (!target) {
            err = "binding target '" + target_path + "' names no object";
            return false;
        }
        const TypeInfo* info = TypeRegistry::global().find(component);
        if (!info) {
            err = "binding names unknown component type '" + component + "'";
            return false;
        }
        bool has = false;
        for (const auto& c : target->components()) has = has || c->type_name() == component;
        if (!has) {
            err = "binding target '" + target_path + "' has no component " + component;
            return false;
        }

        Binding b;
        b.target = ObjectRef(target);
        b.component = component;
        b.op = op;
        ArgKind kind = ArgKind::None;
        if (auto a = j.find("arg"); a != j.end()) {
            if (a->is_boolean()) {
                kind = ArgKind::Bool;
                b.bool_arg = a->get<bool>();
            } else if (a->is_number_integer()) {
                // A whole number suits an int operation, or a float one when that is all there is.
                if (!FieldCodec<int>::decode(*a, b.int_arg, r, err)) return false;
                kind = ArgKind::Int;
                if (!info->find_op(op, ArgKind::Int) && info->find_op(op, ArgKind::Float)) kind = ArgKind::Float;
                b.float_arg = static_cast<float>(b.int_arg);
            } else if (a->is_number()) {
                if (!FieldCodec<float>::decode(*a, b.float_arg, r, err)) return false;
                kind = ArgKind::Float;
            } else if (a->is_string()) {
                kind = ArgKind::String;
                b.string_arg = a->get<std::string>();
            } else if (a->is_object() && a->size() == 1 && a->contains("object")) {
                kind = ArgKind::Object;
                if (!FieldCodec<ObjectRef>::decode((*a)["object"], b.object_arg, r, err)) {
                    err = "binding arg: " + err;
                    return false;
                }
            } else {
                err = "binding arg must be an int, float, bool, string or {\"object\": \"Path\"}";
                return false;
            }
        }
        b.arg_kind = static_cast<int>(kind);
        const OpInfo* found = kind == ArgKind::None ? info->find_op_any(op) : info->find_op(op, kind);
        if (!found) {
            const std::string have = binding_codec::kinds_of(*info, op);
            err = component + " has no operation '" + op + "'" +
                  (have.empty() ? std::string()
                                : std::string(" taking ") + arg_kind_name(kind) + " (it takes " + have + ")");
            return false;
        }
        out = std::move(b);
        return true;
    }
    static nlohmann::json encode(const Binding& b) {
        nlohmann::json j = {{"target", codec::path_of(b.target.get())}, {"component", b.component}, {"op", b.op}};
        switch (static_cast<ArgKind>(b.arg_kind)) {
            case ArgKind::None:
                break;
            case ArgKind::Int:
                j["arg"] = b.int_arg;
                break;
            case ArgKind::Float:
                // A float operation reached by a whole number keeps reading as one.
                j["arg"] = codec::number_of(b.float_arg);
                break;
            case ArgKind::Bool:
                j["arg"] = b.bool_arg;
                break;
            case ArgKind::String:
                j["arg"] = b.string_arg;
                break;
            case ArgKind::Object:
                j["arg"] = {{"object", codec::path_of(b.object_arg.get())}};
                break;
        }
        return j;
    }
};

}  // namespace engine
