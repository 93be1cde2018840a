// platform/ui/MapMarks.cpp
#include "platform/ui/MapMarks.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace {
ImU32 imColor(const Color& c) {
    auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}
}  // namespace

void drawMapMarks(ImDrawList& dl, const MapMarks& marks, float sx, float sy, float height) {
    const float scale = std::min(sx, sy);
    // A dark rim keeps a mark readable over any ground colour.
    const ImU32 rim = IM_COL32(0, 0, 0, 200);
    for (const MapMark& m : marks.marks) {
        const Rect& c = m.clip;
        dl.PushClipRect(ImVec2(c.x * sx, height - (c.y + c.height) * sy), ImVec2((c.x + c.width) * sx, height - c.y * sy), true);
        const ImVec2 at(m.at.x * sx, height - m.at.y * sy);
        const float size = m.size * scale;
        if (m.shape == MapMark::Shape::Dot) {
            dl.AddCircleFilled(at, size * 0.5f + 1.5f * scale, rim, 12);
            dl.AddCircleFilled(at, size * 0.5f, imColor(m.color), 12);
        } else {
            // ImGui's y runs down: the heading's y is turned over.
            const ImVec2 f(m.heading.x, -m.heading.y);
            const ImVec2 side(-f.y, f.x);
            auto point = [&](float along, float across) {
                return ImVec2(at.x + (f.x * along + side.x * across) * size, at.y + (f.y * along + side.y * across) * size);
            };
            // A dart: the tip ahead, two wings behind, a notch between them so the heading reads
            // even where the tip is hard to tell from the tail.
            const ImVec2 tip = point(0.55f, 0), left = point(-0.45f, -0.4f), notch = point(-0.2f, 0),
                         right = point(-0.45f, 0.4f);
            const ImVec2 outline[] = {tip, right, notch, left};
            const ImVec2 a[] = {tip, right, notch};
            const ImVec2 b[] = {tip, notch, left};
            dl.AddConvexPolyFilled(a, 3, imColor(m.color));
            dl.AddConvexPolyFilled(b, 3, imColor(m.color));
            dl.AddPolyline(outline, 4, rim, ImDrawFlags_Closed, 1.5f * scale);
        }
        dl.PopClipRect();
    }
}
