// Decoders from scene-file JSON to field types, and encoders back to the same form (what
// `parkade content dump` writes). Include this where a type is registered.
//
// Scene-file forms: int 3; float 0.5; bool true; string "x"; vec2/vec3/vec4 [x, y, z];
// rotations [x, y, z] in degrees; colours [r, g, b] or [r, g, b, a] (0..1) or "#rrggbb[aa]";
// object references "Path/To/Object" or null; component references the same path (the
// component of the field's type on that object); lists as arrays of any of these.
#pragma once

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

namespace engine {

namespace codec {
// Accepts whole numbers as well, so 3 reads as 3.0. Numbers in quotes are refused. err is written
// only on failure.
inline bool number(const nlohmann::json& j, double& out, std::string& err) {
    if (!j.is_number()) {
        err = "expected a number, got " + std::string(j.type_name());
        return false;
    }
    out = j.get<double>();
    if (!std::isfinite(out)) {
        err = "number is not finite";
        return false;
    }
    return true;
}
// The shortest decimal that reads back as the same float: 0.6f is written 0.6, not
// 0.60000002384185791.
nlohmann::json number_of(float v);
// "/Root/Child" of an object, or null.
nlohmann::json path_of(const SceneObject* o);
// A layer mask as scenes write it: -1 for every layer, else the names of its layers (or the
// number when a layer in it has no name).
nlohmann::json layer_mask_of(uint32_t mask);
// Reads N floats in a row from v. Callers pass the address of a vector's x, relying on its members
// lying next to each other.
template <int N>
nlohmann::json floats_of(const float* v) {
    nlohmann::json a = nlohmann::json::array();
    for (int i = 0; i < N; ++i) a.push_back(number_of(v[i]));
    return a;
}
// The length must match exactly; a vec3 given two numbers is an error and gets no default for z.
// Values are written as they are read, so [1, 2, "x"] leaves 1 and 2 in out before it fails. After
// a false return, out must not be used.
template <int N>
bool floats(const nlohmann::json& j, float* out, std::string& err) {
    if (!j.is_array() || j.size() != N) {
        err = "expected an array of " + std::to_string(N) + " numbers";
        return false;
    }
    for (int i = 0; i < N; ++i) {
        double d;
        if (!number(j[i], d, err)) return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}
}  // namespace codec

// Only JSON integers pass: 3.0 is refused although its value is whole.
template <>
struct FieldCodec<int> {
    static const char* label() { return "int"; }
    static bool decode(const nlohmann::json& j, int& out, RefResolver&, std::string& err) {
        if (!j.is_number_integer()) {
            err = "expected an integer, got " + std::string(j.type_name());
            return false;
        }
        // Read as 64 bits so the range can be checked before narrowing. 3000000000 fits here but
        // not in a 32-bit int, so it is reported instead of wrapping.
        const auto v = j.get<int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            err = "integer out of range";
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }
    static nlohmann::json encode(const int& v) { return v; }
};

// Precision may be lost on the way to float, but size may not.
template <>
struct FieldCodec<float> {
    static const char* label() { return "float"; }
    static bool decode(const nlohmann::json& j, float& out, RefResolver&, std::string& err) {
        double d;
        if (!codec::number(j, d, err)) return false;
        // 1e39 is a finite double, so number() lets it through, yet it is beyond the largest float
        // of about 3.4e38.
        if (std::abs(d) > std::numeric_limits<float>::max()) {
            err = "number out of float range";
            return false;
        }
        out = static_cast<float>(d);
        return true;
    }
    static nlohmann::json encode(const float& v) { return codec::number_of(v); }
};

// Strict on purpose of type: 0, 1 and "true" are errors, not converted.
template <>
struct FieldCodec<bool> {
    static const char* label() { return "bool"; }
    static bool decode(const nlohmann::json& j, bool& out, RefResolver&, std::string& err) {
        if (!j.is_boolean()) {
            err = "expected true or false, got " + std::string(j.type_name());
            return false;
        }
        out = j.get<bool>();
        return true;
    }
    static nlohmann::json encode(const bool& v) { return v; }
};

// Numbers are not turned into text, so a field holding the text 5 must be written "5" in the scene
// file.
template <>
struct FieldCodec<std::string> {
    static const char* label() { return "string"; }
    static bool decode(const nlohmann::json& j, std::string& out, RefResolver&, std::string& err) {
        if (!j.is_string()) {
            err = "expected a string, got " + std::string(j.type_name());
            return false;
        }
        out = j.get<std::string>();
        return true;
    }
    static nlohmann::json encode(const std::string& v) { return v; }
};

// The vector codecs share floats and floats_of, so they report errors alike and may leave out
// partly written when decoding fails.
template <>
struct FieldCodec<glm::vec2> {
    static const char* label() { return "vec2"; }
    static bool decode(const nlohmann::json& j, glm::vec2& out, RefResolver&, std::string& err) {
        return codec::floats<2>(j, &out.x, err);
    }
    static nlohmann::json encode(const glm::vec2& v) { return codec::floats_of<2>(&v.x); }
};
template <>
struct FieldCodec<glm::vec3> {
    static const char* label() { return "vec3"; }
    static bool decode(const nlohmann::json& j, glm::vec3& out, RefResolver&, std::string& err) {
        return codec::floats<3>(j, &out.x, err);
    }
    static nlohmann::json encode(const glm::vec3& v) { return codec::floats_of<3>(&v.x); }
};
template <>
struct FieldCodec<glm::vec4> {
    static const char* label() { return "vec4"; }
    static bool decode(const nlohmann::json& j, glm::vec4& out, RefResolver&, std::string& err) {
        return codec::floats<4>(j, &out.x, err);
    }
    static nlohmann::json encode(const glm::vec4& v) { return codec::floats_of<4>(&v.x); }
};
// Takes three angles, not the four parts of a quaternion, so a list of four is an error. The
// angles go into a local first, which keeps out unchanged on failure. Several sets of angles can
// describe one rotation, so written angles may differ from those read while meaning the same.
template <>
struct FieldCodec<glm::quat> {
    static const char* label() { return "rotation"; }
    static bool decode(const nlohmann::json& j, glm::quat& out, RefResolver&, std::string& err) {
        glm::vec3 e;
        if (!codec::floats<3>(j, &e.x, err)) return false;
        out = euler_to_quat(e);
        return true;
    }
    static nlohmann::json encode(const glm::quat& q);
};

// Needs no RefResolver, so colours can also be decoded outside a field codec.
bool decode_color(const nlohmann::json& j, Color& out, std::string& err);

template <>
struct FieldCodec<Color> {
    static const char* label() { return "color"; }
    static bool decode(const nlohmann::json& j, Color& out, RefResolver&, std::string& err) {
        return decode_color(j, out, err);
    }
    static nlohmann::json encode(const Color& c);
};

// Null is a valid value and clears the reference. The target must be findable by the resolver when
// this runs, so objects have to exist before references to them are decoded.
template <>
struct FieldCodec<ObjectRef> {
    static const char* label() { return "object"; }
    static bool decode(const nlohmann::json& j, ObjectRef& out, RefResolver& r, std::string& err) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        if (!j.is_string()) {
            err = "expected an object path or null";
            return false;
        }
        SceneObject* o = r.resolve(j.get<std::string>());
        // Asked only after the lookup failed. If the resolver tolerates the missing path, the
        // field is left empty and decoding succeeds; otherwise a mistyped path is reported.
        if (!o && r.may_stay_unresolved(j.get<std::string>())) {
            out.reset();
            return true;
        }
        if (!o) {
            err = "reference '" + j.get<std::string>() + "' names no object";
            return false;
        }
        out = ObjectRef(o);
        return true;
    }
    static nlohmann::json encode(const ObjectRef& v) { return codec::path_of(v.get()); }
};

// Follows the same steps as ObjectRef, then looks up the component by the field's type T. The path
// names only the object, so it cannot tell apart two components of the same type on it.
template <class T>
struct FieldCodec<Handle<T>> {
    static const char* label() { return "component"; }
    static bool decode(const nlohmann::json& j, Handle<T>& out, RefResolver& r, std::string& err) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        if (!j.is_string()) {
            err = "expected an object path or null";
            return false;
        }
        SceneObject* o = r.resolve(j.get<std::string>());
        if (!o && r.may_stay_unresolved(j.get<std::string>())) {
            out.reset();
            return true;
        }
        if (!o) {
            err = "reference '" + j.get<std::string>() + "' names no object";
            return false;
        }
        T* c = o->get_component<T>();
        // A tolerated path excuses a missing object, not a missing component: once the object is
        // found, it must already carry a T.
        if (!c) {
            err = "object '" + j.get<std::string>() + "' has no component of the field's type";
            return false;
        }
        out = Handle<T>(c);
        return true;
    }
    static nlohmann::json encode(const Handle<T>& v) {
        // An empty handle is written as null, which decode reads back as empty.
        const T* c = v.get();
        return codec::path_of(c ? &c->object() : nullptr);
    }
};

// Works for any element type that has a codec, including lists of lists.
template <class E>
struct FieldCodec<std::vector<E>> {
    static const char* label() {
        // Built once per element type and kept for the whole run, so the returned pointer stays
        // valid. A list of int gives "list<int>", and a list of those gives "list<list<int>>".
        static const std::string text = std::string("list<") + FieldCodec<E>::label() + ">";
        return text.c_str();
    }
    static bool decode(const nlohmann::json& j, std::vector<E>& out, RefResolver& r, std::string& err) {
        if (!j.is_array()) {
            err = "expected an array";
            return false;
        }
        // Elements gather in a temporary, so one bad element leaves the old contents of out in
        // place.
        std::vector<E> tmp;
        tmp.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            E e{};
            if (!FieldCodec<E>::decode(j[i], e, r, err)) {
                // Each level puts its index in front, so a bad value deep in a nested list reads
                // like "[1]: [0]: expected an integer, got string".
                err = "[" + std::to_string(i) + "]: " + err;
                return false;
            }
            tmp.push_back(std::move(e));
        }
        out = std::move(tmp);
        return true;
    }
    // The constraint keeps decode usable for lists whose element type has no encode. Starting from
    // array() makes an empty list come out as [], which decode accepts, whereas null would be
    // refused.
    static nlohmann::json encode(const std::vector<E>& v) requires EncodableField<E> {
        nlohmann::json a = nlohmann::json::array();
        for (const E& e : v) a.push_back(FieldCodec<E>::encode(e));
        return a;
    }
};

}  // namespace engine
