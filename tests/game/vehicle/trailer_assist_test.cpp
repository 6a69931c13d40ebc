// The trailer-reversing assist on a car and trailer backing up (the kinematics of a car towing a
// trailer from a hitch behind its rear axle): with the input centred the trailer backs up
// straight and stays in its lane, where the same start folds into a jack-knife unaided; a held
// input settles the trailer at the angle asked.
#include "game/vehicle/trailer_assist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/font.h"

namespace {

constexpr float kDeg = 3.14159265f / 180.0f;
constexpr float kWheelbase = 2.6f;
constexpr float kTrailer = 3.0f;  // hitch to trailer axle
constexpr float kHitchBehind = 1.0f;
constexpr float kLock = 35.0f;

struct Rig {
    float x = 0.0f, z = 0.0f;  // car's rear axle; the lane runs along z
    float car = 0.0f;          // headings, radians, clockwise from +z seen from above
    float trailer = 0.0f;
    float hitch_deg() const { return (car - trailer) / kDeg; }
    float trailer_axle_x() const { return x - kHitchBehind * std::sin(car) - kTrailer * std::sin(trailer); }
    // One 0.02 s step backwards at `speed` m/s with the steering input `steer` (-1..1).
    void reverse(float steer, float speed) {
        const float dt = 0.02f, v = -speed;
        const float tan_steer = std::tan(steer * kLock * kDeg);
        const float hitch = car - trailer;
        const float car_rate = v / kWheelbase * tan_steer;
        const float trailer_rate =
            v / kTrailer * std::sin(hitch) - kHitchBehind * v / (kWheelbase * kTrailer) * std::cos(hitch) * tan_steer;
        x += v * std::sin(car) * dt;
        z += v * std::cos(car) * dt;
        car += car_rate * dt;
        trailer += trailer_rate * dt;
    }
};

TEST(TrailerAssist, WithTheInputCentredATrailerBacksUpStraightWithinItsLane) {
    struct Case {
        const char* name;
        float start_hitch_deg;
        bool assisted;
        bool jack_knifes;
        bool in_lane;  // started near straight: the trailer stays in its lane
    };
    const Case cases[] = {
        {"assisted, 3 degrees off", 3.0f, true, false, true},
        {"assisted, 6 degrees off", -6.0f, true, false, true},
        {"assisted, 15 degrees off: it straightens", 15.0f, true, false, false},
        {"unaided, 3 degrees off", 3.0f, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.car = c.start_hitch_deg * kDeg;
        float widest = 0.0f;
        bool knifed = false;
        for (int i = 0; i < 1000 && rig.z > -25.0f; ++i) {  // 25 m backwards at 1.5 m/s
            const float steer = c.assisted ? game::trailer_assist_steer(0.0f, rig.hitch_deg(), kWheelbase, kTrailer,
                                                                        kHitchBehind, kLock)
                                           : 0.0f;
            rig.reverse(steer, 1.5f);
            widest = std::max(widest, std::abs(rig.trailer_axle_x()));
            knifed = knifed || game::jack_knifed(rig.hitch_deg());
        }
        EXPECT_EQ(knifed, c.jack_knifes);
        // A 1.8 m trailer in a 3.5 m lane has 0.85 m either side.
        if (c.in_lane) {
            EXPECT_LT(widest, 0.85f) << "the trailer leaves its lane";
        }
        if (c.assisted) {
            EXPECT_LT(std::abs(rig.hitch_deg()), 1.0f) << "car and trailer end in line";
        }
    }
}

TEST(TrailerAssist, AHeldInputSettlesTheTrailerAtTheAngleAskedAndNeverFoldsIt) {
    for (const float input : {1.0f, 0.5f, -1.0f}) {
        SCOPED_TRACE(input);
        Rig rig;
        bool knifed = false;
        for (int i = 0; i < 1500; ++i) {
            rig.reverse(game::trailer_assist_steer(input, rig.hitch_deg(), kWheelbase, kTrailer, kHitchBehind, kLock),
                        1.5f);
            knifed = knifed || game::jack_knifed(rig.hitch_deg());
        }
        EXPECT_NEAR(rig.hitch_deg(), input * game::kMaxAskedHitchDeg, 2.0f);
        EXPECT_FALSE(knifed);
    }
}

// The warning fits every screen: one line where there is room, two smaller ones on a phone in
// portrait, never below 11 px and never off the right-hand edge.
TEST(TrailerAssist, TheJackKnifeWarningFitsTheScreenItIsDrawnOn) {
    const engine::ui::Font* font = engine::ui::Font::regular();
    if (!font) GTEST_SKIP() << "DejaVu Sans is not installed";
    struct Case {
        float width, height;
        size_t lines;
    };
    for (const Case c : {Case{1280, 720, 1}, Case{960, 720, 1}, Case{720, 1280, 2}, Case{405, 720, 2}}) {
        const std::vector<game::WarningLine> lines = game::jack_knife_warning({c.width, c.height});
        ASSERT_EQ(lines.size(), c.lines) << c.width;
        std::string all;
        for (const game::WarningLine& l : lines) {
            engine::ui::TextLayout laid;
            engine::ui::layout_text(*font, l.text, static_cast<float>(l.size), 0.0f, laid);
            EXPECT_LE(l.x + laid.line_widths.at(0), c.width) << c.width << ": \"" << l.text << "\" runs off the screen";
            EXPECT_GE(l.size, 11) << c.width;
            EXPECT_GE(l.x, 0.0f);
            all += (all.empty() ? "" : " ") + l.text;
        }
        EXPECT_EQ(all, game::kJackKnifeWarning) << "nothing of the warning is lost";
        if (lines.size() == 2) {
            EXPECT_GE(lines[1].y, lines[0].y + static_cast<float>(lines[0].size)) << "the lines overlap";
        }
    }
}

}  // namespace
