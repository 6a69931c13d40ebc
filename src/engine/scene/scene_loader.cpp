/*
 * Turns scene and template JSON into object trees in two passes. Builder first creates objects and
 * components while queueing their field values, then writes those values once the whole tree
 * exists, so a reference may name an object that comes later in the file. SceneLoader feeds it:
 * text is parsed with depth and duplicate-key checks, template documents are cached, and the tree
 * is handed back only when no error was found. The queue holds pointers into the JSON documents,
 * so each document has to outlive the Builder that reads it.
 */
#include "engine/scene/scene_loader.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "engine/core/field_codec.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"

namespace engine {
namespace {

using json = nlohmann::json;

// Counts template files inside one another, not levels of the object tree. Objects of a scene file
// start at 0 and each template adds 1, so 16 templates in a chain build and a 17th is refused.
// Without the limit a template that includes itself would recurse until the stack ran out.
constexpr int kMaxTemplateNesting = 16;

// One block of field values waiting for the second pass. `component` is owned by its object and
// `spec` points into a scene document or a cached template, so both must stay alive until
// apply_fields has run.
struct PendingFields {
    Component* component;
    const json* spec;  // object of field values
    std::string file;
    std::string jpath;
    SceneObject* ref_root;  // template root for relative references, or nullptr
    bool skip_reserved;     // component specs carry "type" and "enabled" beside the fields
};

// Serves one load, in a fixed order: build_object for each root, then set_roots, then
// apply_fields. Applying fields earlier would leave references to objects not built yet
// unresolved.
class Builder {
public:
    // `collect`: go on after an error to find the others (content check); nothing built is
    // used then. `alone`: a template checked on its own, whose references out of itself
    // ("/HUD", "../Manager") cannot be resolved yet.
    Builder(SceneLoader& loader, Scene* scene, bool collect = false, bool alone = false)
        : loader_(loader), scene_(scene), collect_(collect), alone_(alone) {}

    // `ref_root` is the root of the template file that `j` comes from, null for scene files. An
    // empty `jpath` with `nesting` above 0 marks `j` as the root of a template file. Null means
    // the object could not be built and the error is recorded.
    std::unique_ptr<SceneObject> build_object(const json& j, const std::string& file, const std::string& jpath,
                                              SceneObject* ref_root, int nesting);
    bool apply_fields();
    void set_roots(const std::vector<SceneObject*>& roots) { roots_ = roots; }
    bool collecting() const { return collect_; }
    std::string error;                // the first error
    std::vector<std::string> errors;  // every error (only the first unless collecting)

private:
    // Returns false in every case so that a caller can write `return fail(...)`. An empty path is
    // shown as "/", the root of the document.
    bool fail(const std::string& file, const std::string& jpath, const std::string& what) {
        errors.push_back(file + ": " + (jpath.empty() ? "/" : jpath) + ": " + what);
        if (error.empty()) error = errors.back();
        return false;
    }
    // An error after which the build can go on; true when it does (collecting).
    bool soft(const std::string& file, const std::string& jpath, const std::string& what) {
        fail(file, jpath, what);
        return collect_;
    }
    bool check_index(const PendingFields& p, const FieldInfo& f);
    SceneObject* resolve(std::string_view path, SceneObject* self, SceneObject* ref_root);
    bool apply_transform(SceneObject& o, const json& j, const std::string& file, const std::string& jpath);

    SceneLoader& loader_;
    Scene* scene_;
    std::vector<SceneObject*> roots_;  // roots built by this load (not yet in the scene)
    // Order matters: a template's own blocks are queued before the overrides of the object that
    // uses it, and the later write to a field wins.
    std::vector<PendingFields> pending_;
    bool collect_ = false;
    bool alone_ = false;
};

// Lets the field codecs look up object paths through a function bound to one component. The
// content folder is held as a view, so the string behind it must outlive the resolver.
class PathResolver final : public RefResolver {
public:
    explicit PathResolver(std::function<SceneObject*(std::string_view)> f, bool outward_ok = false,
                          std::string_view content_dir = {})
        : f_(std::move(f)), outward_ok_(outward_ok), content_dir_(content_dir) {}
    SceneObject* resolve(std::string_view path) override { return f_(path); }
    std::string_view content_dir() const override { return content_dir_; }
    // Only paths that lead out of the template are excused: with `outward_ok_` set, "/HUD" may
    // stay open, while "Body/Wheel" must still be found inside.
    bool may_stay_unresolved(std::string_view path) const override {
        return outward_ok_ && (path.starts_with("/") || path.starts_with(".."));
    }

private:
    std::function<SceneObject*(std::string_view)> f_;
    bool outward_ok_;
    std::string_view content_dir_;
};

// Tries the nearest meaning first: "." is the object itself, "~" the template root, then a
// relative path below the template root, then the roots of this load, then the scene. A leading
// "/" skips the template step. Null means nothing matched.
SceneObject* Builder::resolve(std::string_view path, SceneObject* self, SceneObject* ref_root) {
    if (path == ".") return self;
    if (path == "~") return ref_root ? ref_root : nullptr;
    const bool absolute = !path.empty() && path.front() == '/';
    if (absolute) path.remove_prefix(1);
    if (!absolute && ref_root) {
        // "../X" climbs from the template's root to where the copy was placed.
        SceneObject* from = ref_root;
        bool climbed = false;
        while (path == ".." || path.starts_with("../")) {
            from = from->parent();
            // Climbing past an object without a parent finds nothing, rather than starting again
            // at the scene's roots.
            if (!from) return nullptr;
            // "../X" drops three characters and leaves "X"; a bare ".." drops two and leaves an
            // empty path, which names the object climbed to.
            path.remove_prefix(path.size() > 2 ? 3 : 2);
            climbed = true;
        }
        if (SceneObject* o = from->find_child(path)) return o;
        // After climbing, the search must stop here. The rest of the path has lost its "../", so
        // going on could match an unrelated scene root of the same name.
        if (climbed) return nullptr;
    }
    if (path.empty()) return nullptr;
    // "HUD/Score/Text" splits into the root name "HUD" and the rest "Score/Text"; a path without a
    // slash leaves the rest empty, meaning the root itself.
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Roots of this load come before the scene, as a template being built is not in the scene yet.
    // Roots may share a name, so a miss below one goes on to the next.
    for (SceneObject* r : roots_) {
        if (r->name() == head) {
            if (SceneObject* o = r->find_child(rest)) return o;
        }
    }
    if (scene_) return scene_->find(path);
    return nullptr;
}

// Used for objects and for override targets. A key that is absent leaves the present value alone,
// which is how a template copy keeps its own transform. It stops at the first bad value, so one
// call reports at most one error.
bool Builder::apply_transform(SceneObject& o, const json& j, const std::string& file, const std::string& jpath) {
    std::string err;
    // decode needs a resolver, but a vector holds no references, so one that finds nothing will
    // do.
    PathResolver none([](std::string_view) { return nullptr; });
    if (auto it = j.find("position"); it != j.end()) {
        glm::vec3 v;
        if (!FieldCodec<glm::vec3>::decode(*it, v, none, err)) return fail(file, jpath + "/position", err);
        o.transform().set_local_position(v);
    }
    if (auto it = j.find("rotation"); it != j.end()) {
        glm::vec3 v;
        if (!FieldCodec<glm::vec3>::decode(*it, v, none, err)) return fail(file, jpath + "/rotation", err);
        o.transform().set_local_euler_angles(v);
    }
    if (auto it = j.find("scale"); it != j.end()) {
        glm::vec3 v;
        if (!FieldCodec<glm::vec3>::decode(*it, v, none, err)) return fail(file, jpath + "/scale", err);
        o.transform().set_local_scale(v);
    }
    return true;
}

// With a "template" key the copy is built first by recursion and the other keys are then laid over
// it: name, tag, layer, active and transform replace, components and children are added. When
// collecting, null is returned only where nothing can be built at all, such as a missing template.
std::unique_ptr<SceneObject> Builder::build_object(const json& j, const std::string& file, const std::string& jpath,
                                                   SceneObject* ref_root, int nesting) {
    static const char* kKeys[] = {"name",  "tag",      "layer",      "active",   "position", "rotation",
                                  "scale", "template", "components", "children", "overrides"};
    if (!j.is_object()) {
        fail(file, jpath, "expected an object");
        return nullptr;
    }
    // Unknown keys are errors, so a misspelt "positon" is reported instead of quietly leaving the
    // object at its default. "comment" is accepted only at the top of a scene file, not in an
    // object or a template.
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : kKeys) known = known || it.key() == k;
        if (!known && !soft(file, jpath + "/" + it.key(), "unknown key '" + it.key() + "'")) return nullptr;
    }

    std::unique_ptr<SceneObject> obj;
    SceneObject* my_ref_root = ref_root;
    if (auto t = j.find("template"); t != j.end()) {
        if (!t->is_string()) {
            fail(file, jpath + "/template", "expected a template name");
            return nullptr;
        }
        if (nesting >= kMaxTemplateNesting) {
            fail(file, jpath + "/template", "templates nest too deeply (a template that includes itself?)");
            return nullptr;
        }
        const std::string tname = t->get<std::string>();
        std::string terr;
        const json* tdoc = loader_.template_json(tname, terr);
        if (!tdoc) {
            fail(file, jpath + "/template", terr);
            return nullptr;
        }
        // The empty path and null root start a fresh file: errors inside name the template's own
        // file and paths, and its references anchor at its own root instead of this object's.
        obj = build_object(*tdoc, loader_.template_path(tname), "", nullptr, nesting + 1);
        if (!obj) return nullptr;
    } else {
        obj = std::make_unique<SceneObject>("Object");
    }
    // The root of a template file anchors the relative references inside that file.
    if (nesting > 0 && jpath.empty()) my_ref_root = obj.get();

    if (auto it = j.find("name"); it != j.end()) {
        if (!it->is_string()) {
            if (!soft(file, jpath + "/name", "expected a string")) return nullptr;
        } else {
            obj->set_name(it->get<std::string>());
        }
    }
    if (auto it = j.find("tag"); it != j.end()) {
        if (!it->is_string()) {
            if (!soft(file, jpath + "/tag", "expected a string")) return nullptr;
        } else {
            obj->set_tag(it->get<std::string>());
        }
    }
    if (auto it = j.find("layer"); it != j.end()) {
        // -1 stands for "not found": a value that is neither a string nor an integer leaves it
        // unchanged and is reported below.
        int layer = -1;
        if (it->is_string()) {
            layer = layers::from_name(it->get<std::string>());
        } else if (it->is_number_integer()) {
            // Read wide: a huge number must not narrow into a valid layer.
            const auto wide = it->get<int64_t>();
            // For example 4294967299 would narrow to 3 in an int; here it fails the range test and
            // the layer stays -1.
            if (wide >= 0 && wide < layers::kCount) layer = static_cast<int>(wide);
        }
        if (layer < 0 || layer >= layers::kCount) {
            if (!soft(file, jpath + "/layer", "unknown layer " + it->dump())) return nullptr;
        } else {
            obj->set_layer(layer);
        }
    }
    if (auto it = j.find("active"); it != j.end()) {
        if (!it->is_boolean()) {
            if (!soft(file, jpath + "/active", "expected true or false")) return nullptr;
        } else {
            obj->set_active(it->get<bool>());
        }
    }
    // The error is already recorded, so collecting just goes on with the part of the transform
    // that was read.
    if (!apply_transform(*obj, j, file, jpath) && !collect_) return nullptr;

    if (auto it = j.find("components"); it != j.end() && !it->is_array()) {
        if (!soft(file, jpath + "/components", "expected an array")) return nullptr;
    } else if (it != j.end()) {
        for (size_t i = 0; i < it->size(); ++i) {
            const json& cj = (*it)[i];
            const std::string cpath = jpath + "/components/" + std::to_string(i);
            if (!cj.is_object()) {
                if (!soft(file, cpath, "expected an object")) return nullptr;
                continue;
            }
            auto type = cj.find("type");
            if (type == cj.end() || !type->is_string()) {
                if (!soft(file, cpath + "/type", "missing component type")) return nullptr;
                continue;
            }
            auto comp = TypeRegistry::global().create(type->get<std::string>());
            if (!comp) {
                if (!soft(file, cpath + "/type", "unknown component type '" + type->get<std::string>() + "'")) {
                    return nullptr;
                }
                continue;
            }
            if (auto en = cj.find("enabled"); en != cj.end()) {
                if (!en->is_boolean()) {
                    if (!soft(file, cpath + "/enabled", "expected true or false")) return nullptr;
                } else {
                    // "enabled" belongs to every component rather than to a registered type, so it
                    // is set here and skipped later by `skip_reserved`.
                    comp->set_enabled(en->get<bool>());
                }
            }
            // Taken before the move, which empties `comp`. The object owns the component from here
            // on.
            Component* raw = comp.get();
            obj->attach_component(std::move(comp));
            // Only queued: a field may refer to a sibling or child that has not been built yet.
            pending_.push_back(PendingFields{raw, &cj, file, cpath, my_ref_root, true});
        }
    }
    if (auto it = j.find("children"); it != j.end() && !it->is_array()) {
        if (!soft(file, jpath + "/children", "expected an array")) return nullptr;
    } else if (it != j.end()) {
        for (size_t i = 0; i < it->size(); ++i) {
            // `nesting` is passed on unchanged because no new file is entered, and the path is not
            // empty, so a child is not mistaken for a template root.
            auto child = build_object((*it)[i], file, jpath + "/children/" + std::to_string(i), my_ref_root, nesting);
            if (!child) {
                if (!collect_) return nullptr;
                continue;
            }
            obj->add_child(std::move(child));
        }
    }
    // Comes after components and children, so an override can reach what this object added itself
    // as well as what its template brought.
    if (auto it = j.find("overrides"); it != j.end() && !it->is_object()) {
        if (!soft(file, jpath + "/overrides", "expected an object")) return nullptr;
    } else if (it != j.end()) {
        // {"Child/Path": {"ComponentType": {"field": value}, "position": [x, y, z]}}; "" is the
        // object itself. position, rotation, scale and active replace the target's own;
        // children are added below it.
        for (auto p = it->begin(); p != it->end(); ++p) {
            const std::string opath = jpath + "/overrides/" + p.key();
            // The lookup starts at this object and not at the scene, so an override cannot reach
            // outside the copy.
            SceneObject* target = obj->find_child(p.key());
            if (!target) {
                if (!soft(file, opath, "no object '" + p.key() + "' in this object")) return nullptr;
                continue;
            }
            if (!p->is_object()) {
                if (!soft(file, opath, "expected an object of component types")) return nullptr;
                continue;
            }
            if (!apply_transform(*target, *p, file, opath) && !collect_) return nullptr;
            for (auto c = p->begin(); c != p->end(); ++c) {
                if (c.key() == "position" || c.key() == "rotation" || c.key() == "scale") continue;
                if (c.key() == "active") {
                    if (!c->is_boolean()) {
                        if (!soft(file, opath + "/active", "expected true or false")) return nullptr;
                    } else {
                        target->set_active(c->get<bool>());
                    }
                    continue;
                }
                // Children added below the target: a derived template adds parts anywhere
                // inside the copy (rims under the wheels of the car a model derives from).
                if (c.key() == "children") {
                    if (!c->is_array()) {
                        if (!soft(file, opath + "/children", "expected an array")) return nullptr;
                        continue;
                    }
                    // References in these children anchor at the file that holds the override, not
                    // at the template they are placed into.
                    for (size_t i = 0; i < c->size(); ++i) {
                        auto child =
                            build_object((*c)[i], file, opath + "/children/" + std::to_string(i), my_ref_root, nesting);
                        if (!child) {
                            if (!collect_) return nullptr;
                            continue;
                        }
                        target->add_child(std::move(child));
                    }
                    continue;
                }
                Component* comp = nullptr;
                // Takes the first component of that type name; when an object has two of the same
                // type, an override reaches only the first.
                for (const auto& cc : target->components()) {
                    if (cc->type_name() == c.key()) {
                        comp = cc.get();
                        break;
                    }
                }
                if (!comp) {
                    if (!soft(file, opath + "/" + c.key(), "object has no component '" + c.key() + "'")) return nullptr;
                    continue;
                }
                if (!c->is_object()) {
                    if (!soft(file, opath + "/" + c.key(), "expected an object of field values")) return nullptr;
                    continue;
                }
                // Nothing is reserved in an override: "type" or "enabled" here is looked up as an
                // ordinary field and is an error if the type has none of that name.
                pending_.push_back(PendingFields{comp, &*c, file, opath + "/" + c.key(), my_ref_root, false});
            }
        }
    }
    return obj;
}

// Writes the queued blocks in order, so a template's mass of 1 followed by an override of 2 ends
// as 2. Index fields wait until all blocks are done.
bool Builder::apply_fields() {
    // When collecting, errors from the first pass may already be in the list, so success means
    // that this pass added none.
    const size_t errors_before = errors.size();
    struct IndexSet {
        const PendingFields* spec;
        const FieldInfo* field;
    };
    // Checking at once would be too early: an index can be written before its list, and an
    // override may lengthen the list afterwards. The stored pointers stay valid because `pending_`
    // does not change during this pass.
    std::vector<IndexSet> indexes;  // checked once every list has its final value
    for (const PendingFields& p : pending_) {
        const TypeInfo* info = p.component->type();
        // Works only because each component was attached to its object before being queued.
        SceneObject* self = &p.component->object();
        PathResolver resolver([&](std::string_view path) { return resolve(path, self, p.ref_root); }, alone_,
                              loader_.content_dir());
        for (auto it = p.spec->begin(); it != p.spec->end(); ++it) {
            if (p.skip_reserved && (it.key() == "type" || it.key() == "enabled")) continue;
            const std::string fpath = p.jpath + "/" + it.key();
            const FieldInfo* f = info ? info->find_field(it.key()) : nullptr;
            std::string err;
            if (!f) {
                err = "unknown field '" + it.key() + "' of " + p.component->type_name();
            } else if (f->state) {
                err = "'" + it.key() + "' of " + p.component->type_name() + " is run-time state, not a scene setting";
            } else {
                // The range is checked on the raw JSON before the component is touched. If set
                // fails without giving a reason, "bad value" stands in, so the failure is still
                // reported.
                err = f->range_error(*it);
                if (err.empty() && !f->set(*p.component, *it, resolver, err) && err.empty()) err = "bad value";
            }
            if (!err.empty()) {
                if (!soft(p.file, fpath, err)) return false;
                continue;
            }
            if (!f->index_into.empty()) indexes.push_back({&p, f});
        }
    }
    for (const IndexSet& s : indexes) {
        if (!check_index(*s.spec, *s.field) && !collect_) return false;
    }
    return errors.size() == errors_before;
}

// An index set in a file must name an entry of its list as the component ends up.
bool Builder::check_index(const PendingFields& p, const FieldInfo& f) {
    // With 4 entries the indexes 0 to 3 pass, and 4 or -1 fail; with an empty list every index
    // fails. Where the field or list cannot be read back, or is not an integer and an array,
    // nothing can be judged and it passes.
    const FieldInfo* list = p.component->type()->find_field(f.index_into);
    if (!f.get || !list || !list->get) return true;
    const json index = f.get(*p.component);
    const json entries = list->get(*p.component);
    if (!index.is_number_integer() || !entries.is_array()) return true;
    const auto i = index.get<int64_t>();
    if (i >= 0 && i < static_cast<int64_t>(entries.size())) return true;
    return fail(p.file, p.jpath + "/" + f.name,
                "index " + std::to_string(i) + " is outside " + f.index_into + " (" + std::to_string(entries.size()) +
                    " entries)");
}

}  // namespace

SceneLoader::SceneLoader(std::string content_dir) : content_dir_(std::move(content_dir)) {}

// Returns the reason a name is refused, or nullopt if it may be joined to a path in the content
// folder. Subfolders such as "cars/sedan" are allowed.
std::optional<std::string> SceneLoader::name_fault(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name.front() == '/')
        return "\"" + std::string(name) + "\" is an absolute path; names stay inside the content folder";
    for (char c : name) {
        // The cast matters: where char is signed, the bytes of non-ASCII UTF-8 letters are
        // negative and would count as control characters.
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return "the name holds a backslash or a control character";
        }
    }
    std::size_t start = 0;
    // `<=` gives a trailing slash its empty last part: for "cars/" the second round starts at 5,
    // the length, and is refused. For "cars" the end is 4, so start becomes 5 and the loop stops.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part == ".." || part == "." || part.empty()) {
            return "\"" + std::string(name) +
                   "\" leaves the content folder or has an empty part; names are paths inside it";
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::string SceneLoader::scene_path(std::string_view name) const {
    return content_dir_ + "/scenes/" + std::string(name) + ".json";
}

// Only joins strings. The name is checked in template_json before a file is opened.
std::string SceneLoader::template_path(std::string_view name) const {
    return content_dir_ + "/templates/" + std::string(name) + ".json";
}

namespace {

// Follows the parser through objects and arrays to name where a key is given twice (the JSON
// library would keep one of the two silently: two "objects" keys once dropped a scene) and
// where the parser stopped (its own message has no place for a number out of range).
class JsonWalk {
public:
    // Must see the parser's events in order and without gaps, since the stack mirrors the
    // containers open at that moment.
    void event(json::parse_event_t e, const json& parsed) {
        using E = json::parse_event_t;
        switch (e) {
            case E::object_start:
            case E::array_start:
                stack_.push_back({e == E::array_start, 0, {}, {}});
                break;
            case E::key:
                if (stack_.empty()) break;
                stack_.back().key = parsed.get<std::string>();
                // The path is built now because the stack will have moved on by the end. Only the
                // first duplicate is kept.
                if (!stack_.back().keys.insert(stack_.back().key).second && duplicate_.empty()) {
                    duplicate_ = path() + " is given twice";
                }
                break;
            case E::object_end:
            case E::array_end:
                if (!stack_.empty()) stack_.pop_back();
                // After the pop the parent is on top, so the finished container counts as one
                // element of it: in [[1],[2]] the outer index moves from 0 to 1 when [1] closes.
                next_element();
                break;
            case E::value:
                next_element();
                break;
        }
    }
    // "" when every key of every object is unique, else "/objects/2/name is given twice".
    const std::string& duplicate() const { return duplicate_; }
    // The JSON path of the value being read now ("/objects/2/mass"), "" at the top.
    std::string where() const { return path(); }

private:
    // One open container. Arrays use `index`; objects use `key`, the one read last, and `keys`,
    // all those seen so far.
    struct Level {
        bool array;
        size_t index;
        std::string key;
        std::set<std::string> keys;
    };
    // Does nothing inside an object, where the key gives the place.
    void next_element() {
        if (!stack_.empty() && stack_.back().array) ++stack_.back().index;
    }
    // Each open level adds one part: key "objects", index 2 and key "mass" give "/objects/2/mass".
    std::string path() const {
        std::string p;
        for (const Level& l : stack_) p += "/" + (l.array ? std::to_string(l.index) : l.key);
        return p;
    }
    std::vector<Level> stack_;
    std::string duplicate_;
};

}  // namespace

// `out` is usable only when this returns true. Excess depth and duplicate keys do not make the
// library throw, so both are looked at after the parse.
bool SceneLoader::parse_json(const std::string& text, const std::string& file, json& out, std::string& error) {
    bool too_deep = false;
    JsonWalk keys;
    json::parser_callback_t limit = [&](int depth, json::parse_event_t event, json& parsed) {
        // Returning false makes the library drop values but not stop reading, so the flag has to
        // stay set for the rest of the text. The walk is no longer fed from then on.
        if (depth > kMaxDepth) too_deep = true;
        if (!too_deep) keys.event(event, parsed);
        return !too_deep;
    };
    try {
        out = json::parse(text, limit);
    } catch (const json::exception& e) {
        // "[json.exception.out_of_range.406] number overflow parsing '1e400'": the library's
        // tag says nothing to an author, the path says where.
        std::string_view what = e.what();
        if (const std::size_t tag = what.find("] "); what.starts_with("[json.exception.") && tag != what.npos) {
            what.remove_prefix(tag + 2);
        }
        // The walk stopped where the parser threw, so its path names the value being read.
        const std::string at = keys.where();
        error = file + ": " + (at.empty() ? std::string() : at + ": ") + std::string(what);
        return false;
    }
    if (too_deep) {
        error = file + ": nesting deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    if (!keys.duplicate().empty()) {
        error = file + ": " + keys.duplicate();
        return false;
    }
    return true;
}

// An empty file opens without trouble but yields empty text, which the parser then refuses.
bool SceneLoader::read_json(const std::string& path, json& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return parse_json(ss.str(), path, out, error);
}

// `doc` may be local because the Builder that points into it is gone before this returns.
std::unique_ptr<Scene> SceneLoader::build_scene(const std::string& path, std::string name, int build_index,
                                                std::string& error) {
    json doc;
    if (!read_json(path, doc, error)) return nullptr;
    return build_scene_from_json(doc, path, std::move(name), build_index, error);
}

std::unique_ptr<Scene> SceneLoader::build_scene_from_json(const json& doc, const std::string& file, std::string name,
                                                          int build_index, std::string& error) {
    std::vector<std::string> errors;
    auto scene = build_scene_checked(doc, file, std::move(name), build_index, false, errors);
    if (!scene) error = errors.empty() ? file + ": cannot be built" : errors.front();
    return scene;
}

// Returns the scene only if `errors` is empty at the end, and that includes entries the caller put
// there, so pass in an empty list. With `collect` it goes on past errors to find more.
std::unique_ptr<Scene> SceneLoader::build_scene_checked(const json& doc, const std::string& file, std::string name,
                                                        int build_index, bool collect,
                                                        std::vector<std::string>& errors) {
    if (!doc.is_object()) {
        errors.push_back(file + ": /: expected an object with \"objects\"");
        return nullptr;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() != "objects" && it.key() != "comment") {
            errors.push_back(file + ": /" + it.key() + ": unknown key '" + it.key() + "'");
            if (!collect) return nullptr;
        }
    }
    auto objs = doc.find("objects");
    if (objs == doc.end() || !objs->is_array()) {
        errors.push_back(file + ": /objects: expected an array");
        return nullptr;
    }
    auto scene = std::make_unique<Scene>(std::move(name), build_index);
    Builder b(*this, scene.get(), collect);
    // Holds the finished objects until all are built; `roots` keeps plain pointers to them in the
    // same order.
    std::vector<std::unique_ptr<SceneObject>> built;
    std::vector<SceneObject*> roots;
    for (size_t i = 0; i < objs->size(); ++i) {
        auto o = b.build_object((*objs)[i], file, "/objects/" + std::to_string(i), nullptr, 0);
        if (!o) {
            if (!collect) break;
            continue;
        }
        roots.push_back(o.get());
        built.push_back(std::move(o));
    }
    // Without `collect`, a failed first pass skips the fields, since the tree is incomplete and
    // will be dropped anyway.
    if (b.errors.empty() || collect) {
        b.set_roots(roots);
        // Moving the owners into the scene does not move the objects, so the pointers given to
        // set_roots stay valid while the fields are applied.
        for (auto& o : built) scene->add_root(std::move(o));
        b.apply_fields();
    }
    errors.insert(errors.end(), b.errors.begin(), b.errors.end());
    return errors.empty() ? std::move(scene) : nullptr;
}

// Builds a throwaway scene just for its errors, so the name and the index -1 have no meaning
// beyond this call. A file that cannot be parsed gives that one error.
std::vector<std::string> SceneLoader::check_scene_file(const std::string& path) {
    std::vector<std::string> errors;
    json doc;
    std::string error;
    if (!read_json(path, doc, error)) return {error};
    build_scene_checked(doc, path, "check", -1, true, errors);
    return errors;
}

std::vector<std::string> SceneLoader::check_template(std::string_view name) {
    std::string error;
    const json* doc = template_json(name, error);
    if (!doc) return {error};
    Builder b(*this, nullptr, true, true);
    // Nesting 1 with an empty path makes this object the anchor for the references in its file,
    // just as if a scene had included it.
    auto obj = b.build_object(*doc, template_path(name), "", nullptr, 1);
    if (obj) {
        b.set_roots({obj.get()});
        b.apply_fields();
    }
    return b.errors;
}

// The tree is returned unattached and owned by the caller; `context` is the scene its references
// may reach. Any error drops the whole tree.
std::unique_ptr<SceneObject> SceneLoader::build_template(std::string_view name, Scene* context, std::string& error) {
    const std::string file = template_path(name);
    const json* doc = template_json(name, error);
    if (!doc) return nullptr;
    Builder b(*this, context);
    auto obj = b.build_object(*doc, file, "", nullptr, 1);
    if (!obj) {
        error = b.error;
        return nullptr;
    }
    b.set_roots({obj.get()});
    obj->set_scene_recursive(context);
    if (!b.apply_fields()) {
        error = b.error;
        return nullptr;
    }
    obj->update_active_in_hierarchy(true);
    return obj;
}

// Returns a pointer into the cache, which Builder keeps while further templates are loaded. The
// container must therefore not move its elements when it grows.
const json* SceneLoader::template_json(std::string_view name, std::string& error) {
    auto it = templates_.find(name);
    if (it != templates_.end()) return &it->second;
    // Checked before a path is made from the name, as names come straight from scene and template
    // files.
    if (std::optional<std::string> fault = name_fault(name)) {
        error = "template: " + *fault;
        return nullptr;
    }
    json doc;
    if (!read_json(template_path(name), doc, error)) return nullptr;
    // Stored only after a good read, so a template that failed is read again at the next request.
    return &templates_.emplace(std::string(name), std::move(doc)).first->second;
}

}  // namespace engine
