// Skeletal poses: a clip sampled at known times against poses worked out by hand, looping and
// holding, step keys, crossfade blending, and the bone palette.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/animation/SkeletalPose.h"

namespace {

constexpr float kHalfTurn = 3.14159265f;  ///< π

/// Two nodes: A at the origin and B one metre above it. Over two seconds A turns a quarter about
/// z (linear), B slides from 1 to 3 metres up (linear), and A's scale steps from 1 to 2 at one second.
struct TwoNodes : ::testing::Test {
    Skeleton s;
    SkeletalClip clip;
    void SetUp() override {
        s.addNode("A", -1, {0, 0, 0}, Quat::identity(), {1, 1, 1});
        s.addNode("B", 0, {0, 1, 0}, Quat::identity(), {1, 1, 1});
        s.bones.push_back({1, Mat4::translate({0, -1, 0})});
        clip.name.assign(1, 'C');  // not = "C": GCC 12 warns falsely (-Wrestrict) on that assignment
        clip.length = 2;
        const float h = std::sin(kHalfTurn / 4);
        clip.tracks.push_back({0, KeyPath::Rotation, KeyInterpolation::Linear, {0, 2}, {0, 0, 0, 1, 0, 0, h, h}});
        clip.tracks.push_back({1, KeyPath::Translation, KeyInterpolation::Linear, {0, 2}, {0, 1, 0, 0, 3, 0}});
        clip.tracks.push_back({0, KeyPath::Scale, KeyInterpolation::Step, {0, 1}, {1, 1, 1, 2, 2, 2}});
    }
    Vec3 bAt(float t) {
        LocalPose p;
        p.setRest(s);
        sampleClip(clip, t, p);
        std::vector<Mat4> m;
        modelSpaceMatrices(s, p, m);
        return m[1].position();
    }
};

void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST_F(TwoNodes, SampledPosesMatchTheHandWorkedOnes) {
    // B = scale(A) · rotate(A, θ about z) · (0, y, 0), with (0, y, 0) turned by θ to (−y sin θ, y cos θ, 0).
    struct Case {
        float t;
        float degrees;  ///< A's turn
        float y;        ///< B's height above A
        float scale;    ///< A's (stepped) scale
    };
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, 1}, {0.5f, 22.5f, 1.5f, 1}, {0.99f, 44.55f, 1.99f, 1},
        {1.0f, 45.0f, 2.0f, 2}, {1.5f, 67.5f, 2.5f, 2}, {2.0f, 90.0f, 3.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const float th = c.degrees * kHalfTurn / 180;
        expectNear(bAt(c.t), Vec3{-c.y * std::sin(th), c.y * std::cos(th), 0} * c.scale);
    }
}

TEST_F(TwoNodes, LoopingWrapsAndAOneShotHoldsItsEnds) {
    clip.loop = true;
    expectNear(bAt(2.5f), bAt(0.5f));
    expectNear(bAt(-0.5f), bAt(1.5f));
    clip.loop = false;
    expectNear(bAt(5.0f), bAt(2.0f));
    expectNear(bAt(-1.0f), bAt(0.0f));
}

TEST_F(TwoNodes, NodesNoTrackMovesKeepTheirPose) {
    LocalPose p;
    p.setRest(s);
    p.translation[0] = {5, 0, 0};  // A's translation has no track
    sampleClip(clip, 1.0f, p);
    EXPECT_EQ(p.translation[0].x, 5.0f);
}

TEST_F(TwoNodes, BlendingMixesTranslationsAndRotations) {
    LocalPose a, b;
    a.setRest(s);
    b.setRest(s);
    sampleClip(clip, 0.0f, a);
    sampleClip(clip, 2.0f, b);
    blendPoses(a, b, 0.5f);
    expectNear(a.translation[1], {0, 2, 0});
    // Halfway between no turn and a quarter turn is an eighth of a turn.
    const Vec3 up = a.rotation[0] * Vec3{0, 1, 0};
    expectNear(up, {-std::sin(kHalfTurn / 4), std::cos(kHalfTurn / 4), 0});
    // Weight 0 leaves the pose, weight 1 takes the other.
    LocalPose c = a;
    blendPoses(c, b, 0.0f);
    expectNear(c.translation[1], a.translation[1]);
    blendPoses(c, b, 1.0f);
    expectNear(c.translation[1], b.translation[1]);
}

TEST_F(TwoNodes, ThePaletteIsPlacementTimesNodeTimesInverseBind) {
    LocalPose p;
    p.setRest(s);
    std::vector<Mat4> m;
    modelSpaceMatrices(s, p, m);
    float pal[12];
    bonePalette(s, m, Mat4::identity(), pal);
    // In the rest pose a bone's matrix is the identity: the mesh stays where it was bound.
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(pal[i], identity[i], 1e-6f);
    // At t = 1: A turned 45° and scaled 2, B 2 m up. A vertex bound at B (0, 1, 0), placed 3 m along
    // x, lands at the placement plus B's model position.
    sampleClip(clip, 1.0f, p);
    modelSpaceMatrices(s, p, m);
    bonePalette(s, m, Mat4::translate({3, 0, 0}), pal);
    const Vec3 v{0, 1, 0};
    const Vec3 out{pal[0] * v.x + pal[1] * v.y + pal[2] * v.z + pal[3], pal[4] * v.x + pal[5] * v.y + pal[6] * v.z + pal[7],
                   pal[8] * v.x + pal[9] * v.y + pal[10] * v.z + pal[11]};
    const float h = std::sin(kHalfTurn / 4);
    expectNear(out, Vec3{3 - 4 * h, 4 * h, 0});
}
