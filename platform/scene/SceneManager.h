// platform/scene/SceneManager.h — loads scenes by build index or name, at the end of the frame.
//
// Only one load is pending at a time: a new request replaces the pending one (a player falling out
// of a level asks every frame). The new scene is read and built before the old one goes, so a
// refused file leaves the running scene as it was, with one error line.
#pragma once
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/WorldSystem.h"
#include "platform/scene/BuildList.h"

class Assets;

class SceneManager : public WorldSystem {
public:
    explicit SceneManager(World& world) : WorldSystem(world) {}
    SystemOrder order() const override { return SystemOrder::SceneChanges; }

    void setup(BuildList list, Assets& assets) {
        m_list = std::move(list);
        m_assets = &assets;
    }
    const BuildList& buildList() const { return m_list; }
    Assets* assets() const { return m_assets; }

    /// Requests a load at the end of this frame.
    void loadScene(int buildIndex);
    void loadScene(std::string_view name);
    bool loadPending() const { return !std::holds_alternative<std::monostate>(m_pending); }

    /// Loads now (the host's first scene); returns false with `error` set when refused.
    bool loadNow(int buildIndex, std::string& error);

    int activeIndex() const { return m_activeIndex; }
    const std::string& activeName() const { return m_activeName; }
    /// Scene loads done so far.
    int loadCount() const { return m_loads; }

    void frameEnd() override;

private:
    std::variant<std::monostate, int, std::string> m_pending;
    BuildList m_list;
    Assets* m_assets = nullptr;
    int m_activeIndex = -1;
    std::string m_activeName;
    int m_loads = 0;
};
