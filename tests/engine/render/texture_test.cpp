/*
 * Follows texture images from raw pixels to the screen. The first tests halve small images in
 * memory and look up and load files from a temporary folder; the later ones point a renderer at
 * such a folder and read back what it drew. They share a marker picture whose red, green and blue
 * areas differ from side to side and from top to bottom, so a mirrored or flipped image fails. The
 * rendering tests must set the content folder before they draw.
 */
#include "engine/render/texture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/render/screenshot.h"
#include "render_fixture.h"

namespace render_test {
namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::ImageData;

ImageData solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    ImageData img;
    img.width = w;
    img.height = h;
    for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {r, g, b, 255});
    return img;
}

TEST(TextureImage, HalvingAveragesEachTwoByTwoAndKeepsOddEdges) {
    ImageData img = solid(3, 2, 0, 0, 0);
    // Row 0: 0, 100, 200; row 1: 40, 140, 255 (red channel).
    const uint8_t reds[] = {0, 100, 200, 40, 140, 255};
    // Pixels lie row by row with four bytes each, so i * 4 is the red byte of pixel i.
    for (int i = 0; i < 6; ++i) img.rgba[static_cast<size_t>(i) * 4] = reds[i];
    const ImageData half = engine::halve_image(img);
    // An odd side rounds up: 3 columns give 2, the second made from the leftover column alone.
    ASSERT_EQ(half.width, 2);
    ASSERT_EQ(half.height, 1);
    EXPECT_EQ(half.rgba[0], 70);   // (0 + 100 + 40 + 140) / 4
    // The exact mean is 227.5, so this also requires rounding to nearest; cutting off would give
    // 227.
    EXPECT_EQ(half.rgba[4], 228);  // the odd column averages its own two pixels: (200 + 255) / 2
    EXPECT_EQ(half.rgba[3], 255);
}

TEST(TextureImage, TheLimitHalvesEachSideOncePerStepDownToOnePixel) {
    struct Case {
        int w, h, limit, want_w, want_h;
    };
    // The limit counts halvings. In the last row the width goes 4, 2, 1, 1 while the height stays
    // at 1, so a side that has reached one pixel must not fall to 0.
    const Case cases[] = {
        {64, 32, 0, 64, 32}, {64, 32, 1, 32, 16}, {64, 32, 2, 16, 8}, {64, 32, 3, 8, 4}, {4, 1, 3, 1, 1},
    };
    for (const Case& c : cases) {
        const ImageData out = engine::image_at_limit(solid(c.w, c.h, 9, 9, 9), c.limit);
        EXPECT_EQ(out.width, c.want_w) << c.w << "x" << c.h << " limit " << c.limit;
        EXPECT_EQ(out.height, c.want_h) << c.w << "x" << c.h << " limit " << c.limit;
        EXPECT_EQ(out.rgba.size(), static_cast<size_t>(c.want_w * c.want_h * 4));
    }
}

// A content folder with a textures/ subfolder, removed afterwards.
class TextureFiles {
public:
    // The process id keeps test programs running at the same time out of each other's folder.
    // Within one program the path repeats, so each object must be gone, and its folder with it,
    // before the next is made.
    TextureFiles() : dir_(fs::path(::testing::TempDir()) / ("textures_" + std::to_string(::getpid()))) {
        fs::create_directories(dir_ / "textures");
    }
    ~TextureFiles() { fs::remove_all(dir_); }
    std::string dir() const { return dir_.string(); }
    // Left half red, right half green, the top quarter blue.
    void write_marker_png(const std::string& name, int w, int h) const {
        ImageData img = solid(w, h, 0, 0, 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &img.rgba[(static_cast<size_t>(y) * w + x) * 4];
                // Whole-number division: a height of 4 gives one blue row and 32 gives eight, but
                // a height below 4 gives none.
                const bool top = y < h / 4;
                p[0] = (!top && x < w / 2) ? 255 : 0;
                p[1] = (!top && x >= w / 2) ? 255 : 0;
                p[2] = top ? 255 : 0;
            }
        }
        std::string error;
        ASSERT_TRUE(engine::write_png((dir_ / "textures" / (name + ".png")).string(), w, h, img.rgba.data(), error))
            << error;
    }
    void write_text(const std::string& file, const std::string& text) const {
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement and can be read right after.
        std::ofstream(dir_ / "textures" / file) << text;
    }

private:
    fs::path dir_;
};

TEST(TextureImage, FilesAreFoundByNameAndBadOnesFailWithAReason) {
    TextureFiles files;
    files.write_marker_png("marker", 4, 4);
    files.write_text("broken.png", "not a picture");
    EXPECT_EQ(engine::find_texture_file(files.dir(), "marker"), files.dir() + "/textures/marker.png");
    EXPECT_EQ(engine::find_texture_file(files.dir(), "marker.png"), files.dir() + "/textures/marker.png");
    EXPECT_EQ(engine::find_texture_file(files.dir(), "missing"), "");
    // The path leads to a file that exists, so the empty result shows a refusal and not a failed
    // search.
    EXPECT_EQ(engine::find_texture_file(files.dir(), "../textures/marker.png"), "");  // stays in its folder

    ImageData img;
    std::string error;
    ASSERT_TRUE(engine::load_image(files.dir() + "/textures/marker.png", img, error)) << error;
    EXPECT_EQ(img.width, 4);
    // Byte 2 is the blue of the first pixel. It is 255 only in the marker's top row; with the
    // bottom row first it would be 0.
    EXPECT_EQ(img.rgba[2], 255);  // top row first
    EXPECT_FALSE(engine::load_image(files.dir() + "/textures/broken.png", img, error));
    EXPECT_NE(error.find("broken.png"), std::string::npos) << error;
}

class TextureRender : public RenderFixture {};

TEST_F(TextureRender, AMaterialDrawsItsImageTheRightWayUpAndTheLimitShrinksIt) {
    TextureFiles files;
    files.write_marker_png("marker", 64, 32);
    renderer->set_content_dir(files.dir());
    camera({0, 0, -2});
    auto* quad = shape("quad", {0, 0, 0}, Color::white(), true);
    // At distance 2 one unit covers about 52 pixels, so the quad spans columns 38 to 122. The
    // columns 53 and 106 read below fall well inside its left and right halves.
    quad->transform().set_local_scale({1.6f, 1.2f, 1});  // about three quarters of the screen
    quad->material().texture = "marker";
    draw();
    EXPECT_TRUE(is_red(at(kWidth / 3, kHeight / 2)));
    EXPECT_TRUE(is_green(at(2 * kWidth / 3, kHeight / 2)));
    // The quad spans rows 29 to 91; its top quarter is the picture's top.
    EXPECT_TRUE(is_blue(at(kWidth / 3, 36)));
    EXPECT_TRUE(is_red(at(kWidth / 3, 84)));

    struct Case {
        int limit;
        glm::ivec2 size;
    };
    // Going from 2 back to 0 must bring the full size back, so a limit has to work from the full
    // picture and not from the one already shrunk.
    const Case cases[] = {{0, {64, 32}}, {1, {32, 16}}, {2, {16, 8}}, {0, {64, 32}}};
    for (const Case& c : cases) {
        renderer->set_texture_limit(c.limit);
        EXPECT_EQ(renderer->texture_size("marker"), c.size) << "limit " << c.limit;
    }
    renderer->set_texture_limit(2);
    draw();  // still the same picture, only coarser
    EXPECT_TRUE(is_red(at(kWidth / 3, kHeight / 2)));
    EXPECT_TRUE(is_green(at(2 * kWidth / 3, kHeight / 2)));
}

TEST_F(TextureRender, AnImageThatCannotBeReadIsLoggedOnceAndTheColourIsDrawn) {
    TextureFiles files;
    files.write_text("broken.png", "not a picture");
    renderer->set_content_dir(files.dir());
    camera({0, 0, -5});
    auto* a = shape("box", {0, 0, 0}, Color{1, 0, 0, 1}, true);
    a->material().texture = "broken";
    // The two boxes fail in different ways: one file exists but is no picture, the other is not
    // there at all. This box is off centre but still in view, so its texture is asked for as well.
    shape("box", {3, 0, 0}, Color{1, 0, 0, 1}, true)->material().texture = "missing";
    engine::log::Capture capture;
    capture.silence(true);
    draw();
    draw();
    EXPECT_TRUE(is_red(centre()));
    auto count = [&](const std::string& needle) {
        return std::count_if(capture.lines().begin(), capture.lines().end(),
                             [&](const std::string& l) { return l.find(needle) != std::string::npos; });
    };
    // Two frames were drawn, so a count of 1 means the failure is remembered and not reported
    // again with each draw.
    EXPECT_EQ(count("broken.png"), 1);
    EXPECT_EQ(count("no image for texture 'missing'"), 1);
    EXPECT_EQ(renderer->texture_size("broken"), glm::ivec2(0));
}

}  // namespace
}  // namespace render_test
