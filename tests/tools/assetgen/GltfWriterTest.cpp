// The glTF writer and the mesh toolkit: a small skinned, textured, animated document written as
// .glb is well formed (our own reader checks the container, alignment, references and POSITION
// bounds) and reads back through Assimp with its meshes, node names, joints and clips; invalid
// documents are refused with a message; the shapes come out closed and facing outward.
#include <gtest/gtest.h>

#include "tests/tools/assetgen/GlbReader.h"
#include "tools/assetgen/Gltf.h"
#include "tools/assetgen/MeshBuilder.h"

#include <assimp/scene.h>

#include <functional>
#include <map>
#include <set>
#include <utility>

namespace {

/// Two bones (Root at the origin, Tip 1 m up) bending a tall box; a textured material; two clips.
gltf::Document skinnedFixture() {
    gltf::Document doc;
    gltf::Primitive box = meshkit::makeRoundedBox({0.2f, 1.0f, 0.2f}, 0.03f, 2);
    // Lifting the box by half its height makes it run from y = 0 to y = 1, the span over which the
    // weights below blend.
    meshkit::transform(box, meshkit::trs({0, 0.5f, 0}));
    for (const glm::vec3& p : box.positions) {
        // The weight moves from Root to Tip with height: a vertex at y = 0.25 gets 0.75 and 0.25.
        // The clamp keeps both weights within 0 and 1 and their sum at 1 even if rounding puts a
        // vertex slightly outside the span.
        const float t = glm::clamp(p.y, 0.0f, 1.0f);
        // These numbers index the skin's joint list, not the nodes: 0 is Root (node 1) and 1 is
        // Tip (node 2).
        box.joints.push_back({0, 1, 0, 0});
        box.weights.push_back({1.0f - t, t, 0, 0});
    }
    box.material = 0;
    doc.meshes.push_back({"Stick", {box}});
    // 4 x 4 pixels with 3 channels make 48 bytes, all of the same grey.
    std::vector<std::uint8_t> pixels(4 * 4 * 3, 128);
    doc.images.push_back({"checker", gltf::encodePng(4, 4, 3, pixels)});
    gltf::Material mat;
    mat.name = "Paint";
    mat.baseColorTexture = 0;
    mat.roughnessFactor = 0.7f;
    doc.materials.push_back(mat);
    // Meshes, skins, channels and the refusal cases below refer to these nodes by index, so the
    // order is fixed: Armature (0) holds Root (1) and StickMesh (3), and Root holds Tip (2).
    doc.nodes.resize(4);
    doc.nodes[0].name = "Armature";
    doc.nodes[0].children = {1, 3};
    doc.nodes[1].name = "Root";
    doc.nodes[1].children = {2};
    doc.nodes[2].name = "Tip";
    doc.nodes[2].translation = {0, 1, 0};
    doc.nodes[3].name = "StickMesh";
    doc.nodes[3].mesh = 0;
    doc.nodes[3].skin = 0;
    doc.sceneRoots = {0};
    // Tip rests one metre up, so its inverse bind matrix moves down by one: a vertex at y = 1
    // lands at 0 in Tip's own space. Root rests at the origin and needs only the identity.
    doc.skins.push_back({"StickSkin", {1, 2}, {glm::mat4(1.0f), glm::translate(glm::mat4(1.0f), glm::vec3(0, -1, 0))}, 1});
    gltf::Animation sway{"Sway", {}};
    // Sway turns node 2 (Tip) and returns to its starting rotation. Its last key at 1.5 s is the
    // clip length that the Assimp test expects.
    gltf::Channel rot{2, gltf::Path::Rotation, gltf::Interpolation::Linear, {}, {}};
    gltf::appendKey(rot, 0.0f, glm::quat(1, 0, 0, 0));
    gltf::appendKey(rot, 0.75f, glm::angleAxis(0.5f, glm::vec3(1, 0, 0)));
    gltf::appendKey(rot, 1.5f, glm::quat(1, 0, 0, 0));
    sway.channels.push_back(rot);
    gltf::Animation hop{"Hop", {}};
    // Hop moves node 1 (Root) in steps rather than linearly, so that the test can see a second
    // interpolation mode reach the file.
    gltf::Channel move{1, gltf::Path::Translation, gltf::Interpolation::Step, {}, {}};
    gltf::appendKey(move, 0.0f, glm::vec3(0));
    gltf::appendKey(move, 0.4f, glm::vec3(0, 0.2f, 0));
    hop.channels.push_back(move);
    // The order counts: the tests look up Hop as animation 1 and Sway as animation 0.
    doc.animations = {sway, hop};
    return doc;
}

// Searches depth first, testing a node before its children, and returns nullptr when no node below
// n has the name.
const aiNode* findNode(const aiNode* n, const std::string& name) {
    if (name == n->mName.C_Str()) return n;
    for (unsigned i = 0; i < n->mNumChildren; ++i)
        if (const aiNode* f = findNode(n->mChildren[i], name)) return f;
    return nullptr;
}

}  // namespace

TEST(GltfWriter, WritesAWellFormedBinaryThatAssimpReadsBack) {
    const gltf::Document doc = skinnedFixture();
    const std::vector<std::uint8_t> glb = gltf::writeGlb(doc);
    const ParsedGlb parsed = parseGlb(glb);
    // This stops the test on a fault, because the lookups below index straight into the parsed
    // JSON.
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.json["animations"][1]["samplers"][0]["interpolation"], "STEP");
    EXPECT_EQ(parsed.json["images"][0]["mimeType"], "image/png");
    // The inverse bind matrices are stored column-major: Tip's translation sits in elements 12–14.
    const int ibm = parsed.json["skins"][0]["inverseBindMatrices"];
    // Each matrix takes 16 floats, so Tip's, the second, starts at 16, and element 13 within it is
    // the y translation: the -1 set in the fixture.
    EXPECT_EQ(parsed.floats(ibm)[16 + 13], -1.0f);

    std::string error;
    const aiScene* scene = importWithAssimp(glb, &error);
    ASSERT_NE(scene, nullptr) << error;
    ASSERT_EQ(scene->mNumMeshes, 1u);
    EXPECT_EQ(scene->mMeshes[0]->mNumVertices, doc.meshes[0].primitives[0].positions.size());
    EXPECT_EQ(scene->mMeshes[0]->mNumFaces, meshkit::triangleCount(doc.meshes[0].primitives[0]));
    EXPECT_EQ(scene->mMeshes[0]->mNumBones, 2u);
    EXPECT_TRUE(scene->mMeshes[0]->HasTextureCoords(0));
    for (const char* name : {"Armature", "Root", "Tip", "StickMesh"}) EXPECT_NE(findNode(scene->mRootNode, name), nullptr) << name;
    ASSERT_EQ(scene->mNumAnimations, 2u);
    std::map<std::string, double> seconds;
    for (unsigned i = 0; i < scene->mNumAnimations; ++i) {
        const aiAnimation* a = scene->mAnimations[i];
        // Assimp gives durations in ticks, and a rate of 0 means none was specified, in which case
        // the duration is taken as seconds. 1500 ticks at 1000 per second give 1.5.
        seconds[a->mName.C_Str()] = a->mDuration / (a->mTicksPerSecond > 0 ? a->mTicksPerSecond : 1.0);
    }
    EXPECT_NEAR(seconds["Sway"], 1.5, 1e-3);
    EXPECT_NEAR(seconds["Hop"], 0.4, 1e-3);
    EXPECT_EQ(scene->mNumTextures, 1u);
}

TEST(GltfWriter, SameDocumentSameBytes) {
    // The fixture is built twice, so the bytes may depend only on the document's content, not on
    // addresses or on anything left over from an earlier write.
    EXPECT_EQ(gltf::writeGlb(skinnedFixture()), gltf::writeGlb(skinnedFixture()));
}

TEST(GltfWriter, LargeMeshesSwitchToThirtyTwoBitIndices) {
    gltf::Document doc;
    gltf::Primitive big = meshkit::makeSphere(1.0f, 400, 200);  // > 65535 vertices
    // Guards the premise: if the sphere were built with fewer vertices, the index check below
    // would no longer test the switch.
    ASSERT_GT(big.positions.size(), 65535u);
    doc.meshes.push_back({"Big", {big}});
    // The node places mesh 0 and has no skin (-1), so the document also covers a mesh without
    // joints.
    doc.nodes.push_back({"Big", {}, glm::quat(1, 0, 0, 0), glm::vec3(1), 0, -1, {}});
    doc.sceneRoots = {0};
    const ParsedGlb parsed = parseGlb(gltf::writeGlb(doc));
    ASSERT_EQ(parsed.error, "");
    const int idx = parsed.json["meshes"][0]["primitives"][0]["indices"];
    // 5125 is the four-byte unsigned integer type, needed once a vertex index no longer fits in 16
    // bits.
    EXPECT_EQ(parsed.json["accessors"][static_cast<std::size_t>(idx)]["componentType"], 5125);
}

TEST(GltfWriter, RefusesInvalidDocuments) {
    // Each case pairs a piece of text expected in the message with one change to the fixture. For
    // instance, "joint" uses index 2 where the skin has only 0 and 1, "ancestor" makes Root and
    // Tip each other's child, "two parents" lists Tip under Armature as well as Root, and "out of
    // order" turns the key times into 0, 0.75, 0.5.
    const std::vector<std::pair<const char*, std::function<void(gltf::Document&)>>> cases = {
        {"past", [](gltf::Document& d) { d.meshes[0].primitives[0].indices[0] = 100000; }},
        {"normals", [](gltf::Document& d) { d.meshes[0].primitives[0].normals.pop_back(); }},
        {"joint", [](gltf::Document& d) { d.meshes[0].primitives[0].joints[3] = {0, 2, 0, 0}; }},
        {"ancestor", [](gltf::Document& d) { d.nodes[0].children = {3}; d.nodes[2].children = {1}; }},
        {"two parents", [](gltf::Document& d) { d.nodes[0].children = {1, 2, 3}; }},
        {"out of order", [](gltf::Document& d) { d.animations[0].channels[0].times[2] = 0.5f; }},
        {"inverse bind", [](gltf::Document& d) { d.skins[0].inverseBindMatrices.pop_back(); }},
        {"image", [](gltf::Document& d) { d.materials[0].baseColorTexture = 3; }},
        {"not a PNG", [](gltf::Document& d) { d.images[0].png = {1, 2, 3, 4, 5, 6, 7, 8}; }},
    };
    for (const auto& [expected, breakIt] : cases) {
        // A fresh fixture for each case keeps the changes from adding up, so the message can only
        // come from this one.
        gltf::Document doc = skinnedFixture();
        breakIt(doc);
        const std::string error = gltf::validate(doc);
        EXPECT_NE(error.find(expected), std::string::npos) << "case '" << expected << "' gave '" << error << "'";
        // The writer must refuse the same document that validate() reports, rather than write a
        // broken file.
        EXPECT_THROW((void)gltf::writeGlb(doc), std::invalid_argument) << expected;
    }
}

TEST(MeshKit, ShapesAreClosedAndFaceOutward) {
    const std::vector<std::pair<const char*, gltf::Primitive>> shapes = {
        {"box", meshkit::makeBox({1, 2, 3})},
        {"rounded box", meshkit::makeRoundedBox({1, 0.5f, 0.3f}, 0.1f, 3)},
        {"cylinder", meshkit::makeCylinder(0.5f, 0.3f, 1.0f, 12)},
        {"sphere", meshkit::makeSphere(0.7f, 16, 10)},
        {"lathe", meshkit::makeLathe({{0, -0.5f}, {0.4f, -0.4f}, {0.3f, 0.4f}, {0, 0.5f}}, 10)},
        {"L extrusion", meshkit::makeExtrusion({{0, 0}, {2, 0}, {2, 0.5f}, {0.5f, 0.5f}, {0.5f, 2}, {0, 2}}, 0.4f)},
        {"tube", meshkit::makeTube({{0, 0, 0}, {0, 1, 0}, {0.5f, 1.5f, 0}}, {0.1f, 0.1f, 0.05f}, 8)},
    };
    // The shape is taken by value because welding changes it and the list is const.
    for (auto [name, shape] : shapes) {
        SCOPED_TRACE(name);
        // A shape without triangles would pass the edge loops below without testing anything.
        ASSERT_GT(meshkit::triangleCount(shape), 0u);
        // Closed: after welding by position every edge is shared by exactly two triangles, in
        // opposite directions.
        meshkit::weld(shape, 1e-5f, true);
        // Counts directed edges: triangle (0, 1, 2) adds 0 to 1, 1 to 2 and 2 to 0, and the
        // neighbour across the first edge must then add 1 to 0.
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
        for (std::size_t t = 0; t < shape.indices.size(); t += 3)
            for (int k = 0; k < 3; ++k) ++edges[{shape.indices[t + static_cast<std::size_t>(k)], shape.indices[t + static_cast<std::size_t>((k + 1) % 3)]}];
        for (const auto& [e, n] : edges) {
            // A count of 2 would mean that two triangles run along the edge the same way, as when
            // one is flipped or duplicated.
            ASSERT_EQ(n, 1) << "edge used twice in one direction";
            ASSERT_EQ(edges.count({e.second, e.first}), 1u) << "open edge";
        }
        // Outward: the signed volume (divergence theorem) is positive.
        double volume = 0;
        for (std::size_t t = 0; t < shape.indices.size(); t += 3) {
            const glm::vec3 a = shape.positions[shape.indices[t]], b = shape.positions[shape.indices[t + 1]], c = shape.positions[shape.indices[t + 2]];
            // Adds the signed volume of the tetrahedron between the origin and the triangle. For
            // corners (1,0,0), (0,1,0), (0,0,1) it is +1/6, and reversing the winding makes it
            // -1/6. On a closed surface the parts outside the shape cancel, so the origin need not
            // lie inside.
            volume += glm::dot(a, glm::cross(b, c)) / 6.0;
        }
        EXPECT_GT(volume, 0.0);
    }
}

TEST(MeshKit, MirroringTransformKeepsFacesOutward) {
    gltf::Primitive mesh;
    // A scale of -1 in x reverses the winding of each triangle, so append has to turn the
    // triangles back for the volume to stay positive. The sphere's centre ends up at x = 2.
    meshkit::append(mesh, meshkit::makeSphere(1.0f, 8, 6), meshkit::trs({2, 0, 0}, {0, 0, 0}, {-1, 1, 1}));
    double volume = 0;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3)
        volume += glm::dot(mesh.positions[mesh.indices[t]], glm::cross(mesh.positions[mesh.indices[t + 1]], mesh.positions[mesh.indices[t + 2]])) / 6.0;
    EXPECT_GT(volume, 0.0);
    // Normals still point away from the sphere's centre.
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) EXPECT_GT(glm::dot(mesh.normals[i], mesh.positions[i] - glm::vec3(2, 0, 0)), 0.0f);
}

TEST(MeshKit, RecomputedNormalsAndTangentsAreUnitAndPerpendicular) {
    gltf::Primitive s = meshkit::makeSphere(1.0f, 12, 8);
    // The order matters: welding comes first so that normals are computed on the joined vertices,
    // and tangents come last because they depend on both normals and texture coordinates.
    meshkit::weld(s, 1e-5f, true);
    meshkit::recomputeNormals(s);
    meshkit::boxProjectUV(s, 1.0f);
    meshkit::computeTangents(s);
    for (std::size_t i = 0; i < s.positions.size(); ++i) {
        EXPECT_NEAR(glm::length(s.normals[i]), 1.0f, 1e-4f);
        // On a unit sphere around the origin the true normal is the direction of the position. A
        // cosine of 0.95 allows about 18 degrees, which leaves room for the coarse 12 x 8 mesh.
        EXPECT_GT(glm::dot(s.normals[i], glm::normalize(s.positions[i])), 0.95f);
        EXPECT_NEAR(std::abs(glm::dot(glm::vec3(s.tangents[i]), s.normals[i])), 0.0f, 1e-4f);
        // The fourth tangent component holds only the handedness of the bitangent, so it must be
        // exactly +1 or -1.
        EXPECT_EQ(std::abs(s.tangents[i].w), 1.0f);
    }
}
