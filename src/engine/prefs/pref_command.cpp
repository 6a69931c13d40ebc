// `parkade prefs ...`: reads and writes the preference store from the command line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/pref_store.h"
#include "engine/prefs/pref_text.h"

namespace engine {
namespace {

// Runs one preference command from start to finish. The arguments are split into a store path, a
// verb and an Invocation, a table row supplies the handler, and the handler's exit status becomes
// the result. Everything that can be judged from the arguments alone is checked before the
// PrefStore is constructed, because opening a store can create or rename files. Results go to
// stdout and errors to stderr, with status 2 for a misused command line and 1 for a store or file
// that failed.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: parkade prefs [--prefs FILE] get KEY | set KEY VALUE [--int|--float|--string] | list"
    " | export FILE.json | import FILE.json | clear";

// Handlers index operands without checking, relying on run_prefs_command having matched the count
// against Verb::operand_count.
struct Invocation {
    std::vector<std::string> operands;  // what follows the verb, type flags removed
    PrefEntry new_value;                // `set` only: parsed before the store is opened
};

using RunVerb = int (*)(PrefStore& store, const Invocation& call);

int fail(const std::string& message, int status) {
    std::fprintf(stderr, "parkade prefs: %s\n", message.c_str());
    return status;
}

// Written by length, so a zero byte inside the text does not cut the line short.
void print_line(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

// The store's setters return nothing, so success is read from last_error(), which a successful
// write outside a scope clears.
int after_write(const PrefStore& store) {
    return store.last_error().empty() ? kExitOk : fail(store.last_error(), kExitFailure);
}

using Value = decltype(PrefEntry::value);

// What the command line does differently per value type, indexed by PrefType.
struct TypeCommands {
    bool (*parse)(const std::string& text, Value& out);
    Value (*get)(const PrefStore& store, const std::string& key);
    const char* not_parsed;  // completes "set: "VALUE" ..."
};

// Rows must stay in the order int, float, string, matching both PrefType and the alternatives of
// Value; the assertion below checks only how many there are.
constexpr TypeCommands kTypeCommands[] = {
    {[](const std::string& text, Value& out) {
         int32_t v = 0;
         if (!parse_pref_int(text, v)) return false;
         out = v;
         return true;
     },
     [](const PrefStore& store, const std::string& key) { return Value{store.get_int(key)}; },
     "is not a 32-bit integer (add --float or --string for other types)"},
    {[](const std::string& text, Value& out) {
         float v = 0.0f;
         if (!parse_pref_float(text, v)) return false;
         out = v;
         return true;
     },
     [](const PrefStore& store, const std::string& key) { return Value{store.get_float(key)}; },
     "is not a finite 32-bit float"},
    {[](const std::string& text, Value& out) {
         // Any text is a valid string, so this row never fails and its message stays empty.
         out = text;
         return true;
     },
     [](const PrefStore& store, const std::string& key) { return Value{store.get_string(key)}; }, ""},
};
static_assert(std::size(kTypeCommands) == std::variant_size_v<Value>);

const TypeCommands& commands_for(PrefType type) {
    return kTypeCommands[static_cast<int>(type)];
}

int run_get(PrefStore& store, const Invocation& call) {
    const std::string& key = call.operands[0];
    if (std::optional<PrefType> type = store.type_of(key)) {
        print_line(printable_value(format_pref_value({key, commands_for(*type).get(store, key)})));
    } else if (!store.last_error().empty()) {
        return fail(store.last_error(), kExitFailure);
    } else {
        print_line("0");  // a missing key reads as 0, as it does in the game
    }
    return kExitOk;
}

int run_set(PrefStore& store, const Invocation& call) {
    const PrefEntry& e = call.new_value;
    struct Setter {
        PrefStore& store;
        const std::string& key;
        void operator()(int32_t v) const { store.set_int(key, v); }
        void operator()(float v) const { store.set_float(key, v); }
        void operator()(const std::string& v) const { store.set_string(key, v); }
    };
    // The alternative held by the value picks the setter, so "set Volume 1 --float" is stored as a
    // float and not as an int.
    std::visit(Setter{store, e.key}, e.value);
    return after_write(store);
}

int run_list(PrefStore& store, const Invocation&) {
    std::vector<PrefEntry> list = store.entries();
    if (!store.last_error().empty()) return fail(store.last_error(), kExitFailure);
    for (const PrefEntry& e : list) {
        // Keys are checked when they are written; values are not, so they are escaped here.
        print_line(e.key + "\t" + std::string(pref_type_name(static_cast<PrefType>(e.value.index()))) + "\t" +
                   printable_value(format_pref_value(e)));
    }
    return kExitOk;
}

int run_export(PrefStore& store, const Invocation& call) {
    std::string error;
    return store.export_json(call.operands[0], error) ? kExitOk : fail(error, kExitFailure);
}

// The import is one scope in the store: either each entry of the file is written or none is.
int run_import(PrefStore& store, const Invocation& call) {
    std::string error;
    return store.import_json(call.operands[0], error) ? kExitOk : fail(error, kExitFailure);
}

int run_clear(PrefStore& store, const Invocation&) {
    store.delete_all();
    return after_write(store);
}

struct Verb {
    std::string_view name;
    std::size_t operand_count;
    bool takes_type;  // accepts --int / --float / --string
    bool writes;      // refused when the store cannot save
    const char* usage;
    RunVerb run;
};

constexpr Verb kVerbs[] = {
    {"get", 1, false, false, "get KEY", run_get},
    {"set", 2, true, true, "set KEY VALUE [--int|--float|--string]", run_set},
    {"list", 0, false, false, "list", run_list},
    {"export", 1, false, false, "export FILE.json", run_export},
    {"import", 1, false, true, "import FILE.json", run_import},
    {"clear", 0, false, true, "clear", run_clear},
};

std::string usage_of(const Verb& verb) {
    return std::string("usage: parkade prefs [--prefs FILE] ") + verb.usage;
}

const Verb* find_verb(std::string_view name) {
    for (const Verb& v : kVerbs) {
        if (v.name == name) return &v;
    }
    return nullptr;
}

}  // namespace

int run_prefs_command(const std::vector<std::string>& args, const std::string& default_path) {
    std::string path = default_path;
    std::size_t i = 0;
    for (; i < args.size() && args[i].starts_with("--"); ++i) {
        if (args[i] != "--prefs") return fail("unknown option \"" + args[i] + "\"; " + kUsage, kExitUsage);
        if (++i == args.size()) return fail("--prefs needs a FILE; " + std::string(kUsage), kExitUsage);
        path = args[i];
    }
    if (i == args.size()) return fail(kUsage, kExitUsage);
    const Verb* verb = find_verb(args[i]);
    if (!verb) return fail("unknown command \"" + args[i] + "\"; " + kUsage, kExitUsage);

    Invocation call;
    PrefType type = PrefType::Int;
    bool type_given = false;
    bool options_done = false;
    for (++i; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!options_done && arg == "--") {
            options_done = true;  // lets a key or string start with "--"
            continue;
        }
        if (options_done || !arg.starts_with("--")) {
            call.operands.push_back(arg);
            continue;
        }
        std::optional<PrefType> flag =
            verb->takes_type ? pref_type_from_name(std::string_view(arg).substr(2)) : std::nullopt;
        if (!flag) return fail("unknown option \"" + arg + "\"; " + usage_of(*verb), kExitUsage);
        if (type_given && *flag != type) return fail("give only one of --int, --float, --string", kExitUsage);
        type = *flag;
        type_given = true;
    }
    if (call.operands.size() != verb->operand_count) {
        return fail(usage_of(*verb), kExitUsage);
    }
    if (verb->takes_type) {
        if (std::optional<std::string> fault = pref_key_fault(call.operands[0])) {
            return fail("set: the key " + printable_key(call.operands[0]) + " is refused: " + *fault, kExitUsage);
        }
        const std::string& text = call.operands[1];
        call.new_value.key = call.operands[0];
        if (!commands_for(type).parse(text, call.new_value.value)) {
            return fail("set: \"" + text + "\" " + commands_for(type).not_parsed, kExitUsage);
        }
    }

    // Reading never changes the file: a damaged store is read as far as it goes and left as it
    // is, for the game to set aside when it next starts.
    PrefStore store(path, verb->writes ? PrefStore::Access::ReadWrite : PrefStore::Access::Read);
    // A store that can be read but not written still answers reads; writing to the copy in
    // memory would report a success that is lost at exit.
    if (store.saving() == PrefStore::Saving::Nothing ||
        (store.saving() == PrefStore::Saving::CopyOfFile && verb->writes)) {
        return fail(store.not_saved_reason() + "; nothing was changed", kExitFailure);
    }
    const int status = verb->run(store, call);
    // Output that did not reach its file (a full disk, a closed pipe) is a failure.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        return fail(std::string("cannot write the output: ") + std::strerror(errno), kExitFailure);
    }
    return status;
}

}  // namespace engine
