// What a ray struck: terrain layers by alphamap cell (first weight above one half) and mesh
// materials by sub-mesh, with the edge cases that answer none.
#include <gtest/gtest.h>

#include "kit/RaycastHitExtensions.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/MeshRenderer.h"
#include "tests/kit/KitWorld.h"

using Fieldcraft::RaycastHitExtensions;

namespace {

/// An 8 × 8 m terrain with an 8 × 8 alphamap of two layers: one cell per metre.
TerrainCollider& makeTerrain(KitWorld& w, float grassWeight, float size = 8) {
    auto& t = w.create("Ground").add<TerrainCollider>();
    TerrainData& d = t.terrainData;
    // With the default size of 8 each alphamap cell covers one metre, so x = 3 is column 3; a size
    // of 0 leaves the terrain without any extent.
    d.size = {size, 10, size};
    d.alphamapWidth = 8;
    d.alphamapHeight = 8;
    d.layers = {{"grass", "tex/grass"}, {"rock", "tex/rock"}};
    // One flat array holds a weight per layer for each cell, 8 × 8 × 2 = 128 floats: cell c has
    // grass at 2c and rock at 2c + 1.
    d.alphamaps.assign(8 * 8 * 2, 0.0f);
    for (int c = 0; c < 64; ++c) {
        d.alphamaps[std::size_t(c) * 2] = grassWeight;
        // The two weights add up to one, so at most one of them can exceed one half, and at 0.5
        // neither does.
        d.alphamaps[std::size_t(c) * 2 + 1] = 1 - grassWeight;
    }
    return t;
}

// The hit is filled in by hand instead of cast, so a test can use points off the terrain and
// triangle numbers that do not exist.
RaycastHit hitAt(Collider& c, Vec3 point, int triangle = -1) {
    RaycastHit h;
    h.collider = Ref<Collider>(c);
    h.point = point;
    h.triangleIndex = triangle;
    return h;
}

}  // namespace

TEST(KitSurface, TerrainAnswersTheFirstLayerAboveOneHalf) {
    // A grass weight of 0.49 leaves rock 0.51 and rock answers; 0.5 gives both layers exactly one
    // half, which is not above it, so nothing answers.
    struct Case {
        float grass;
        const char* texture;  // nullptr: none
    } cases[] = {{0.5f, nullptr}, {0.51f, "tex/grass"}, {0.49f, "tex/rock"}, {1.0f, "tex/grass"}, {0.0f, "tex/rock"}};
    for (const Case& c : cases) {
        KitWorld w;
        auto& t = makeTerrain(w, c.grass);
        // The weights are the same in every cell, so this point tests the threshold alone and not
        // the choice of cell.
        auto tex = RaycastHitExtensions::GetTerrainTexture(hitAt(t, {3.2f, 0, 4.7f}));
        if (c.texture)
            EXPECT_EQ(tex.value_or("none"), c.texture) << c.grass;
        else
            EXPECT_FALSE(tex) << c.grass;
    }
}

TEST(KitSurface, TerrainCellsRoundHalvesToEvenAndTheFarEdgeAnswersNone) {
    KitWorld w;
    // Grass weight 0 makes the whole map rock, so an answer of grass can come only from the
    // columns marked below.
    auto& t = makeTerrain(w, 0.0f);
    TerrainData& d = t.terrainData;
    // Mark column 2 and column 4 grass only; 2.5 must read column 2, 3.5 column 4.
    for (int z = 0; z < 8; ++z)
        for (int x : {2, 4}) {
            // Cells run row by row: column 4 of row 1 is cell 1 * 8 + 4 = 12, with its grass
            // weight at index 24 and its rock weight at 25.
            d.alphamaps[std::size_t(z * 8 + x) * 2] = 1;
            d.alphamaps[std::size_t(z * 8 + x) * 2 + 1] = 0;
        }
    // Rounding halves up would take 2.5 to the rock column 3, and rounding them down would take
    // 3.5 there, so the first two cases together pin the rule. 8.0 gives column 8, one past the
    // last, and -0.6 rounds to -1.
    struct Case {
        float x;
        const char* texture;
    } cases[] = {{2.5f, "tex/grass"}, {3.5f, "tex/grass"}, {3.0f, "tex/rock"}, {8.0f, nullptr}, {-0.6f, nullptr}};
    for (const Case& c : cases) {
        auto tex = RaycastHitExtensions::GetTerrainTexture(hitAt(t, {c.x, 0, 1}));
        if (c.texture)
            EXPECT_EQ(tex.value_or("none"), c.texture) << c.x;
        else
            EXPECT_FALSE(tex) << c.x;
    }
}

TEST(KitSurface, TriggersZeroSizedTerrainsAndOtherShapesAnswerNone) {
    KitWorld w;
    // The weights are full grass, so only the zero size can be the reason for an empty answer;
    // there is no extent to divide a position by.
    auto& flat = makeTerrain(w, 1.0f, 0.0f);
    EXPECT_FALSE(RaycastHitExtensions::GetTerrainTexture(hitAt(flat, {1, 0, 1})));
    KitWorld w2;
    auto& t = makeTerrain(w2, 1.0f);
    // This terrain would answer grass at the same point, so the trigger flag alone makes the
    // difference.
    t.isTrigger = true;
    EXPECT_FALSE(RaycastHitExtensions::GetTerrainTexture(hitAt(t, {1, 0, 1})));
    EXPECT_EQ(RaycastHitExtensions::GetMaterial(hitAt(t, {1, 0, 1})), nullptr);
    EXPECT_FALSE(RaycastHitExtensions::GetTerrainTexture(RaycastHit{}));
    EXPECT_EQ(RaycastHitExtensions::GetMaterial(RaycastHit{}), nullptr);
}

namespace {

// Declared ahead because the constructor of MeshRig uses it before its definition below.
Material named(std::string name);

/// Two quads in two sub-meshes; triangle 2 (the first of sub-mesh 1) repeats sub-mesh 0's first
/// triangle, so it is found in sub-mesh 0 first.
struct MeshRig {
    KitWorld w;
    // Both pointers lead to components of objects created in w, so they are good only as long as
    // the rig itself.
    MeshCollider* collider;
    MeshRenderer* renderer;
    MeshRig(int materials) {
        SceneObject& o = w.create("Wall");
        renderer = &o.add<MeshRenderer>();
        // Fewer materials than the two sub-meshes leaves sub-mesh 1 without one, which a case
        // below needs.
        for (int i = 0; i < materials; ++i) renderer->materials.push_back(named("mat" + std::to_string(i)));
        collider = &o.add<MeshCollider>();
        collider->mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
        // Triangles are numbered through both lists: sub-mesh 0 holds 0 and 1, sub-mesh 1 holds 2
        // to 4. Triangle 3 is {1, 4, 5} and occurs in sub-mesh 1 only.
        collider->mesh.subMeshes = {{0, 1, 2, 0, 2, 3}, {0, 1, 2, 1, 4, 5, 1, 5, 2}};
    }
};

Material named(std::string name) {
    Material m;
    m.name = std::move(name);
    return m;
}

// Gives a missing material a text, so that the string comparison also covers that case. The
// pointer is valid only as long as the material.
const char* nameOf(const Material* m) { return m ? m->name.c_str() : "none"; }

}  // namespace

TEST(KitSurface, MeshMaterialsBySubMesh) {
    struct Case {
        int materials;
        bool convex;
        int triangle;
        const char* material;
    } cases[] = {
        {2, false, 0, "mat0"},  {2, false, 1, "mat0"}, {2, false, 2, "mat0"},  // the first sub-mesh holding it
        {2, false, 3, "mat1"},  {2, false, 9, "none"}, {2, false, -1, "none"},
        {1, false, 3, "none"},  // a sub-mesh beyond the renderer's materials
        {2, true, 3, "mat0"},   // convex: the first material whatever was hit
    };
    for (const Case& c : cases) {
        MeshRig rig(c.materials);
        rig.collider->convex = c.convex;
        EXPECT_STREQ(nameOf(RaycastHitExtensions::GetMaterial(hitAt(*rig.collider, {}, c.triangle))), c.material)
            << "triangle " << c.triangle << " convex " << c.convex << " materials " << c.materials;
    }
}

TEST(KitSurface, MeshColliderWithoutMeshOrRendererAnswersNone) {
    MeshRig rig(2);
    // The renderer keeps its two materials, so the empty mesh alone must lead to no answer, even
    // for triangle 0.
    rig.collider->mesh = {};
    EXPECT_EQ(RaycastHitExtensions::GetMaterial(hitAt(*rig.collider, {}, 0)), nullptr);
    KitWorld w;
    auto& lone = w.create("Bare").add<MeshCollider>();
    // A convex collider takes the first material without looking at the triangle, so the absent
    // renderer is what is tested here.
    lone.convex = true;
    EXPECT_EQ(RaycastHitExtensions::GetMaterial(hitAt(lone, {}, 0)), nullptr);
    auto& box = w.create("Box").add<BoxCollider>();
    box.object().add<MeshRenderer>().materials = {named("crate")};
    // A box has no triangles and the hit carries -1, yet the renderer's first material answers.
    EXPECT_STREQ(nameOf(RaycastHitExtensions::GetMaterial(hitAt(box, {}))), "crate");
}
