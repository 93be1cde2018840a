// Posed figures: the pose an action shows, the parts it moves (drawn only: transforms stay), and the
// hit flinch read from a number field that goes down.
#include <gtest/gtest.h>

#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/FigurePose.h"
#include "platform/render/MeshRenderer.h"
#include "tests/platform/render/RenderTestSupport.h"

namespace {

/// Stands in for the game's health holder: the figure watches its field by name.
class Vitals : public Component {
public:
    float health = 100;
    static void describe(TypeBuilder<Vitals>& t) { t.name("Vitals").field("health", &Vitals::health); }
};

const char* kFigure = R"({"name": "Figure", "objects": [
  {"name": "Zombie", "position": [0, 0.9, 0], "components": [
     {"type": "Vitals"},
     {"type": "FigurePose", "body": "Zombie/Body", "head": "Zombie/Head", "leftArm": "Zombie/LeftArm",
      "hitComponent": "Vitals", "hitField": "health"}],
   "children": [
     {"name": "Body", "components": [{"type": "MeshRenderer", "mesh": "Capsule"}]},
     {"name": "Head", "position": [0, 0.7, 0], "children": [
        {"name": "HeadMesh", "components": [{"type": "MeshRenderer", "mesh": "Sphere"}]}]},
     {"name": "LeftArm", "position": [-0.4, 0.3, 0], "components": [
        {"type": "MeshRenderer", "mesh": "Capsule", "center": [0, -0.3, 0]}]}]},
  {"name": "Crate", "position": [3, 0.5, 0], "components": [{"type": "MeshRenderer"}]}]})";

struct Figure : ::testing::Test {
    RenderWorld w;
    FigurePoser poser;
    void SetUp() override {
        TypeRegistry::instance().add<Vitals>();
        std::string error;
        ASSERT_TRUE(w.load(kFigure, error)) << error;
        w.step();
        poser.update(w);
    }
    SceneObject& at(const char* path) { return *w.findPath(path); }
    /// Where the poser draws a point given in an object's own space.
    Vec3 drawn(const char* path, Vec3 local) { return poser.worldMatrix(at(path)).multiplyPoint3x4(local); }
};

}  // namespace

TEST_F(Figure, IdleReachesForwardWhileTheTransformsStayPut) {
    const FigurePose& fig = *at("Zombie").getComponent<FigurePose>();
    EXPECT_EQ(poser.actionOf(fig), FigureAction::Idle);
    // The arm's hand end (0.6 m below the shoulder at 1.2 m) is drawn in front of the body, well
    // above where a hanging hand would be.
    const Vec3 hand = drawn("Zombie/LeftArm", {0, -0.6f, 0});
    EXPECT_GT(hand.z, 0.3f);
    EXPECT_GT(hand.y, 0.75f);
    EXPECT_EQ(at("Zombie/LeftArm").transform().localRotation(), Quat::identity());
    // A mesh below a part moves with its part; an object outside every figure is drawn where it is.
    EXPECT_TRUE(approximately(drawn("Zombie/Head/HeadMesh", {}), at("Zombie/Head/HeadMesh").transform().position(),
                              0.2f));
    EXPECT_EQ(drawn("Crate", {}), (Vec3{3, 0.5f, 0}));
}

TEST_F(Figure, HealthGoingDownFlinchesForTheHitDuration) {
    const FigurePose& fig = *at("Zombie").getComponent<FigurePose>();
    const Vec3 standing = drawn("Zombie/Head/HeadMesh", {0, 0.2f, 0});
    at("Zombie").getComponent<Vitals>()->health = 80;
    poser.update(w);
    EXPECT_EQ(poser.actionOf(fig), FigureAction::Hit);
    w.simulate(0.1f);
    poser.update(w);
    EXPECT_EQ(poser.actionOf(fig), FigureAction::Hit);
    // Thrown back: the top of the head is drawn behind where it stood.
    EXPECT_LT(drawn("Zombie/Head/HeadMesh", {0, 0.2f, 0}).z, standing.z - 0.02f);
    w.simulate(0.3f);
    poser.update(w);
    EXPECT_EQ(poser.actionOf(fig), FigureAction::Idle);
    // Going up (a heal) is no hit.
    at("Zombie").getComponent<Vitals>()->health = 100;
    poser.update(w);
    EXPECT_EQ(poser.actionOf(fig), FigureAction::Idle);
}

TEST(FigureFrame, EachActionHasItsShape) {
    // Walking: the arms swing against each other, and change sides half a cycle later.
    const FigureFrame walk = figureFrame(FigureAction::Walk, 2.25f, 0, 0);
    EXPECT_GT(walk.leftArm.eulerDegrees.x, walk.rightArm.eulerDegrees.x + 20);
    const FigureFrame walkHalf = figureFrame(FigureAction::Walk, 2.75f, 0, 0);
    EXPECT_LT(walkHalf.leftArm.eulerDegrees.x, walkHalf.rightArm.eulerDegrees.x - 20);
    // Attacking: raised overhead, then struck down past horizontal.
    EXPECT_LT(figureFrame(FigureAction::Attack, 0.3f, 0, 0).leftArm.eulerDegrees.x, -120);
    EXPECT_GT(figureFrame(FigureAction::Attack, 0.55f, 0, 0).leftArm.eulerDegrees.x, -60);
    // Dead: falls over in its first 0.7 s and lies there.
    EXPECT_NEAR(figureFrame(FigureAction::Dead, 0, 0, 0).whole.eulerDegrees.x, 0, 1e-4f);
    EXPECT_NEAR(figureFrame(FigureAction::Dead, 0.9f, 1.8f, 0).whole.eulerDegrees.x, -88, 1e-3f);
    // A flinch leans whatever it was doing back; the dead do not flinch.
    EXPECT_LT(figureFrame(FigureAction::Walk, 0, 0, 1).body.eulerDegrees.x, walk.body.eulerDegrees.x - 10);
    EXPECT_EQ(figureFrame(FigureAction::Dead, 0.9f, 1.8f, 1).body.eulerDegrees.x,
              figureFrame(FigureAction::Dead, 0.9f, 1.8f, 0).body.eulerDegrees.x);
}

TEST(FigureFrame, StateNamesMapToActions) {
    const std::pair<const char*, FigureAction> cases[] = {
        {"Idle", FigureAction::Idle}, {"Walk", FigureAction::Walk},     {"Attack", FigureAction::Attack},
        {"Dead", FigureAction::Dead}, {"Hit", FigureAction::Hit},       {"Dance", FigureAction::Idle},
        {"", FigureAction::Idle},
    };
    for (auto [name, action] : cases) EXPECT_EQ(figureActionOf(name), action) << name;
}
