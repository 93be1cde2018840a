// platform/render/Texture.cpp
#include "platform/render/Texture.h"

#include <fmt/format.h>
#include <stb_image.h>

#include <fstream>
#include <iterator>

// Both functions here end with a Texture holding width × height × 4 bytes: loadAsset decodes an
// image file into them, while fromPixels takes over bytes already laid out that way.
std::shared_ptr<Texture> Texture::loadAsset(Assets&, const std::string&, const std::filesystem::path& file,
                                            std::string& error) {
    // Read the bytes ourselves: stbi's own fopen would take the path in the C locale's encoding.
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that did not open and one with no bytes both leave the vector empty, so they share
    // this error.
    if (bytes.empty()) {
        error = fmt::format("{}: cannot read the texture file", file.string());
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb deliver RGBA whatever the file stores; `channels` receives the file's
    // own count.
    unsigned char* data = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        error = fmt::format("{}: not a readable image ({})", file.string(), why ? why : "unknown reason");
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->pixels.assign(data, data + std::size_t(w) * std::size_t(h) * 4);
    stbi_image_free(data);
    return t;
}

std::shared_ptr<Texture> Texture::fromPixels(int width, int height, std::vector<std::uint8_t> pixels) {
    // Signs are tested first because a negative int would wrap when cast to size_t. A 2 × 3
    // picture needs exactly 24 bytes.
    if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * std::size_t(height) * 4) return nullptr;
    auto t = std::make_shared<Texture>();
    t->width = width;
    t->height = height;
    t->pixels = std::move(pixels);
    return t;
}
