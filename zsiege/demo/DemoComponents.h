// zsiege/demo/DemoComponents.h — the small components of the engine demo scenes (spawning a template
// on a timer, spinning, switching scenes). They exercise the engine until the game's own scenes exist.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"
#include "platform/scene/Template.h"

/// Spawns copies of a template at random points on a timer; each copy lives `lifetime` seconds.
class DemoSpawner : public Component {
public:
    TemplateRef prefab;
    float interval = 1.0f;   ///< seconds of scaled time between two spawns
    float lifetime = 3.0f;   ///< seconds each copy lives; 0 means forever
    float radius = 5.0f;     ///< spawn points lie within this distance of the spawner
    int maxSpawns = 0;       ///< 0 means no limit
    int spawned = 0;

    static void describe(TypeBuilder<DemoSpawner>& t);

protected:
    void start() override;

private:
    Routine spawnLoop();
};

/// Turns its object about the world's up axis.
class DemoSpinner : public Component {
public:
    float degreesPerSecond = 90.0f;
    static void describe(TypeBuilder<DemoSpinner>& t);

protected:
    void update() override;
};

/// Loads another scene after a delay.
class DemoSceneSwitch : public Component {
public:
    std::string scene;   ///< name of the scene to load
    float delay = 5.0f;  ///< seconds of scaled time
    static void describe(TypeBuilder<DemoSceneSwitch>& t);

protected:
    void start() override;

private:
    Routine switchLater();
};

void registerDemoTypes(TypeRegistry& registry);
