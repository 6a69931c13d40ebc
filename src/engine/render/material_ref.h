// A scene-settable reference to a material: the material of a mesh renderer on some object.
//
// Game components that change a material they do not own (a brake lamp's glow, a car paint
// loader) hold one of these. Scene form: "Path/To/Object" (its renderer's first material),
// {"object": "Path/To/Object", "index": 1} for another slot, or null.
#pragma once

#include <string>

#include "engine/core/field_codec.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

struct MaterialRef {
    Handle<MeshRenderer> renderer;
    int index = 0;

    MaterialRef() = default;
    explicit MaterialRef(MeshRenderer* r, int slot = 0) : renderer(r), index(slot) {}
    // nullptr once the renderer is gone or the slot does not exist.
    Material* get() const {
        MeshRenderer* r = renderer.get();
        if (!r || index < 0 || static_cast<size_t>(index) >= r->materials().size()) return nullptr;
        return &r->materials()[static_cast<size_t>(index)];
    }
    Material* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
};

template <>
struct FieldCodec<MaterialRef> {
    static const char* label() { return "material"; }
    static bool decode(const nlohmann::json& j, MaterialRef& out, RefResolver& r, std::string& err) {
        if (j.is_null()) {
            out = MaterialRef();
            return true;
        }
        std::string path;
        int index = 0;
        if (j.is_string()) {
            path = j.get<std::string>();
        } else if (j.is_object() && j.contains("object") && j["object"].is_string()) {
            path = j["object"].get<std::string>();
            for (const auto& [key, value] : j.items()) {
                if (key != "object" && key != "index") {
                    err = "unknown material reference key '" + key + "'";
                    return false;
                }
            }
            if (j.contains("index") && !FieldCodec<int>::decode(j["index"], index, r, err)) return false;
        } else {
            err = "expected an object path, {\"object\": path, \"index\": n} or null";
            return false;
        }
        SceneObject* o = r.resolve(path);
        if (!o && r.may_stay_unresolved(path)) {
            out = MaterialRef();
            return true;
        }
        if (!o) {
            err = "reference '" + path + "' names no object";
            return false;
        }
        auto* mr = o->get_component<MeshRenderer>();
        if (!mr) {
            err = "object '" + path + "' has no MeshRenderer";
            return false;
        }
        if (index < 0 || static_cast<size_t>(index) >= mr->materials().size()) {
            err = "object '" + path + "' has no material " + std::to_string(index);
            return false;
        }
        out = MaterialRef(mr, index);
        return true;
    }
    static nlohmann::json encode(const MaterialRef& m) {
        const MeshRenderer* r = m.renderer.get();
        if (!r) return nullptr;
        if (m.index == 0) return codec::path_of(&r->object());
        return {{"object", codec::path_of(&r->object())}, {"index", m.index}};
    }
};

}  // namespace engine
