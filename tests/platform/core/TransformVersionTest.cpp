// A transform's hierarchy version tells mirrors of the scene (physics, navigation) whether an
// object's world pose may have changed: it must change with every change on the chain of parents
// and with re-parenting, and stay put for changes elsewhere (siblings, children). A transform that
// tracks its moves is listed in its world's moved list exactly when that version changes.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/Transform.h"
#include "tests/support/TestWorld.h"

// Builds small object trees in a TestWorld, changes one transform and compares hierarchy versions
// read before and after, along with the world's list of moved transforms. The first test runs a
// table of changes over one five-object tree, the second reads a version only after its parents
// have moved, and the third repeats moving and clearing. For the list checks the order matters:
// tracking is switched on and the list cleared just before the change, so the list holds only what
// that change caused.
TEST(TransformHierarchyVersion, ChangesWithTheChainOfParentsAndOnlyWithIt) {
    struct Objects {
        SceneObject *root, *mid, *leaf, *sibling, *other;
    };
    struct Case {
        const char* what;
        std::function<void(Objects&)> change;
        // Names must match those in `all` and appear once each, because the size of this list is
        // also compared with the number of moved transforms.
        std::vector<const char*> changed;  ///< whose hierarchy version changes
        std::function<void(Objects&)> before = nullptr;  ///< done (and read) before the change
    };
    const std::vector<Case> cases = {
        {"root moved", [](Objects& o) { o.root->transform().setPosition({1, 0, 0}); }, {"root", "mid", "leaf", "sibling"}},
        {"mid turned", [](Objects& o) { o.mid->transform().setLocalRotation(Quat::euler(0, 30, 0)); }, {"mid", "leaf"}},
        {"leaf scaled", [](Objects& o) { o.leaf->transform().setLocalScale({2, 2, 2}); }, {"leaf"}},
        {"sibling moved", [](Objects& o) { o.sibling->transform().setLocalPosition({0, 1, 0}); }, {"sibling"}},
        {"mid re-parented", [](Objects& o) { o.mid->setParent(o.other); }, {"mid", "leaf"}},
        {"other moved", [](Objects& o) { o.other->transform().setPosition({0, 0, 3}); }, {"other"}},
        {"mid re-parented, then its new parent moved",
         [](Objects& o) {
             // Both steps reach mid and leaf, so this case exercises the rule that a transform
             // changed twice is still listed once.
             o.mid->setParent(o.other, false);
             o.other->transform().setPosition({0, 0, 3});
         },
         {"mid", "leaf", "other"}},
        {"the new parent of a re-parented mid moved",
         [](Objects& o) { o.other->transform().setPosition({0, 0, 3}); },
         {"mid", "leaf", "other"},
         [](Objects& o) { o.mid->setParent(o.other); }},
        {"the old parent of a re-parented mid moved",
         [](Objects& o) { o.root->transform().setPosition({0, 0, 3}); },
         {"root", "sibling"},
         [](Objects& o) { o.mid->setParent(o.other); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own world, so parents and poses left by one case cannot affect the
        // next.
        TestWorld w;
        Objects o;
        o.root = &w.create("Root");
        o.mid = &w.create("Mid", o.root);
        o.leaf = &w.create("Leaf", o.mid);
        o.sibling = &w.create("Sibling", o.root);
        o.other = &w.create("Other");
        const std::vector<std::pair<const char*, SceneObject*>> all = {
            {"root", o.root}, {"mid", o.mid}, {"leaf", o.leaf}, {"sibling", o.sibling}, {"other", o.other}};
        std::vector<std::uint64_t> before;
        for (auto& [name, obj] : all) before.push_back(obj->transform().hierarchyVersion());
        // The setup changes versions itself, so the baseline is read again after it. With mid
        // already moved under other, the comparison then sees only the later move.
        if (c.before) {
            c.before(o);
            before.clear();
            for (auto& [name, obj] : all) before.push_back(obj->transform().hierarchyVersion());
        }
        for (auto& [name, obj] : all) obj->transform().trackMoves();
        w.clearMovedTransforms();
        c.change(o);
        const std::vector<Transform*>& moved = w.movedTransforms();
        for (std::size_t i = 0; i < all.size(); ++i) {
            // Compares text through std::string, since comparing two const char* would compare
            // addresses.
            const bool expected = std::find_if(c.changed.begin(), c.changed.end(), [&](const char* n) {
                                      return std::string(n) == all[i].first;
                                  }) != c.changed.end();
            EXPECT_EQ(all[i].second->transform().hierarchyVersion() != before[i], expected) << all[i].first;
            // Listed once however many times it changed.
            EXPECT_EQ(std::count(moved.begin(), moved.end(), &all[i].second->transform()), expected ? 1 : 0) << all[i].first;
        }
        // Catches entries beyond the five objects and misspelt names: "root moved" names four
        // objects, so the list must hold exactly four.
        EXPECT_EQ(moved.size(), c.changed.size());
    }
}

TEST(TransformHierarchyVersion, AVersionFirstReadLongAfterItsParentsMovedFollowsThemFromThen) {
    TestWorld w;
    SceneObject& root = w.create("Root");
    SceneObject& mid = w.create("Mid", &root);
    SceneObject& leaf = w.create("Leaf", &mid);
    SceneObject& sibling = w.create("Sibling", &root);
    root.transform().setPosition({1, 0, 0});
    mid.transform().setPosition({0, 1, 0});
    // This must stay the first read of leaf's version, after both parents have moved; an earlier
    // read would defeat the test.
    const std::uint64_t first = leaf.transform().hierarchyVersion();
    EXPECT_GE(first, mid.transform().version());
    // Sibling shares root with leaf but is not on leaf's chain of parents.
    sibling.transform().setPosition({0, 0, 1});
    EXPECT_EQ(leaf.transform().hierarchyVersion(), first);
    root.transform().setPosition({2, 0, 0});
    const std::uint64_t second = leaf.transform().hierarchyVersion();
    EXPECT_GT(second, first);
    mid.transform().setLocalScale({2, 2, 2});
    EXPECT_GT(leaf.transform().hierarchyVersion(), second);
}

TEST(TransformMovedList, ListsOnlyTrackedTransformsAndListsThemAgainAfterAClear) {
    TestWorld w;
    SceneObject& tracked = w.create("Tracked");
    SceneObject& child = w.create("Child", &tracked);  // not tracked: its parent's moves leave it off
    SceneObject& plain = w.create("Plain");
    tracked.transform().trackMoves();
    w.clearMovedTransforms();
    plain.transform().setPosition({1, 0, 0});
    // The child's own move is not listed either, as tracking was requested only for its parent.
    child.transform().setPosition({0, 1, 0});
    EXPECT_TRUE(w.movedTransforms().empty());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        tracked.transform().setPosition({float(round), 0, 0});
        tracked.transform().setRotation(Quat::euler(0, float(round) * 10, 0));
        // Comparing the whole vector shows that two setters give one entry and that the untracked
        // child stays out.
        EXPECT_EQ(w.movedTransforms(), std::vector<Transform*>{&tracked.transform()});
        // Clearing must also let the transform be listed again, or the next round would find the
        // list empty.
        w.clearMovedTransforms();
        EXPECT_TRUE(w.movedTransforms().empty());
    }
}
