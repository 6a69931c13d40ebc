/*
 * Checks which addresses engine::platform::open_url passes to the installed opener and which it
 * refuses. The fixture's opener only records the address and reports success, so the tests compare
 * open_url's answer with the recorded calls and the captured log. The opener is global state, so
 * the fixture resets it after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace {

class PlatformUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::platform::set_url_opener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // The opener captures this fixture, which is destroyed after the test, so it must not stay
    // installed.
    void TearDown() override { engine::platform::set_url_opener(nullptr); }
    std::vector<std::string> opened;
};

TEST_F(PlatformUrlTest, OnlyWebAddressesWithAHostAreOpened) {
    struct Case {
        std::string url;
        bool opens;
    };
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=com.parkade", true},
        {"http://example.com", true},
        {"HTTPS://Example.COM/path#top", true},
        {"https://example.com:8080/x", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:dev@example.com", false},
        {"ftp://example.com/file", false},
        {"http://", false},
        {"https:///path", false},
        {"http://:80/", false},
        {"https://exa mple.com", false},
        {"https://example.com/a b", false},
        {" https://example.com", false},
        {"https://example.com/\n", false},
        {"https://user@evil.example/", false},
        {"https://example.com:/", false},
        {"https://example..com/", false},
        {"https://-example.com/", false},
        {"www.example.com", false},
        {"/relative/page", false},
        {"https://exämple.com/", false},
    };
    for (const Case& c : cases) {
        // A new capture for each address, so the line count below belongs to this address alone.
        engine::log::Capture capture;
        capture.silence(true);
        opened.clear();
        EXPECT_EQ(engine::platform::open_url(c.url), c.opens) << "'" << c.url << "'";
        // The return value alone would not show that a refused address stayed away from the
        // opener.
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << "'" << c.url << "'";
        if (!c.opens) {
            // An assertion, because the next lines read the first log line.
            ASSERT_EQ(capture.lines().size(), 1u) << c.url;
            EXPECT_EQ(capture.lines()[0].rfind("refused to open address '", 0), 0u) << capture.lines()[0];
            EXPECT_EQ(capture.lines()[0].find('\n'), std::string::npos) << "the log line stays one line";
        }
    }
    engine::log::Capture capture;
    capture.silence(true);
    engine::platform::open_url("javascript:void(0)");
    EXPECT_TRUE(capture.contains("refused to open address 'javascript:void(0)'"));
}

TEST_F(PlatformUrlTest, AFailingOpenerIsReportedAsAFailure) {
    // Replaces the fixture's opener. The address is one the table above accepts, so the false
    // comes from the opener.
    engine::platform::set_url_opener([](const std::string&) { return false; });
    EXPECT_FALSE(engine::platform::open_url("https://example.com"));
}

}  // namespace
