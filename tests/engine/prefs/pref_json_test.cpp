#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/prefs/pref_store.h"
#include "prefs_test_support.h"

namespace engine {
namespace {

using prefs_test::TempDir;

// Entries compared with floats by bit pattern, so "round trip" means exactly that.
void expect_same_entries(const std::vector<PrefEntry>& got, const std::vector<PrefEntry>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].key, want[i].key);
        ASSERT_EQ(got[i].value.index(), want[i].value.index()) << got[i].key;
        if (const float* f = std::get_if<float>(&got[i].value)) {
            EXPECT_EQ(std::bit_cast<uint32_t>(*f), std::bit_cast<uint32_t>(std::get<float>(want[i].value)))
                << got[i].key;
        } else {
            EXPECT_EQ(got[i].value, want[i].value) << got[i].key;
        }
    }
}

TEST(PrefJson, ExportThenImportGivesBackEveryValueExactly) {
    TempDir dir;
    const std::string json_file = dir.file("save.json");
    PrefStore source(":memory:");
    source.set_int("Coins", 10000);
    source.set_int("Debt", std::numeric_limits<int32_t>::min());
    source.set_float("Volume", 0.1f);
    source.set_float("Tiny", std::numeric_limits<float>::denorm_min());
    source.set_float("Max", std::numeric_limits<float>::max());
    source.set_float("NegZero", -0.0f);
    source.set_string("Name", "Ann \"the driver\"\n\xC3\xA9");
    std::string error;
    ASSERT_TRUE(source.export_json(json_file, error)) << error;

    // The file is the documented shape, with short numbers a person can edit.
    nlohmann::json doc = nlohmann::json::parse(prefs_test::read_bytes(json_file));
    EXPECT_EQ(doc["Coins"], nlohmann::json({{"int", 10000}}));
    EXPECT_EQ(doc["Name"]["string"], "Ann \"the driver\"\n\xC3\xA9");
    EXPECT_NE(prefs_test::read_bytes(json_file).find("\"float\": 0.1\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(json_file + ".tmp"));

    PrefStore target(":memory:");
    target.set_int("Coins", 5);           // overwritten by the file
    target.set_string("Unrelated", "y");  // not in the file: kept
    ASSERT_TRUE(target.import_json(json_file, error)) << error;
    EXPECT_EQ(target.get_string("Unrelated"), "y");
    target.delete_key("Unrelated");
    expect_same_entries(target.entries(), source.entries());
}

TEST(PrefJson, AMalformedFileIsRejectedWithOneLineAndChangesNothing) {
    struct Case {
        const char* name;
        const char* text;
        const char* error_mentions;
    };
    const Case cases[] = {
        {"not JSON", "{\"Coins\": {\"int\": 1},\n \"Level\" {\"int\": 2}}", "line 2"},
        {"empty file", "", "parse error"},
        {"NaN literal", R"({"Volume": {"float": NaN}})", "parse error"},
        {"number too large for any float", R"({"Volume": {"float": 1e999}})", "1e999"},
        {"float beyond the 32-bit range", R"({"Volume": {"float": 1e39}})", "Volume"},
        {"int above the 32-bit range", R"({"Coins": {"int": 2147483648}})", "Coins"},
        {"int below the 32-bit range", R"({"Coins": {"int": -2147483649}})", "Coins"},
        {"int with a fraction", R"({"Coins": {"int": 1.5}})", "whole number"},
        {"int written as text", R"({"Coins": {"int": "5"}})", "Coins"},
        {"string written as a number", R"({"Name": {"string": 5}})", "Name"},
        {"unknown type tag", R"({"Coins": {"long": 1}})", "long"},
        {"two type tags", R"({"Coins": {"int": 1, "float": 1.0}})", "Coins"},
        {"no type tag", R"({"Coins": {}})", "Coins"},
        {"bare value", R"({"Coins": 10})", "Coins"},
        {"top level is a list", R"([{"Coins": {"int": 1}}])", "top level"},
        {"key given twice", R"({"Coins": {"int": 1}, "Coins": {"int": 2}})", "twice"},
        {"tag given twice", R"({"Coins": {"int": 1, "int": 2}})", "twice"},
        {"nested too deeply", R"({"Coins": {"int": [[[[1]]]]}})", "nested"},
        {"good entries before a bad one", R"({"A": {"int": 1}, "B": {"string": "b"}, "C": {"int": true}})", "C"},
    };
    TempDir dir;
    const std::string json_file = dir.file("bad.json");
    PrefStore store(":memory:");
    store.set_int("Coins", 7);
    store.set_string("Name", "Ann");
    const std::vector<PrefEntry> before = store.entries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs_test::write_bytes(json_file, c.text);
        std::string error;
        EXPECT_FALSE(store.import_json(json_file, error));
        EXPECT_NE(error.find(c.error_mentions), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
        expect_same_entries(store.entries(), before);
    }
    std::string error;
    EXPECT_FALSE(store.import_json(dir.file("missing.json"), error));
    EXPECT_NE(error.find("missing.json"), std::string::npos) << error;
}

TEST(PrefJson, AnImportInsideAnAbandonedActionGoesWithIt) {
    TempDir dir;
    const std::string db = dir.file("prefs.db");
    const std::string json_file = dir.file("save.json");
    prefs_test::write_bytes(json_file, R"({"Coins": {"int": 400}, "OwnedCar3": {"int": 1}})");
    PrefStore store(db);
    store.set_int("Coins", 1000);
    {
        // Inside an action that is then abandoned, the import goes with it.
        PrefScope purchase(store);
        std::string error;
        ASSERT_TRUE(store.import_json(json_file, error)) << error;
    }
    PrefStore reopened(db);
    EXPECT_EQ(reopened.get_int("Coins"), 1000);
    EXPECT_FALSE(reopened.has_key("OwnedCar3"));
}

TEST(PrefJson, ExportRefusesTextThatIsNotUtf8AndLeavesNoFile) {
    TempDir dir;
    const std::string json_file = dir.file("save.json");
    PrefStore store(":memory:");
    store.set_string("Name", "bad \xff byte");
    std::string error;
    EXPECT_FALSE(store.export_json(json_file, error));
    EXPECT_NE(error.find("Name"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(json_file));
}

}  // namespace
}  // namespace engine
