// platform/scene/BuildList.cpp
#include "platform/scene/BuildList.h"

#include "platform/core/LoadContext.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/JsonFile.h"

// Reads the build list from JSON and answers look-ups by name or position. load() resolves and
// parses the file, checks its shape, fills the scenes in file order, so that a scene's index is
// its place in the array, and then looks up the start scene. The first fault ends the load with an
// error line, and the partly filled list is dropped.
std::optional<BuildList> BuildList::load(const Assets& assets, const std::string& path, std::string& error) {
    auto file = assets.resolve(path, error);
    if (file.empty()) {
        error = path + ": /: " + error;
        return std::nullopt;
    }
    auto json = readJsonFile(file, path, error);
    if (!json) return std::nullopt;
    LoadContext ctx(path, nullptr);
    BuildList list;
    std::string start;
    bool ok = [&] {
        if (!json->is_object()) return ctx.fail("expected an object with \"scenes\"");
        for (auto& [key, value] : json->items())
            if (key != "scenes" && key != "start") {
                LoadContext::Step s(ctx, key);
                return ctx.fail("unknown key in the build list");
            }
        if (!json->contains("scenes")) return ctx.fail("the build list needs \"scenes\"");
        LoadContext::Step s(ctx, "scenes");
        const auto& scenes = (*json)["scenes"];
        if (!scenes.is_array() || scenes.empty()) return ctx.fail("expected a non-empty array of scenes");
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            LoadContext::Step e(ctx, i);
            const auto& sc = scenes[i];
            // Both keys are known to be present by the time the size is tested, so a size other
            // than 2 means an extra key.
            if (!sc.is_object() || !sc.contains("name") || !sc.contains("file") || !sc["name"].is_string() ||
                !sc["file"].is_string() || sc.size() != 2)
                return ctx.fail("expected {\"name\": ..., \"file\": ...}");
            Entry entry{sc["name"].get<std::string>(), sc["file"].get<std::string>()};
            // Only earlier entries are in the list yet: a second "Home" at position 2 finds the
            // one at 0 and is refused.
            if (list.indexOf(entry.name) >= 0) return ctx.fail("scene '" + entry.name + "' is listed twice");
            list.m_scenes.push_back(std::move(entry));
        }
        return true;
    }();
    // Looked up only once the scenes are in; without "start", m_start keeps its 0.
    if (ok && json->contains("start")) {
        LoadContext::Step s(ctx, "start");
        if (!FieldCodec<std::string>::read((*json)["start"], start, ctx))
            ok = false;
        else if ((list.m_start = list.indexOf(start)) < 0)
            ok = ctx.fail("no scene named '" + start + "'");
    }
    if (!ok) {
        error = ctx.error();
        return std::nullopt;
    }
    return list;
}

// The match is exact, and the first one wins, which matters because add() does not check for
// duplicates.
int BuildList::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < m_scenes.size(); ++i)
        if (m_scenes[i].name == name) return int(i);
    return -1;
}

// Takes the -1 of indexOf() and gives null for it. The pointer leads into the vector, so a later
// add() can leave it dangling.
const BuildList::Entry* BuildList::at(int index) const {
    if (index < 0 || index >= int(m_scenes.size())) return nullptr;
    return &m_scenes[std::size_t(index)];
}
