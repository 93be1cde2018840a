// Sprites from PNG files: name from the file, size and pixels kept; unreadable files refused.
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Asset.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

// Anything left from an earlier run is deleted, so each test passes its own name to keep its files
// apart. The result is the asset root; sprite paths are given relative to it and start with
// "sprites/".
std::filesystem::path freshDir(const char* name) {
    auto dir = std::filesystem::path(testing::TempDir()) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "sprites");
    return dir;
}

// A 3 x 2 picture: top row red, green, blue; bottom row transparent, white, half-grey.
void writePng(const std::filesystem::path& file) {
    const unsigned char px[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                0, 0, 0, 0,     255, 255, 255, 255, 128, 128, 128, 128};
    // The last argument is the length of a row in bytes: 3 pixels of 4 channels. The writer
    // returns 0 on failure.
    ASSERT_NE(stbi_write_png(file.string().c_str(), 3, 2, 4, px, 3 * 4), 0);
}

}  // namespace

TEST(Sprite, LoadsAPngWithItsNameSizeAndPixels) {
    auto dir = freshDir("sprite_ok");
    writePng(dir / "sprites" / "Crosshair_Default.png");
    Assets assets({dir});
    std::string error;
    auto s = assets.load<Sprite>("sprites/Crosshair_Default.png", error);
    ASSERT_TRUE(s) << error;
    // The name is the file name without folder and extension, while the path stays as it was
    // requested.
    EXPECT_EQ(s->name, "Crosshair_Default");
    EXPECT_EQ(s->path, "sprites/Crosshair_Default.png");
    EXPECT_EQ(s->width, 3);
    EXPECT_EQ(s->height, 2);
    ASSERT_EQ(s->pixels.size(), 3u * 2u * 4u);
    EXPECT_FLOAT_EQ(s->pixel(0, 0).r, 1);  // row 0 is the top
    EXPECT_FLOAT_EQ(s->pixel(2, 0).b, 1);
    EXPECT_FLOAT_EQ(s->pixel(0, 1).a, 0);
    EXPECT_FLOAT_EQ(s->pixel(1, 1).g, 1);
    // The stored byte 128 becomes 128 / 255, about 0.502, so channels are scaled to 0..1.
    EXPECT_NEAR(s->pixel(2, 1).a, 128 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(s->pixel(3, 0).a, 0);  // outside
    // Loaded once: a second request shares it.
    EXPECT_EQ(assets.load<Sprite>("sprites/Crosshair_Default.png", error), s);

    // An image field of a scene names the file.
    UiWorld w;
    // The world gets the same root folder, so the sprite path in the scene resolves as it did
    // above.
    ASSERT_TRUE(w.load(R"({"name": "S", "objects": [{"name": "Crosshair", "components": [
        {"type": "Image", "sprite": "sprites/Crosshair_Default.png", "color": [1, 1, 1, 0.5]}]}]})",
                       error, {dir}))
        << error;
    auto* img = w.find("Crosshair")->getComponent<Image>();
    ASSERT_TRUE(img->sprite);
    EXPECT_EQ(img->sprite->name, "Crosshair_Default");
    EXPECT_FLOAT_EQ(img->color.a, 0.5f);
}

TEST(Sprite, RefusesFilesThatAreNotImages) {
    auto dir = freshDir("sprite_bad");
    {
        // The file starts with the real eight-byte PNG signature, so a check of the signature
        // alone would accept it; the content after it has to be decoded to find the damage. The
        // temporary stream closes at the end of the statement, which puts the bytes on disk before
        // the load.
        std::ofstream(dir / "sprites" / "broken.png", std::ios::binary) << "\x89PNG\r\n\x1a\n not really";
        // Opening the stream is enough to create a file of zero bytes.
        std::ofstream(dir / "sprites" / "empty.png", std::ios::binary);
    }
    Assets assets({dir});
    for (const char* name : {"sprites/broken.png", "sprites/empty.png"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_EQ(assets.load<Sprite>(name, error), nullptr);
        EXPECT_NE(error.find(std::filesystem::path(name).filename().string()), std::string::npos) << error;
    }
    // A scene naming a broken sprite is refused whole.
    UiWorld w;
    std::string error;
    EXPECT_FALSE(w.load(R"({"name": "S", "objects": [{"name": "X", "components": [
        {"type": "Image", "sprite": "sprites/broken.png"}]}]})",
                        error, {dir}));
    // The error gives the place in the scene as a path to the field, and object X must not be left
    // behind in the world.
    EXPECT_NE(error.find("/objects/0/components/0/sprite"), std::string::npos) << error;
    EXPECT_EQ(w.find("X"), nullptr);

    std::string e2;
    // A 2 x 2 picture needs 2 * 2 * 4 = 16 bytes, so 15 is refused for being one short and 16 is
    // accepted below.
    EXPECT_EQ(Sprite::fromPixels("tiny", 2, 2, std::vector<std::uint8_t>(15), e2), nullptr);
    EXPECT_NE(e2.find("tiny"), std::string::npos);
    EXPECT_TRUE(Sprite::fromPixels("tiny", 2, 2, std::vector<std::uint8_t>(16), e2));
}
