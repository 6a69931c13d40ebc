/*
 * Holds the descriptions of component types and answers questions about them: lookup by name or
 * C++ type, range checks, default values and new components. insert() files each TypeInfo twice,
 * owned in the name map and pointed to from the type map, and create() links each component it
 * builds to its entry. The rest converts values: decode_color() reads a colour from JSON, while
 * the codec functions write numbers, layer masks, object paths, rotations and colours in a form
 * meant for scene files.
 */
#include "engine/core/type_registry.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/field_codec.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"

namespace engine {

const char* arg_kind_name(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "none";
        case ArgKind::Int:
            return "int";
        case ArgKind::Float:
            return "float";
        case ArgKind::Bool:
            return "bool";
        case ArgKind::String:
            return "string";
        case ArgKind::Object:
            return "object";
    }
    return "?";
}

// Null when no field has the name. The result points into the fields vector, so registering
// another field on this type can leave it dangling.
const FieldInfo* TypeInfo::find_field(std::string_view n) const {
    // Later entries win: a derived type may re-register a base field under the same name.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        if (it->name == n) return &*it;
    }
    return nullptr;
}

// Name and argument kind must both match exactly, None included. Among duplicates the earliest
// registered wins, the reverse of find_field().
const OpInfo* TypeInfo::find_op(std::string_view n, ArgKind arg) const {
    for (const auto& o : ops) {
        if (o.name == n && o.arg == arg) return &o;
    }
    return nullptr;
}

const OpInfo* TypeInfo::find_op_any(std::string_view n) const {
    for (const auto& o : ops) {
        if (o.name == n) return &o;
    }
    return nullptr;
}

namespace {

// Shortest text that reads back as the same double: 3600 gives "3600", 0.1 gives "0.1". to_chars
// writes no terminator, so the string is cut at r.ptr.
std::string number_text(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// A missing bound never excludes anything. With a minimum of 0, the value 0 passes unless min_open
// is set; the maximum itself is always allowed.
bool outside(const FieldInfo& f, double v) {
    const bool below = f.min && (f.min_open ? v <= *f.min : v < *f.min);
    return below || (f.max && v > *f.max);
}

}  // namespace

// Only numbers are tested; other values, and non-numbers within a list, count as in range. For
// range(0, 59) in "s", the list [5, 75] gives "[1]: value 75 is outside 0..59 s", naming the first
// offender only.
std::string FieldInfo::range_error(const nlohmann::json& value) const {
    if (!min && !max) return {};
    auto describe = [&](double v) { return "value " + number_text(v) + " is outside " + bounds_text(); };
    if (value.is_number()) {
        const double v = value.get<double>();
        if (outside(*this, v)) return describe(v);
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i].is_number() && outside(*this, value[i].get<double>())) {
                return "[" + std::to_string(i) + "]: " + describe(value[i].get<double>());
            }
        }
    }
    return {};
}

std::string FieldInfo::bounds_text() const {
    std::string out = min ? (min_open ? ">" : "") + number_text(*min) : std::string("-inf");
    out += "..";
    out += max ? number_text(*max) : std::string("inf");
    if (!unit.empty()) out += " " + unit;
    return out;
}

// Builds a throwaway component on each call and reads the field from it. `f` must belong to this
// type or a base of it, because the getter casts without checking.
nlohmann::json TypeInfo::default_of(const FieldInfo& f) const {
    if (!f.get || !create) return nullptr;
    auto fresh = create();
    return f.get(*fresh);
}

void registration_fault(const std::string& type, const std::string& what) {
    log::error("type registry: " + type + ": " + what);
    std::abort();
}

// Process-wide by design: the registry is the table of the types the program was built with,
// the same for every engine it runs.
TypeRegistry& TypeRegistry::global() {
    static TypeRegistry r;
    return r;
}

// Replacement assigns into the existing TypeInfo, so pointers to the entry, such as a component's
// type_, stay good. Pointers to its fields and ops do not survive.
TypeInfo& TypeRegistry::insert(TypeInfo info) {
    auto it = by_name_.find(info.name);
    if (it != by_name_.end()) {
        // Registering twice (tests run the registration more than once) replaces the entry.
        *it->second = std::move(info);
        by_type_[it->second->type] = it->second.get();
        return *it->second;
    }
    auto p = std::make_unique<TypeInfo>(std::move(info));
    // Taken before the unique_ptr moves into the map; the object itself stays where it is, so the
    // reference and the type map's pointer remain valid.
    TypeInfo& ref = *p;
    by_type_[ref.type] = &ref;
    by_name_.emplace(ref.name, std::move(p));
    return ref;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second.get();
}

// Matches the exact C++ type only: a derived class is not found through its registered base.
const TypeInfo* TypeRegistry::find(std::type_index t) const {
    auto it = by_type_.find(t);
    return it == by_type_.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [n, _] : by_name_) out.push_back(n);
    return out;
}

// The type link and callback mask are set here, not by the type's own create function, so a
// component made through that function directly lacks them.
std::unique_ptr<Component> TypeRegistry::create(std::string_view name) const {
    const TypeInfo* t = find(name);
    if (!t || !t->create) return nullptr;
    auto c = t->create();
    c->type_ = t;
    c->callbacks_ = t->callbacks;
    return c;
}

// On failure `out` keeps its old value. Array components are stored as given, without a clamp to
// 0..1.
bool decode_color(const nlohmann::json& j, Color& out, std::string& err) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        // The length check separates the two forms and refuses trailing text, which sscanf alone
        // would ignore.
        const bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3) ||
                        (s.size() == 9 && std::sscanf(s.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a) == 4);
        if (!ok) {
            err = "expected a colour \"#rrggbb\" or \"#rrggbbaa\"";
            return false;
        }
        // "#ff8000" becomes about (1, 0.502, 0, 1).
        out = Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        return true;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
        err = "expected a colour [r, g, b] or [r, g, b, a]";
        return false;
    }
    // Starting from ones leaves alpha at 1 when the array has three numbers.
    float v[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        double d;
        if (!codec::number(j[i], d, err)) return false;
        v[i] = static_cast<float>(d);
    }
    out = Color{v[0], v[1], v[2], v[3]};
    return true;
}

}  // namespace engine

namespace engine::codec {

// Whole numbers are written without a fraction, so 2.0f becomes 2. Others go through their
// shortest float text: 0.1f widened directly would show as 0.10000000149011612, but this way it
// gives 0.1.
nlohmann::json number_of(float v) {
    if (v == static_cast<float>(static_cast<int64_t>(v)) && std::abs(v) < 1e9f) return static_cast<int64_t>(v);
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);  // shortest text that reads back as v
    return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}

nlohmann::json layer_mask_of(uint32_t mask) {
    if (mask == ~0u) return -1;
    nlohmann::json names = nlohmann::json::array();
    for (int i = 0; i < layers::kCount; ++i) {
        if (!(mask & layers::bit(i))) continue;
        const std::string& n = layers::name_of(i);
        // A name list cannot express an unnamed layer, so one such bit turns the whole result into
        // the plain number.
        if (n.empty()) return mask;
        names.push_back(n);
    }
    return names;
}

nlohmann::json path_of(const SceneObject* o) {
    if (!o) return nullptr;
    return "/" + o->path();
}

}  // namespace engine::codec

namespace engine {

nlohmann::json FieldCodec<glm::quat>::encode(const glm::quat& q) {
    const glm::vec3 e = quat_to_euler(q);
    // Angles a hair under 360 read best as 0.
    glm::vec3 tidy;
    for (int i = 0; i < 3; ++i) tidy[i] = std::abs(e[i] - 360.0f) < 1e-4f ? 0.0f : e[i];
    return codec::floats_of<3>(&tidy.x);
}

// Alpha is left out when it is exactly 1, the value decode_color() fills in for a three-number
// array.
nlohmann::json FieldCodec<Color>::encode(const Color& c) {
    nlohmann::json a = {codec::number_of(c.r), codec::number_of(c.g), codec::number_of(c.b)};
    if (c.a != 1.0f) a.push_back(codec::number_of(c.a));
    return a;
}

}  // namespace engine
