// platform/navigation/NavMeshBuildSettings.cpp
#include "platform/navigation/NavMeshBuildSettings.h"

#include <fmt/format.h>
#include <cmath>

// Tests the settings one at a time and stops at the first bad one, so `error` names a single fault
// even when there are several, and is left untouched on success. NavMeshBuilder::build calls this
// before it divides by the cell sizes.
bool NavMeshBuildSettings::validate(std::string& error) const {
    auto bad = [&](const char* name, float value, const char* rule) {
        error = fmt::format("navigation settings: {} is {} but must be {}", name, value, rule);
        return false;
    };
    // NaN fails every comparison below, so each test is written to accept only good values.
    if (!(cellSize >= 0.01f && cellSize <= 10.0f)) return bad("cellSize", cellSize, "between 0.01 and 10");
    if (!(cellHeight >= 0.01f && cellHeight <= 10.0f)) return bad("cellHeight", cellHeight, "between 0.01 and 10");
    if (!(agentRadius >= 0.0f && agentRadius <= 100.0f)) return bad("agentRadius", agentRadius, "between 0 and 100");
    if (!(agentHeight > 0.0f && agentHeight <= 100.0f))
        return bad("agentHeight", agentHeight, "above 0 and at most 100");
    if (!(agentMaxClimb >= 0.0f && agentMaxClimb <= 100.0f))
        return bad("agentMaxClimb", agentMaxClimb, "between 0 and 100");
    // 90 is excluded because its cosine is about 0, and build() would then class vertical walls as
    // walkable.
    if (!(agentMaxSlope >= 0.0f && agentMaxSlope < 90.0f)) return bad("agentMaxSlope", agentMaxSlope, "in [0, 90)");
    // Infinity would pass the lower bound alone, and build() converts this area to an int count of
    // cells.
    if (!(minRegionArea >= 0.0f && std::isfinite(minRegionArea)))
        return bad("minRegionArea", minRegionArea, "0 or more");
    // Negative sizes fail the lower bound: -1 is rejected, 0 skips the range test.
    if (tileSize != 0 && (tileSize < 16 || tileSize > 1024)) {
        error = fmt::format("navigation settings: tileSize is {} but must be 0 (one tile) or between 16 and 1024",
                            tileSize);
        return false;
    }
    return true;
}
