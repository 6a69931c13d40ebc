/*
 * Writes three small language tables to a temporary folder before each fixture test, then takes a
 * Localization through choosing a language, loading the folder and looking up keys. The tables
 * differ on purpose: one is full, one lacks a key and one holds a value of the wrong type, which
 * gives the tests their missing-key and fallback cases. The final test leaves the fixture aside
 * and reads the shipped tables straight from the source tree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include <unistd.h>

#include "engine/core/log.h"
#include "engine/kit/localization.h"

namespace {

using engine::Localization;

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per process: CTest runs these tests side by side.
        dir = std::filesystem::temp_directory_path() / ("parkade-localization-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "localization");
        write("en", R"({"HELLO": "Hello", "PLAY": "Play"})");
        write("tr", R"({"HELLO": "Merhaba"})");
        // Valid JSON with a number where a text belongs, so the table fails on its content and not
        // on its syntax.
        write("xx", R"({"HELLO": 3})");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void write(const std::string& lang, const std::string& text) {
        std::ofstream(dir / "localization" / (lang + ".json")) << text;
    }
    std::filesystem::path dir;
    Localization loc;
};

TEST_F(LocalizationTest, TextComesFromTheChosenLanguageAndMissingKeysReadAsThemselves) {
    // The language can be chosen before any folder is known; load() then reads the table for that
    // choice.
    ASSERT_TRUE(loc.set_language("tr"));
    ASSERT_TRUE(loc.load(dir.string()));
    EXPECT_EQ(loc.language(), "tr");
    EXPECT_EQ(loc.text("HELLO"), "Merhaba");

    engine::log::Capture capture;
    EXPECT_EQ(loc.text("PLAY"), "PLAY");
    EXPECT_EQ(loc.text("PLAY"), "PLAY");
    // Two lookups of the same key, one line in the log: the second lookup must stay quiet.
    EXPECT_EQ(capture.lines().size(), 1u) << "a missing key is reported once";

    ASSERT_TRUE(loc.set_language("en"));  // reloads at once
    EXPECT_EQ(loc.text("PLAY"), "Play");
}

TEST_F(LocalizationTest, BadLanguagesAndTablesKeepTheCurrentTable) {
    engine::log::Capture capture;
    capture.silence(true);
    ASSERT_TRUE(loc.set_language("tr"));
    ASSERT_TRUE(loc.load(dir.string()));
    EXPECT_FALSE(loc.set_language("../../etc/passwd"));
    EXPECT_FALSE(loc.set_language(""));
    EXPECT_EQ(loc.text("HELLO"), "Merhaba");

    // A broken table is logged and the next choice (English) is used.
    loc.set_language("xx");
    EXPECT_TRUE(capture.contains("/HELLO: expected a text"));
    EXPECT_EQ(loc.language(), "en");

    // A language with no table at all falls back to English.
    loc.set_language("de");
    EXPECT_EQ(loc.language(), "en");
    EXPECT_EQ(loc.text("HELLO"), "Hello");

    Localization empty;
    EXPECT_FALSE(empty.load((dir / "nowhere").string()));
    EXPECT_EQ(empty.text("HELLO"), "HELLO");
}

TEST(LocalizationTables, ShippedTablesHaveTheMenuTexts) {
    const std::string content = std::string(PARKADE_SOURCE_DIR) + "/content";
    for (const char* lang : {"en", "tr"}) {
        Localization loc;
        std::string error;
        ASSERT_TRUE(loc.load_table(content + "/localization/" + lang + ".json", error)) << error;
        for (const char* key : {"HELLO", "PLAY", "GARAGE", "SETTINGS", "EXIT", "MUTE", "RATE", "LOADING", "PAUSED",
                                "RESUME", "RETRY", "NEXT", "LEVEL", "COMPLETED", "FAILED"}) {
            EXPECT_TRUE(loc.has(key)) << lang << " lacks " << key;
        }
    }
    Localization tr;
    std::string error;
    // The result needs no check of its own: if the table did not load, the lookup below would give
    // back "HELLO" and fail.
    tr.load_table(content + "/localization/tr.json", error);
    EXPECT_EQ(tr.text("HELLO"), "Merhaba");
}

}  // namespace
