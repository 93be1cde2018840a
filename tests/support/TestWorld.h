// tests/support/TestWorld.h — a headless world stepped by the test itself, and a probe component
// that records the hooks it receives.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeFwd.h"
#include "platform/core/World.h"

/// A world with fixed 1/60 s frames and every engine type registered (game types are registered by
/// the game's own tests).
class TestWorld : public World {
public:
    explicit TestWorld(std::uint64_t seed = 1);
};

/// Appends "<name>.<hook>" to a shared journal for each hook it receives.
class Probe : public Component {
public:
    static void describe(TypeBuilder<Probe>& t);

    std::string label;
    std::vector<std::string>* journal = nullptr;
    int updates = 0;
    int fixedUpdates = 0;
    int lateUpdates = 0;
    int pings = 0;
    float lastValue = 0;

    void Ping() { ++pings; }
    void SetValue(float v) { lastValue = v; }

protected:
    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void onDisable() override { note("onDisable"); }
    void start() override { note("start"); }
    void update() override {
        ++updates;
        note("update");
    }
    void lateUpdate() override {
        ++lateUpdates;
        note("lateUpdate");
    }
    void fixedUpdate() override {
        ++fixedUpdates;
        note("fixedUpdate");
    }
    void onDestroy() override { note("onDestroy"); }

private:
    void note(const char* hook) {
        if (journal) journal->push_back(label + "." + hook);
    }
};

/// Registers the engine's types and the test types once.
void registerTestTypes();
