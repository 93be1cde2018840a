// tools/assetgen/ModelPreview.cpp — see ModelPreview.h.
#include "tools/assetgen/ModelPreview.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Poses the model, projects its triangles through a pinhole camera and fills them pixel by pixel
// against a depth buffer. Per-pixel flags are overwritten whenever a nearer surface arrives, so
// the totals are taken in a final pass, once each pixel's nearest surface is settled.
Preview renderPreview(const Model& model, const std::string& clip, float time, const PreviewCamera& cam) {
    Preview out;
    out.image = RgbImage(cam.width, cam.height);
    for (int y = 0; y < cam.height; ++y)
        for (int x = 0; x < cam.width; ++x)
            out.image.at(x, y) = glm::vec3(0.55f, 0.62f, 0.70f) * (1.0f - 0.3f * static_cast<float>(y) / static_cast<float>(cam.height));
    // Infinity lets the first surface at a pixel pass the depth test. The flag arrays share this
    // row-by-row index.
    std::vector<float> depth(static_cast<std::size_t>(cam.width) * static_cast<std::size_t>(cam.height), std::numeric_limits<float>::infinity());
    std::vector<char> front(depth.size(), 0);
    std::vector<char> hit(depth.size(), 0);
    std::vector<char> watched(depth.size(), 0);

    const std::vector<glm::mat4> world = model.pose(clip, time);
    const std::vector<glm::mat4> rest = model.pose("", 0.0f);
    std::vector<glm::mat4> skin;
    // Undoes a joint's rest transform, then applies its posed one, so in the rest pose each
    // product is the identity. The order follows joints(), which the vertices' joint numbers
    // index.
    for (const int j : model.joints()) skin.push_back(world[static_cast<std::size_t>(j)] * glm::inverse(rest[static_cast<std::size_t>(j)]));

    // View basis: forward, right, up (the engine's left-handed frame: right = up × forward).
    const glm::vec3 fwd = glm::normalize(cam.target - cam.position);
    // Looking along +z gives right = +x and up = +y. A view straight up or down makes this cross
    // product zero, leaving nothing to normalize.
    const glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), fwd));
    const glm::vec3 up = glm::cross(fwd, right);
    // At 60 degrees f is about 1.73, so a point 0.577 above the axis at depth 1 lands on the top
    // edge.
    const float f = 1.0f / std::tan(glm::radians(cam.fovY) * 0.5f);
    const float aspect = static_cast<float>(cam.width) / static_cast<float>(cam.height);
    const glm::vec3 light = glm::normalize(glm::vec3(0.4f, 0.8f, -0.3f));

    for (const Model::Drawable& d : model.drawables()) {
        const MeshPart& m = *d.part;
        std::vector<glm::vec3> p(m.positions.size());
        for (std::size_t i = 0; i < p.size(); ++i) {
            glm::mat4 t(0.0f);
            if (d.node >= 0) {
                t = world[static_cast<std::size_t>(d.node)];
            } else {
                // The blend starts from a zero matrix and w is dropped afterwards, so weights must
                // sum to 1 or the vertex is scaled towards the origin.
                for (int k = 0; k < 4; ++k)
                    if (m.weights[i][k] > 0.0f) t += skin[m.joints[i][k]] * m.weights[i][k];
            }
            p[i] = glm::vec3(t * glm::vec4(m.positions[i], 1.0f));
        }
        const glm::vec3 base = glm::vec3(d.look->colour);
        for (std::size_t tri = 0; tri + 2 < m.indices.size(); tri += 3) {
            const glm::vec3 a = p[m.indices[tri]], b = p[m.indices[tri + 1]], c = p[m.indices[tri + 2]];
            const glm::vec3 n = glm::cross(b - a, c - a);
            // A triangle without area has no direction to normalize.
            if (glm::length(n) < 1e-12f) continue;
            const bool isFront = glm::dot(n, cam.position - a) > 0.0f;
            const glm::vec3 nn = glm::normalize(n);
            const float lit = 0.35f + 0.65f * std::max(0.0f, glm::dot(isFront ? nn : -nn, light));
            const glm::vec3 colour = isFront ? base * lit : glm::vec3(1, 0, 1);
            glm::vec3 s[3];
            bool behind = false;
            const glm::vec3 v[3] = {a, b, c};
            for (int k = 0; k < 3; ++k) {
                const glm::vec3 r = v[k] - cam.position;
                const float z = glm::dot(r, fwd);
                // One corner nearer than 0.02 drops the whole triangle, not just a part; the
                // values projected from that corner go unused.
                if (z < 0.02f) behind = true;
                const float x = glm::dot(r, right) / z * f / aspect;
                const float y = glm::dot(r, up) / z * f;
                // Maps -1..1 to pixels with y flipped, since row 0 is the top; z stays the view
                // depth.
                s[k] = glm::vec3((x * 0.5f + 0.5f) * static_cast<float>(cam.width), (0.5f - y * 0.5f) * static_cast<float>(cam.height), z);
            }
            if (behind) continue;
            // Clamping to the image leaves an empty range for a triangle wholly outside it.
            const int x0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
            const int x1 = std::min(cam.width - 1, static_cast<int>(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
            const int y0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
            const int y1 = std::min(cam.height - 1, static_cast<int>(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
            // Twice the signed area. Dividing by it makes the inside weights positive for either
            // winding, so back faces are filled too.
            const float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
            if (std::abs(area) < 1e-9f) continue;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                    const float w0 = ((s[1].x - px) * (s[2].y - py) - (s[2].x - px) * (s[1].y - py)) / area;
                    const float w1 = ((s[2].x - px) * (s[0].y - py) - (s[0].x - px) * (s[2].y - py)) / area;
                    const float w2 = 1.0f - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    const float z = w0 * s[0].z + w1 * s[1].z + w2 * s[2].z;
                    const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(cam.width) + static_cast<std::size_t>(x);
                    // On equal depth the surface drawn first stays.
                    if (z >= depth[i]) continue;
                    depth[i] = z;
                    front[i] = isFront;
                    hit[i] = 1;
                    // Skinned parts carry node -1, so without the first test a watchNode of -1
                    // would count them.
                    watched[i] = cam.watchNode >= 0 && d.node == cam.watchNode;
                    out.image.at(x, y) = colour;
                }
        }
    }
    for (int y = 0; y < cam.height; ++y)
        for (int x = 0; x < cam.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(cam.width) + static_cast<std::size_t>(x);
            if (!hit[i]) continue;
            ++out.covered;
            if (!front[i]) ++out.backFaces;
            if (watched[i]) ++out.watched;
            // At 640 by 360 this quarter starts at column 320, row 180.
            if (x >= cam.width / 2 && y >= cam.height / 2) ++out.coveredLowerRight;
        }
    return out;
}
