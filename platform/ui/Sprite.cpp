// platform/ui/Sprite.cpp
#include "platform/ui/Sprite.h"

#include <fmt/format.h>
#include <stb_image.h>

#include <fstream>
#include <iterator>

// Builds sprites from an image file or from pixels made in code, and reads single pixels back.
// Both builders give a buffer of exactly width × height × 4 bytes, or nullptr with the error set.
// pixel() relies on that size: it checks the coordinates against width and height, not against the
// buffer.
std::shared_ptr<Sprite> Sprite::loadAsset(Assets&, const std::string& path, const std::filesystem::path& file,
                                          std::string& error) {
    // Read the bytes ourselves: stbi's own fopen would take the path in the C locale's encoding.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = fmt::format("{}: cannot open the sprite file", file.string());
        return nullptr;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        error = fmt::format("{}: the sprite file is empty", file.string());
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    unsigned char* data =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4 /* force RGBA */);
    if (!data) {
        // The reason may be null, which the formatter does not accept as a string.
        const char* why = stbi_failure_reason();
        error = fmt::format("{}: not a readable image ({})", file.string(), why ? why : "unknown reason");
        return nullptr;
    }
    auto s = std::make_shared<Sprite>();
    s->name = std::filesystem::path(path).stem().string();
    s->width = w;
    s->height = h;
    // The sprite takes its own copy, so the decoder's buffer can be freed straight after.
    s->pixels.assign(data, data + std::size_t(w) * std::size_t(h) * 4);
    stbi_image_free(data);
    return s;
}

std::shared_ptr<Sprite> Sprite::fromPixels(std::string name, int width, int height, std::vector<std::uint8_t> pixels,
                                           std::string& error) {
    // The signs are tested first because the conversion to size_t wraps: -1 by -1 would otherwise
    // match a buffer of 4 bytes.
    if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * std::size_t(height) * 4) {
        error = fmt::format("sprite '{}': {} bytes do not make a {}x{} RGBA picture", name, pixels.size(), width, height);
        return nullptr;
    }
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->width = width;
    s->height = height;
    s->pixels = std::move(pixels);
    return s;
}

Color Sprite::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
    // In a picture 10 pixels wide, column 3 of row 2 starts at byte (2 × 10 + 3) × 4 = 92.
    const std::uint8_t* p = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}
