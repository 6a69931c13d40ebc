// The type registry: component types by name, their scene-settable fields and their
// bindable operations. The scene loader and UI event bindings go through this table only.
//
//   reg.add<ParkingBay>("ParkingBay")
//       .field("length", &ParkingBay::length)
//       .op("Reset", &ParkingBay::Reset);
//
// Field values come from JSON through FieldCodec<M> and go back to JSON through its encode();
// specialise it for a new field type. Optional modifiers after a field describe it further:
//
//   reg.add<ParkingManager>("ParkingManager")
//       .field("seconds", &ParkingManager::seconds).range(0, 59).unit("s")
//       .field("currentIndex", &CameraManager::currentIndex).index_into("cameras")
//       .field("CollisionCount", &ParkingManager::CollisionCount).state();
//
// A range is checked when a scene sets the field; a state field is read (schema, dump) but a
// scene file that sets it fails to load.
#pragma once

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class SceneObject;

// Resolves object paths while a scene file or template is being built.
class RefResolver {
public:
    virtual ~RefResolver() = default;
    // nullptr when the path names nothing.
    virtual SceneObject* resolve(std::string_view path) = 0;
    // True when a path that names nothing may stay empty: a template checked on its own cannot
    // see the scene its copies will stand in ("/HUD/..." or "../Manager").
    virtual bool may_stay_unresolved(std::string_view /*path*/) const { return false; }
    // The content folder the scene is read from, for fields that name files in it (models);
    // empty when objects are built by hand.
    virtual std::string_view content_dir() const { return {}; }
};

enum class ArgKind { None, Int, Float, Bool, String, Object };
const char* arg_kind_name(ArgKind k);

struct OpArg {
    int i = 0;
    float f = 0.0f;
    bool b = false;
    std::string s;
    SceneObject* o = nullptr;
};

struct FieldInfo {
    std::string name;
    std::string type_label;  // "int", "float", "object", "list<float>" ...
    // Sets the field from JSON; false with `error` set when the value does not fit.
    std::function<bool(Component&, const nlohmann::json&, RefResolver&, std::string& error)> set;
    // Reads the field back in its scene-file form (references as "/Root/Child" paths); empty
    // for a field that cannot be read back.
    std::function<nlohmann::json(const Component&)> get;
    std::string unit;                // "s", "m", "km/h", "deg" ...; empty when it has none
    std::optional<double> min, max;  // bounds of a number (each number of a list), inclusive...
    bool min_open = false;           // ...but for a lower bound the value must stay above
    std::string description;         // one line: what the field means to a content author
    std::string index_into;          // an index that must lie inside this list field
    bool state = false;              // run-time state: never set by a scene file

    // Empty when `value` keeps to the range, else why not ("value -3 is outside 0..3600").
    std::string range_error(const nlohmann::json& value) const;
    std::string bounds_text() const;  // "0..3600 s", "1..inf", ">0..inf kg"
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const OpArg&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract bases
    uint32_t callbacks = 0;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;

    const FieldInfo* find_field(std::string_view n) const;
    // With arg None any arity matches the first op of that name.
    const OpInfo* find_op(std::string_view n, ArgKind arg) const;
    const OpInfo* find_op_any(std::string_view n) const;
    // The value a fresh component of this type holds in `f` (null without a getter or when the
    // type cannot be created).
    nlohmann::json default_of(const FieldInfo& f) const;
};

template <class M>
struct FieldCodec;  // bool decode(const json&, M&, RefResolver&, std::string& error); static const char* label;
                    // json encode(const M&) (optional: without it the field cannot be read back)

template <class M>
concept EncodableField = requires(const M& m) {
    { FieldCodec<M>::encode(m) } -> std::convertible_to<nlohmann::json>;
};

template <class T>
class TypeBuilder;

class TypeRegistry {
public:
    static TypeRegistry& global();

    template <class T>
    TypeBuilder<T> add(std::string name);

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index t) const;
    template <class T>
    const TypeInfo* find() const {
        return find(std::type_index(typeid(T)));
    }
    std::vector<std::string> names() const;

    // Builds a component of a registered type; nullptr for unknown or abstract names.
    std::unique_ptr<Component> create(std::string_view name) const;

    TypeInfo& insert(TypeInfo info);

private:
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> by_name_;
    std::map<std::type_index, TypeInfo*> by_type_;
};

template <class A>
struct ArgTraits;
template <>
struct ArgTraits<int> {
    static constexpr ArgKind kind = ArgKind::Int;
    static int get(const OpArg& a) { return a.i; }
};
template <>
struct ArgTraits<float> {
    static constexpr ArgKind kind = ArgKind::Float;
    static float get(const OpArg& a) { return a.f; }
};
template <>
struct ArgTraits<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
    static bool get(const OpArg& a) { return a.b; }
};
template <>
struct ArgTraits<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
    static std::string get(const OpArg& a) { return a.s; }
};
template <>
struct ArgTraits<const std::string&> {
    static constexpr ArgKind kind = ArgKind::String;
    static const std::string& get(const OpArg& a) { return a.s; }
};
template <>
struct ArgTraits<SceneObject*> {
    static constexpr ArgKind kind = ArgKind::Object;
    static SceneObject* get(const OpArg& a) { return a.o; }
};

// Reports a mistake in a type's registration and stops: the registry is built before anything
// runs, so the first start of any build shows it.
[[noreturn]] void registration_fault(const std::string& type, const std::string& what);

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // A scene-settable field. C may be a base class of T.
    template <class M, class C>
    TypeBuilder& field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = std::move(name);
        f.type_label = FieldCodec<M>::label();
        f.set = [member](Component& c, const nlohmann::json& j, RefResolver& r, std::string& err) {
            return FieldCodec<M>::decode(j, static_cast<T&>(c).*member, r, err);
        };
        if constexpr (EncodableField<M>) {
            f.get = [member](const Component& c) -> nlohmann::json {
                return FieldCodec<M>::encode(static_cast<const T&>(c).*member);
            };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }
    // A field with its own decoder (for values that need conversion or validation), and the
    // reader that gives its value back in the same form.
    TypeBuilder& field_custom(std::string name, std::string label,
                              std::function<bool(T&, const nlohmann::json&, RefResolver&, std::string&)> set,
                              std::function<nlohmann::json(const T&)> get = {}) {
        FieldInfo f;
        f.name = std::move(name);
        f.type_label = std::move(label);
        f.set = [set = std::move(set)](Component& c, const nlohmann::json& j, RefResolver& r, std::string& err) {
            return set(static_cast<T&>(c), j, r, err);
        };
        if (get) {
            f.get = [get = std::move(get)](const Component& c) { return get(static_cast<const T&>(c)); };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // Modifiers of the field registered last.
    // The reader of a custom field (the same as field_custom's last argument).
    TypeBuilder& reads(std::function<nlohmann::json(const T&)> get) {
        last().get = [get = std::move(get)](const Component& c) { return get(static_cast<const T&>(c)); };
        return *this;
    }
    TypeBuilder& range(double lo, double hi) {
        last().min = lo;
        last().max = hi;
        return *this;
    }
    TypeBuilder& at_least(double lo) {
        last().min = lo;
        return *this;
    }
    // The value must be greater than `lo` (a mass, a size).
    TypeBuilder& above(double lo) {
        last().min = lo;
        last().min_open = true;
        return *this;
    }
    // One line for `content schema` and docs/components.md.
    TypeBuilder& describe(std::string_view text) {
        last().description = text;
        return *this;
    }
    TypeBuilder& unit(std::string_view u) {
        last().unit = u;
        return *this;
    }
    TypeBuilder& index_into(std::string_view list_field) {
        last().index_into = list_field;
        return *this;
    }
    TypeBuilder& state() {
        last().state = true;
        return *this;
    }

    template <class C>
    TypeBuilder& op(std::string name, void (C::*fn)()) {
        static_assert(std::is_base_of_v<C, T>);
        info_.ops.push_back(
            OpInfo{std::move(name), ArgKind::None, [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    template <class C, class A>
    TypeBuilder& op(std::string name, void (C::*fn)(A)) {
        static_assert(std::is_base_of_v<C, T>);
        info_.ops.push_back(OpInfo{std::move(name), ArgTraits<A>::kind, [fn](Component& c, const OpArg& a) {
                                       (static_cast<T&>(c).*fn)(ArgTraits<A>::get(a));
                                   }});
        return *this;
    }

    // Copies the fields and operations of a registered base type.
    template <class B>
    TypeBuilder& inherit() {
        static_assert(std::is_base_of_v<B, T>);
        if (const TypeInfo* b = TypeRegistry::global().find<B>()) {
            info_.fields.insert(info_.fields.end(), b->fields.begin(), b->fields.end());
            info_.ops.insert(info_.ops.end(), b->ops.begin(), b->ops.end());
        }
        return *this;
    }

    TypeInfo& info() { return info_; }

private:
    FieldInfo& last() {
        // A modifier before any field is a registration mistake, found at the first start.
        if (info_.fields.empty()) registration_fault(info_.name, "a field modifier comes before any field");
        return info_.fields.back();
    }
    TypeInfo& info_;
};

template <class T>
TypeBuilder<T> TypeRegistry::add(std::string name) {
    TypeInfo info;
    info.name = std::move(name);
    info.type = std::type_index(typeid(T));
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        info.callbacks = callback_mask_of<T>();
    }
    return TypeBuilder<T>(insert(std::move(info)));
}

}  // namespace engine
