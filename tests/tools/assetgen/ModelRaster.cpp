// tests/tools/assetgen/ModelRaster.cpp — see ModelRaster.h.
#include "tests/tools/assetgen/ModelRaster.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

// A node's transform relative to its parent, held as separate translation, rotation and scale so
// that a clip can replace one of them and leave the others at the node's own values. globals()
// fills one per node, sample() overwrites the animated parts, and only then are they multiplied
// into matrices.
struct Local {
    glm::vec3 t;
    glm::quat r;
    glm::vec3 s;
};

/// Samples a channel like a glTF player: clamped at the ends, LINEAR lerps (slerp for rotations),
/// STEP holds the earlier key.
void sample(const gltf::Channel& c, float time, Local& out) {
    const std::size_t w = c.path == gltf::Path::Rotation ? 4 : 3;
    // The channel needs at least one key. The search ends on the last key whose time is not after
    // the requested one: with keys at 0, 0.5 and 1 s and time 0.75, i is 1, j is 2 and f becomes
    // 0.5. Before the first key f stays 0, and past the last key j equals i, so both ends hold
    // their value.
    std::size_t i = 0;
    while (i + 1 < c.times.size() && c.times[i + 1] <= time) ++i;
    std::size_t j = std::min(i + 1, c.times.size() - 1);
    float f = 0;
    // The search stopped because key j lies after the requested time, so the divisor is positive
    // here even when several keys share a time.
    if (j != i && time > c.times[i]) f = (time - c.times[i]) / (c.times[j] - c.times[i]);
    if (c.interpolation == gltf::Interpolation::Step) f = 0;
    f = std::clamp(f, 0.0f, 1.0f);
    const float* a = &c.values[i * w];
    const float* b = &c.values[j * w];
    if (c.path == gltf::Path::Rotation) {
        // The channel stores x, y, z, w, while the glm constructor takes w first.
        const glm::quat qa(a[3], a[0], a[1], a[2]), qb(b[3], b[0], b[1], b[2]);
        out.r = glm::normalize(glm::slerp(qa, qb, f));
    } else {
        const glm::vec3 v = glm::mix(glm::vec3(a[0], a[1], a[2]), glm::vec3(b[0], b[1], b[2]), f);
        if (c.path == gltf::Path::Translation) out.t = v;
        else out.s = v;
    }
}

// Poses the whole node tree and returns one model-space matrix per node, in the order of
// doc.nodes. A clip name that matches no animation leaves the nodes in their rest pose, and so do
// channels the clip does not have.
std::vector<glm::mat4> globals(const gltf::Document& doc, const std::string& clip, float time) {
    std::vector<Local> local(doc.nodes.size());
    for (std::size_t n = 0; n < doc.nodes.size(); ++n) local[n] = {doc.nodes[n].translation, doc.nodes[n].rotation, doc.nodes[n].scale};
    for (const gltf::Animation& a : doc.animations)
        if (a.name == clip)
            for (const gltf::Channel& c : a.channels) sample(c, time, local[static_cast<std::size_t>(c.node)]);
    std::vector<glm::mat4> g(doc.nodes.size(), glm::mat4(1.0f));
    std::vector<int> parent(doc.nodes.size(), -1);
    for (std::size_t n = 0; n < doc.nodes.size(); ++n)
        for (int c : doc.nodes[n].children) parent[static_cast<std::size_t>(c)] = static_cast<int>(n);
    std::vector<bool> done(doc.nodes.size(), false);
    // Nodes may be listed before their parents, so each one solves its parent first. The done
    // flags keep a shared ancestor from being computed again for every child.
    const auto solveNode = [&](auto& self, std::size_t n) -> void {
        if (done[n]) return;
        const Local& l = local[n];
        const glm::mat4 m = glm::translate(glm::mat4(1.0f), l.t) * glm::mat4_cast(l.r) * glm::scale(glm::mat4(1.0f), l.s);
        if (parent[n] >= 0) {
            self(self, static_cast<std::size_t>(parent[n]));
            g[n] = g[static_cast<std::size_t>(parent[n])] * m;
        } else {
            g[n] = m;
        }
        done[n] = true;
    };
    for (std::size_t n = 0; n < doc.nodes.size(); ++n) solveNode(solveNode, n);
    return g;
}

struct Texture {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;
};

}  // namespace

// A negative x1 stands for the image width, and columns outside the image are clipped. The row is
// not clipped, so y must lie inside the image.
int RasterImage::covered(int y, int x0, int x1) const {
    if (x1 < 0) x1 = width;
    int n = 0;
    for (int x = std::max(0, x0); x < std::min(width, x1); ++x) n += coverage[static_cast<std::size_t>(y * width + x)];
    return n;
}

// Gaps count as part of the span: a row covered at columns 3 to 5 and 9 to 10 gives {3, 10}. Use
// runs() to tell such a row from a solid one.
std::pair<int, int> RasterImage::extent(int y) const {
    int lo = -1, hi = -1;
    for (int x = 0; x < width; ++x)
        if (coverage[static_cast<std::size_t>(y * width + x)]) {
            if (lo < 0) lo = x;
            hi = x;
        }
    return {lo, hi};
}

// Counts the changes from uncovered to covered, so a row reading 0 1 1 0 1 gives 2.
int RasterImage::runs(int y) const {
    int n = 0;
    bool in = false;
    for (int x = 0; x < width; ++x) {
        const bool c = coverage[static_cast<std::size_t>(y * width + x)] != 0;
        if (c && !in) ++n;
        in = c;
    }
    return n;
}

glm::vec3 nodePosition(const gltf::Document& doc, const std::string& clip, float time, const std::string& node) {
    const std::vector<glm::mat4> g = globals(doc, clip, time);
    for (std::size_t n = 0; n < doc.nodes.size(); ++n)
        if (doc.nodes[n].name == node) return glm::vec3(g[n][3]);
    // Ordered comparisons with NaN are false, so a threshold check on a node name that does not
    // exist fails instead of passing on a made-up position.
    return glm::vec3(NAN);
}

// Draws with an orthographic camera. Vertices are posed and turned into view space once per
// primitive, then each triangle is filled pixel by pixel against a depth buffer shared by all
// meshes, so node order does not decide what hides what.
RasterImage rasterise(const gltf::Document& doc, const std::string& clip, float time, const RasterView& view) {
    RasterImage img;
    img.width = view.width;
    img.height = view.height;
    img.rgb.assign(static_cast<std::size_t>(view.width * view.height * 3), 0);
    img.coverage.assign(static_cast<std::size_t>(view.width * view.height), 0);
    for (std::size_t i = 0; i < img.rgb.size(); i += 3) {
        img.rgb[i] = 70;
        img.rgb[i + 1] = 78;
        img.rgb[i + 2] = 88;
    }
    std::vector<float> depth(static_cast<std::size_t>(view.width * view.height), 1e9f);
    std::vector<Texture> textures(doc.images.size());
    for (std::size_t i = 0; i < doc.images.size(); ++i) {
        int n = 0;
        // Asking for 3 channels makes the decoded data RGB whatever the PNG holds. If decoding
        // fails, rgb stays empty and the fill below uses the plain material colour.
        stbi_uc* data = stbi_load_from_memory(doc.images[i].png.data(), static_cast<int>(doc.images[i].png.size()), &textures[i].w, &textures[i].h, &n, 3);
        if (data) textures[i].rgb.assign(data, data + textures[i].w * textures[i].h * 3);
        stbi_image_free(data);
    }
    const std::vector<glm::mat4> g = globals(doc, clip, time);
    // Pixels per metre, the same on both axes: 256 rows over 2.2 m is about 116.
    const float scale = static_cast<float>(view.height) / view.metresHigh;
    // The model turns the opposite way while the camera stays at +Z, so a yaw of 90 brings the
    // model's +X side to the front. The light is fixed in view space and does not turn with the
    // model.
    const glm::mat4 viewRot = glm::rotate(glm::mat4(1.0f), glm::radians(-view.yawDegrees), glm::vec3(0, 1, 0));
    const glm::vec3 light = glm::normalize(glm::vec3(0.4f, 0.8f, 0.6f));
    for (std::size_t n = 0; n < doc.nodes.size(); ++n) {
        const gltf::Node& node = doc.nodes[n];
        if (node.mesh < 0) continue;
        std::vector<glm::mat4> joints;
        if (node.skin >= 0) {
            const gltf::Skin& skin = doc.skins[static_cast<std::size_t>(node.skin)];
            // The inverse bind matrix takes a vertex from the bind pose into the joint's space,
            // and the joint's posed matrix brings it back out.
            for (std::size_t j = 0; j < skin.joints.size(); ++j) joints.push_back(g[static_cast<std::size_t>(skin.joints[j])] * skin.inverseBindMatrices[j]);
        }
        for (const gltf::Primitive& p : doc.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
            std::vector<glm::vec3> pos(p.positions.size()), nrm(p.positions.size());
            for (std::size_t v = 0; v < p.positions.size(); ++v) {
                glm::mat4 m = g[n];
                if (!joints.empty()) {
                    // Skinned vertices take their place from the joints alone, so the mesh node's
                    // own matrix is dropped. The sum must start from zero, as an identity would
                    // add the unposed vertex to the result.
                    m = glm::mat4(0.0f);
                    for (int k = 0; k < 4; ++k) m += joints[p.joints[v][k]] * p.weights[v][k];
                }
                pos[v] = glm::vec3(viewRot * m * glm::vec4(p.positions[v], 1.0f));
                // The w of 0 keeps translation out of the normal.
                nrm[v] = glm::normalize(glm::vec3(viewRot * m * glm::vec4(p.normals.empty() ? glm::vec3(0, 1, 0) : p.normals[v], 0.0f)));
            }
            const gltf::Material* mat = p.material >= 0 ? &doc.materials[static_cast<std::size_t>(p.material)] : nullptr;
            const Texture* tex = mat && mat->baseColorTexture >= 0 ? &textures[static_cast<std::size_t>(mat->baseColorTexture)] : nullptr;
            for (std::size_t t = 0; t + 2 < p.indices.size(); t += 3) {
                const std::uint32_t id[3] = {p.indices[t], p.indices[t + 1], p.indices[t + 2]};
                glm::vec2 s[3];
                for (int k = 0; k < 3; ++k)
                    s[k] = {static_cast<float>(view.width) * 0.5f + (pos[id[k]].x - view.centreX) * scale,  // a front view shows the model's left (+X) on the right
                            static_cast<float>(view.height) * 0.5f - (pos[id[k]].y - view.centreY) * scale};
                // Twice the signed area. Dividing the weights by it cancels the sign, so triangles
                // of either winding are drawn. For corners (0,0), (4,0), (0,4) it is 16, and the
                // pixel centre (0.5, 0.5) gets weights 0.75, 0.125 and 0.125.
                const float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
                if (std::abs(area) < 1e-9f) continue;
                const int x0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
                const int x1 = std::min(view.width - 1, static_cast<int>(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
                const int y0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
                const int y1 = std::min(view.height - 1, static_cast<int>(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0; x <= x1; ++x) {
                        const glm::vec2 c(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                        const float w0 = ((s[1].x - c.x) * (s[2].y - c.y) - (s[2].x - c.x) * (s[1].y - c.y)) / area;
                        const float w1 = ((s[2].x - c.x) * (s[0].y - c.y) - (s[0].x - c.x) * (s[2].y - c.y)) / area;
                        const float w2 = 1.0f - w0 - w1;
                        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                        // Negated so that a smaller value is nearer. Without perspective, depth
                        // and texture coordinates vary linearly across the screen, so the plain
                        // weights are enough.
                        const float z = -(pos[id[0]].z * w0 + pos[id[1]].z * w1 + pos[id[2]].z * w2);  // the camera sits at +Z
                        const std::size_t pi = static_cast<std::size_t>(y * view.width + x);
                        if (z >= depth[pi]) continue;
                        depth[pi] = z;
                        img.coverage[pi] = 1;
                        glm::vec3 base(mat ? glm::vec3(mat->baseColorFactor) : glm::vec3(0.8f));
                        if (tex && !tex->rgb.empty() && !p.uvs.empty()) {
                            const glm::vec2 uv = p.uvs[id[0]] * w0 + p.uvs[id[1]] * w1 + p.uvs[id[2]] * w2;
                            // Textures repeat. The second modulo handles negative coordinates:
                            // -0.25 on a texture 8 wide gives -2, then 6.
                            const int tx = ((static_cast<int>(std::floor(uv.x * static_cast<float>(tex->w))) % tex->w) + tex->w) % tex->w;
                            const int ty = ((static_cast<int>(std::floor(uv.y * static_cast<float>(tex->h))) % tex->h) + tex->h) % tex->h;
                            const std::uint8_t* px = &tex->rgb[static_cast<std::size_t>((ty * tex->w + tx) * 3)];
                            base *= glm::vec3(px[0], px[1], px[2]) / 255.0f;
                        }
                        const glm::vec3 nn = glm::normalize(nrm[id[0]] * w0 + nrm[id[1]] * w1 + nrm[id[2]] * w2);
                        const float lit = 0.35f + 0.65f * std::max(0.0f, glm::dot(nn, light));
                        for (int k = 0; k < 3; ++k)
                            img.rgb[pi * 3 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(std::clamp(base[k] * lit * 255.0f, 0.0f, 255.0f));
                    }
            }
        }
    }
    return img;
}

bool writePreview(const RasterImage& image, const std::string& name) {
    const char* folder = std::getenv("ZS_MODEL_PREVIEW");
    if (!folder || !*folder) return false;
    // Throws if the folder cannot be created.
    std::filesystem::create_directories(folder);
    const std::string path = std::string(folder) + "/" + name + ".png";
    return stbi_write_png(path.c_str(), image.width, image.height, 3, image.rgb.data(), image.width * 3) != 0;
}

bool writePreviewSheet(const std::vector<RasterImage>& images, const std::string& name) {
    if (images.empty()) return false;
    // Only the size and colours are filled in; the sheet has no coverage, so the row measurements
    // cannot be used on it.
    RasterImage sheet;
    sheet.height = images.front().height;
    for (const RasterImage& i : images) sheet.width += i.width;
    sheet.rgb.assign(static_cast<std::size_t>(sheet.width * sheet.height * 3), 0);
    int x0 = 0;
    for (const RasterImage& i : images) {
        // The first image sets the height: taller ones lose their lower rows, shorter ones leave
        // black below.
        for (int y = 0; y < std::min(i.height, sheet.height); ++y)
            std::copy_n(&i.rgb[static_cast<std::size_t>(y * i.width * 3)], i.width * 3, &sheet.rgb[static_cast<std::size_t>((y * sheet.width + x0) * 3)]);
        x0 += i.width;
    }
    return writePreview(sheet, name);
}
