// platform/scene/BuildList.h — the scenes of the game by build index, from data/build.json:
//   {"start": "Intro", "scenes": [ {"name": "Home", "file": "scenes/home.json"}, ... ]}
// Index 0 is the home scene. "start" names the scene a run begins with (default: index 0).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"

class BuildList {
public:
    struct Entry {
        std::string name;
        std::string file;  ///< asset path of the scene file
    };

    static std::optional<BuildList> load(const Assets& assets, const std::string& path, std::string& error);

    const std::vector<Entry>& scenes() const { return m_scenes; }
    int startIndex() const { return m_start; }
    /// Index of a scene by name, or -1.
    int indexOf(std::string_view name) const;
    const Entry* at(int index) const;
    void add(Entry e) { m_scenes.push_back(std::move(e)); }
    void setStart(int index) { m_start = index; }

private:
    std::vector<Entry> m_scenes;
    int m_start = 0;
};
