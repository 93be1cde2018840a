// Pictures of the generated weapons and props from the software rasteriser, written only when
// ZS_PREVIEW_DIR names a folder (a look at the models without the game); and the checks that
// need a posed model: no back face is ever the nearest surface, and each weapon fills the lower
// right of the first-person view at the moments a player sees most.
#include <gtest/gtest.h>

#include "tools/assetgen/ModelPreview.h"
#include "tools/assetgen/PropModels.h"
#include "tools/assetgen/WeaponModels.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

void save(const Preview& p, const std::string& name) {
    const char* dir = std::getenv("ZS_PREVIEW_DIR");
    if (!dir) return;
    const std::vector<std::uint8_t> png = p.image.png();
    std::ofstream(std::string(dir) + "/" + name + ".png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

std::string stem(const std::string& file) { return file.substr(7, file.size() - 11); }

/// The camera of the view the weapon object hangs in: the weapon object is at `offset` from it.
PreviewCamera viewOf(const std::string& file) {
    PreviewCamera c;
    const bool kit = file.find("kit_") != std::string::npos;
    glm::vec3 offset = kit ? glm::vec3(0.25f, -0.25f, 0.45f) : glm::vec3(0.14f, -0.16f, 0.32f);
    if (file == "models/akm.glb") offset = {0.15f, -0.19f, 0.36f};
    if (file == "models/mp5k.glb") offset = {0.14f, -0.18f, 0.34f};
    if (file == "models/m870.glb") offset = {0.15f, -0.20f, 0.36f};
    c.position = -offset;
    c.target = c.position + glm::vec3(0, 0, 1);
    return c;
}

TEST(ModelPreview, WeaponsFillTheLowerRightAndShowNoBackFaces) {
    for (const WeaponModel& w : buildWeaponModels()) {
        for (const ClipPlan& clip : weaponClips(w.file)) {
            for (const float f : {0.0f, 0.25f, 0.5f, 0.75f}) {
                const Preview p = renderPreview(w.model, clip.name, clip.length * f, viewOf(w.file));
                std::string name = stem(w.file) + "_" + clip.name.substr(clip.name.find('|') + 1) + "_" + std::to_string(static_cast<int>(f * 100));
                save(p, name);
                EXPECT_LT(p.backFaces, p.covered / 50 + 20) << name;
            }
        }
        const Preview rest = renderPreview(w.model, weaponClips(w.file).front().name, 0.0f, viewOf(w.file));
        // A quarter of the frame is 640 × 360 / 4 pixels; the gun and hands take a good part of it.
        const bool kit = w.file.find("kit_") != std::string::npos;
        EXPECT_GT(rest.coveredLowerRight, 640 * 360 / 4 / (kit ? 12 : 8)) << w.file;
        PreviewCamera close = viewOf(w.file);
        close.fovY = 22.0f;
        close.target = glm::vec3(0.0f, -0.03f, 0.0f);
        PreviewCamera below = close;
        below.position = glm::vec3(0.25f, -0.35f, -0.1f);
        // Close up and from below, where a raised reload shows the grip and the stock: a face
        // turned inwards there is a hole in the gun.
        for (const auto& [camera, view] : {std::pair{close, "_close"}, std::pair{below, "_below"}}) {
            const Preview p = renderPreview(w.model, weaponClips(w.file).front().name, 0.0f, camera);
            save(p, stem(w.file) + view);
            EXPECT_LT(p.backFaces, p.covered / 400 + 20) << w.file << view;
        }
        PreviewCamera side;
        side.position = {0.6f, 0.05f, 0.1f};
        side.target = {0.0f, 0.0f, 0.1f};
        save(renderPreview(w.model, "", 0.0f, side), stem(w.file) + "_side");
    }
}

/// Pixels of a weapon's part that the view sees at a time of a clip.
int seen(const WeaponModel& w, const std::string& part, const std::string& clip, float time) {
    PreviewCamera c = viewOf(w.file);
    c.watchNode = w.model.findNode(part);
    EXPECT_GE(c.watchNode, 0) << w.file << " has no " << part;
    return renderPreview(w.model, clip, time, c).watched;
}

TEST(ModelPreview, MagazineChangesHappenInView) {
    // The magazine is seen leaving the well, while it is swapped and going back in: a reload that
    // happens below the view or behind the receiver reads as the gun dipping for nothing. The
    // times are the magazine's: out of the well, the swap's middle, just before it seats.
    const struct {
        const char* file;
        const char* clip;
        float out, in;
    } reloads[] = {{"models/glock.glb", "FPSHand|Reload", 0.3f, 0.95f},  {"models/akm.glb", "FPSHand|Reload", 0.45f, 1.35f},
                   {"models/mp5k.glb", "FPSHand|Reload", 0.35f, 1.1f},   {"models/kit_rifle.glb", "reload", 0.3f, 0.8f},
                   {"models/kit_pistol.glb", "reload", 0.3f, 0.8f}};
    const std::vector<WeaponModel> all = buildWeaponModels();
    for (const auto& r : reloads) {
        const auto it = std::find_if(all.begin(), all.end(), [&](const WeaponModel& w) { return w.file == r.file; });
        ASSERT_NE(it, all.end()) << r.file;
        for (const float t : {r.out + 0.1f, 0.5f * (r.out + r.in), r.in - 0.08f}) {
            const int pixels = seen(*it, "Magazine", r.clip, t);
            EXPECT_GT(pixels, 640 * 360 / 400) << r.file << " at " << t << " s of " << r.clip;
        }
    }
}

TEST(ModelPreview, PropsShowNoBackFaces) {
    for (const PropModel& p : buildPropModels()) {
        PreviewCamera c;
        const float r = std::max({p.size.x, p.size.y, p.size.z});
        c.position = glm::vec3(0.9f, 0.7f, 1.3f) * r + glm::vec3(0, p.size.y * 0.3f, 0);
        c.target = {0.0f, p.size.y * 0.4f, 0.0f};
        const Preview v = renderPreview(p.model, "", 0.0f, c);
        save(v, stem(p.file));
        EXPECT_GT(v.covered, 1000) << p.file;
        EXPECT_LT(v.backFaces, v.covered / 50 + 20) << p.file;
    }
}

}  // namespace
