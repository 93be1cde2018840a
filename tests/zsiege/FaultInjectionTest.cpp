// Fault injection: Demogame with every kind of missing reference its components meet — no
// joystick, no "Zombie" template, no dead screen, no scene-wide sound player, health holders whose
// referer is empty or is destroyed during the run, a target destroyed mid-frame — played by the
// autopilot to its end. Each fault costs at most its own error lines, never the run.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "game/GameTypes.h"
#include "game/services/HealthManager.h"
#include "platform/PlatformTypes.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "tests/support/TempDir.h"
#include "zsiege/Autopilot.h"
#include "tests/support/LevelRun.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

/// Destroys its object after `delay` seconds, from inside its update: a target gone mid-frame.
class SelfDestruct : public Component {
public:
    float delay = 1;
    static void describe(TypeBuilder<SelfDestruct>& t) { t.name("SelfDestruct").field("delay", &SelfDestruct::delay); }

protected:
    void update() override {
        if ((delay -= world().clock().deltaTime()) <= 0) world().destroy(object());
    }
};

json& child(json& objects, const std::string& path) {
    json* list = &objects;
    json* found = nullptr;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        found = nullptr;
        for (json& o : *list)
            if (o["name"] == name) found = &o;
        if (!found) throw std::runtime_error("no " + path);
        if (slash == std::string::npos) break;
        list = &(*found)["children"];
        start = slash + 1;
    }
    return *found;
}

void remove(json& objects, const std::string& path) {
    const auto slash = path.rfind('/');
    json& list = slash == std::string::npos ? objects : child(objects, path.substr(0, slash))["children"];
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]["name"] == name) list.erase(i--);
}

}  // namespace

TEST(FaultInjection, DemogameWithEveryMissingReferenceRunsToItsEnd) {
    TempDir dir("zs-faults");
    const fs::path data = Application::defaultDataDir();
    json scene = json::parse(std::ifstream(data / "scenes/demogame.json"));
    json& objects = scene["objects"];
    remove(objects, "UI/InGameUI/Joystick");
    remove(objects, "UI/InGameUI/DeadScreen");
    remove(objects, "GlobalSoundManager");
    json& prefabs = child(objects, "PrefabManager")["components"][0]["prefabs"];
    for (std::size_t i = 0; i < prefabs.size(); ++i)
        if (prefabs[i]["key"] == "Zombie") prefabs.erase(i--);
    // A zombie of the chasing kind placed in the level (its own template, so it comes without the
    // spawner), a holder forwarding to nothing, one forwarding to what is destroyed mid-run, and a
    // target that destroys itself during its own update.
    objects.push_back(json::parse(R"({"template": "templates/zombie_chase.json", "name": "Chaser", "position": [10, 0.9, 20]})"));
    objects.push_back(json::parse(R"({"name": "Decoy", "position": [-10, 1, 10], "components": [
        {"type": "CapsuleCollider", "radius": 0.35, "height": 1.8}, {"type": "HealthManager"},
        {"type": "SelfDestruct", "delay": 20}]})"));
    objects.push_back(json::parse(R"({"name": "Limb", "position": [-12, 1, 10], "components": [
        {"type": "SphereCollider", "radius": 0.3}, {"type": "HealthManager", "referer": "Decoy"}]})"));
    objects.push_back(json::parse(R"({"name": "Stray", "position": [12, 1, 10], "components": [
        {"type": "SphereCollider", "radius": 0.3}, {"type": "HealthManager", "referer": null}]})"));
    dir.write("scenes/faults.json", scene.dump(1));
    dir.write("build.json", R"({"scenes": [{"name": "Home", "file": "scenes/faults.json"},
                                          {"name": "Faults", "file": "scenes/faults.json"}], "start": "Faults"})");
    for (const char* folder : {"templates", "animators"}) fs::create_directory_symlink(data / folder, dir.path() / folder);
    fs::copy_file(data / "deployment.json", dir.path() / "deployment.json");

    Autopilot bot;
    long long frame = 0;
    auto play = [&](World& w) {
        bot.beforeFrame(w);
        // Damage reaches the holders after the decoy they forward to is gone.
        if (++frame % 600 == 0)
            for (const char* name : {"Limb", "Stray"})
                if (SceneObject* s = w.find(name)) s->getComponent<HealthManager>()->ApplyDamage(10);
    };
    LevelRun run(Level()
                     .data(dir.path().string())
                     .seconds(60)
                     .seed(4)
                     .layers({registerGameTypes, [](TypeRegistry& r) { r.add<SelfDestruct>(); }})
                     .everyFrame(play));
    ASSERT_TRUE(run.setup()) << run.error();
    EXPECT_EQ(run.run(), 0);
    const LogCapture& log = run.log();
    const std::string& out = run.output();
    EXPECT_NE(out.find("summary: frames=3600 "), std::string::npos) << out.substr(out.size() > 400 ? out.size() - 400 : 0);
    // The missing template is named once per spawn point that tried it, and nothing else is an error.
    const auto errors = log.texts(LogLevel::Error);
    int spawnErrors = 0;
    for (const auto& e : errors) spawnErrors += e.find("no \"Zombie\" template to spawn") != std::string::npos;
    EXPECT_EQ(spawnErrors, 3);
    for (const auto& e : errors) EXPECT_NE(e.find("no \"Zombie\" template"), std::string::npos) << e;
    EXPECT_EQ(run.world().find("Decoy"), nullptr);
}
