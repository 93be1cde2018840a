// The minimap in a real Demogame frame: the player's arrow at the middle of its inset and a
// zombie's dot where the zombie stands, both big enough to read at the minimap's scale, and no
// dot for a zombie that died.
#include <gtest/gtest.h>

#include "game/services/HealthManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/scene/Template.h"
#include "tests/zsiege/WindowFrames.h"

namespace {

int countIn(const Frame& f, int cx, int cy, int half, bool (*pass)(Frame::Pixel)) {
    int n = 0;
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x)
            if (x >= 0 && y >= 0 && x < f.width && y < f.height) n += pass(f.at(x, y));
    return n;
}

bool yellow(Frame::Pixel p) { return p.r > 200 && p.g > 160 && p.b < 120; }
bool red(Frame::Pixel p) { return p.r > 190 && p.g < 100 && p.b < 100; }

}  // namespace

TEST(MinimapFrame, ThePlayersArrowAndAZombiesDotReadOnTheInset) {
    WindowRun run("Demogame", 1280, 720);
    ASSERT_TRUE(run.ok()) << run.error();
    run.frames(30);
    SceneObject* map = run.world().findPath("MinimapCamera");
    ASSERT_NE(map, nullptr);
    const Camera& cam = *map->getComponent<Camera>();
    const Rect view = cam.pixelRect({1280, 720});
    const int cx = int(view.x + view.width / 2), cy = 720 - int(view.y + view.height / 2);
    const float pixelsPerMetre = view.height / 2 / cam.orthographicSize;

    // A zombie 8 m ahead of the player: the minimap turns with the player, so straight up.
    std::string error;
    auto t = run.app().assets().load<Template>("templates/zombie.json", error);
    ASSERT_TRUE(t) << error;
    const Transform& player = Camera::main(run.world())->transform();
    Vec3 fwd = player.forward();
    fwd.y = 0;
    fwd = fwd.normalized();
    Vec3 p = player.position() + fwd * 8.0f;
    p.y = 0.9f;
    SceneObject& zombie = run.world().instantiate(*t, p, Quat::lookRotation(-fwd, Vec3::up()));
    const Frame f = run.frames(2);
    f.keep("minimap");

    // The arrow: a good patch of its yellow at the middle, none of it beyond its own size.
    EXPECT_GT(countIn(f, cx, cy, 9, yellow), 25);
    EXPECT_EQ(countIn(f, cx, cy - 40, 6, yellow), 0);
    // The dot: its red where the zombie is, a few pixels across (a speck would be one or two).
    const int dy = int(std::lround(8.0f * pixelsPerMetre));
    EXPECT_GT(countIn(f, cx, cy - dy, 6, red), 20);

    // Shot dead, the body lies on for a while, but the minimap shows the living only.
    zombie.getComponent<HealthManager>()->ApplyDamage(1e6f);
    const Frame after = run.frames(3);
    EXPECT_NE(run.world().findPath(zombie.path()), nullptr);
    EXPECT_EQ(countIn(after, cx, cy - dy, 6, red), 0);
    EXPECT_GT(countIn(after, cx, cy, 9, yellow), 25);
}
