// The timed drop spawners: how many copies and when, where the draws land for every member of the
// family (larger-first bounds included), and an empty template.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "game/GameTypes.h"
#include "game/enemies/GenerateBigZombie.h"
#include "game/enemies/GenerateBox.h"
#include "game/enemies/GenerateCityOne.h"
#include "game/enemies/GenerateCityThree.h"
#include "game/enemies/GenerateCityTwo.h"
#include "game/enemies/GenerateZombie.h"
#include "game/enemies/GenerateZombied.h"
#include "game/enemies/GenerateZombies.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "tests/support/TestWorld.h"

namespace {

/// Notes the scene time each copy of its template is made at.
class DropTally : public Component {
public:
    // This name is what the template JSON in Drops gives as its component type, so the two must
    // stay the same.
    static void describe(TypeBuilder<DropTally>& t) { t.name("DropTally"); }
    // Static because copies are made from a template and cannot be handed a place to write to.
    // Null means no tally is kept.
    static inline std::vector<double>* made = nullptr;

protected:
    void awake() override {
        if (made) made->push_back(world().clock().time());
    }
};
ZS_COMPONENT(DropTally);

// Declared first, `made` is destroyed last and so outlives the world whose components write to it.
// Since DropTally has a single static target, only one Drops may be alive at a time.
struct Drops {
    std::vector<double> made;
    TestWorld w;
    Assets assets;
    TemplateRef crate;

    explicit Drops(float frame) {
        // Types have to be registered before the template below names one of them.
        registerGameTypes(TypeRegistry::instance());
        TypeRegistry::instance().add<DropTally>();
        DropTally::made = &made;
        w.frameTime = frame;
        std::string error;
        crate = Template::fromJson(assets, {{"name", "Dropped"}, {"components", {{{"type", "DropTally"}}}}},
                                   "dropped.json", error);
        EXPECT_TRUE(crate) << error;
    }
    ~Drops() { DropTally::made = nullptr; }
    // Returns a list of its own, so a caller may destroy the copies while looping over it.
    std::vector<SceneObject*> copies() const {
        std::vector<SceneObject*> out;
        for (SceneObject* o : w.objects())
            if (o->name == "Dropped") out.push_back(o);
        return out;
    }
};

}  // namespace

TEST(GenerateBox, DropsThreeBoxesAtZero500Point1And1000Point2) {
    Drops d(0.05f);
    auto& g = d.w.create("Boxes").add<GenerateBox>();
    g.theBox = d.crate;
    // A fourth box would be due at about 1500.3 s, so running to 1600 s also shows that the
    // dropper stops at three.
    d.w.simulate(1600);
    ASSERT_EQ(d.made.size(), 3u);
    // A wait ends on the first frame at or past its time, so each may run over by up to one 0.05 s
    // frame: one frame of slack here, two for the next line's two waits.
    EXPECT_NEAR(d.made[1] - d.made[0], 500.1, 0.05 + 1e-3);
    EXPECT_NEAR(d.made[2] - d.made[0], 1000.2, 0.1 + 1e-3);
    EXPECT_EQ(g.boxCount, 3);
    for (SceneObject* box : d.copies()) {
        const Vec3 p = box->transform().position();
        EXPECT_EQ(p.y, 0.9f);
        EXPECT_EQ(p.x, std::round(p.x));  // whole units
        EXPECT_EQ(p.z, std::round(p.z));
        EXPECT_TRUE(p.x >= -129 && p.x <= 49) << p.x;
        EXPECT_TRUE(p.z >= -194 && p.z <= 248) << p.z;
        EXPECT_EQ(box->transform().rotation(), Quat::identity());
    }
}

TEST(GenerateZombie, TwoHundredCopies30Point1SecondsApartWhateverBecomesOfThem) {
    constexpr double kFrameSeconds = 0.05;
    Drops d{float(kFrameSeconds)};
    auto& g = d.w.create("Dropper").add<GenerateZombie>();
    g.theEnemy = d.crate;
    // The 200th copy is due 199 * 30.1 = 5989.9 s after the first, and at most 9.95 s later
    // through frame rounding. The remaining 200 s would show a 201st.
    for (double t = 0; t < 6200; t += kFrameSeconds) {
        d.w.step();
        // Copies killed off at once: the dropper neither notices nor makes up for them.
        for (SceneObject* c : d.copies()) d.w.destroy(*c);
    }
    ASSERT_EQ(d.made.size(), 200u);
    EXPECT_EQ(g.enemyCount, 200);
    for (std::size_t i = 1; i < d.made.size(); ++i) {
        ASSERT_GE(d.made[i] - d.made[i - 1], 30.1 - 1e-3) << i;
        ASSERT_LE(d.made[i] - d.made[i - 1], 30.1 + kFrameSeconds + 1e-3) << i;
    }
    // Each wait starts when the previous one was noticed, so frames may add up to one each.
    EXPECT_GE(d.made.back() - d.made.front(), 5989.9 - 1e-2);
    EXPECT_LE(d.made.back() - d.made.front(), 5989.9 + 199 * kFrameSeconds);
}

TEST(DropSpawners, EveryDrawLandsBetweenItsBoundsFirstIncluded) {
    struct Case {
        const char* name;
        // A plain function pointer lets droppers of unrelated types share one table.
        Component& (*add)(SceneObject&, const TemplateRef&);
        int xFirst, xLast, zFirst, zLast;  ///< the whole units that can be drawn, both ends included
    };
    // The null pointer argument only carries the type G. The unary plus turns the inner lambda,
    // which captures nothing, into a function pointer. GenerateBox needs its own branch because
    // its template field has another name.
    auto adder = []<class G>(G*) {
        return +[](SceneObject& o, const TemplateRef& t) -> Component& {
            auto& g = o.add<G>();
            if constexpr (std::is_same_v<G, GenerateBox>)
                g.theBox = t;
            else
                g.theEnemy = t;
            return g;
        };
    };
    const Case cases[] = {
        {"GenerateBigZombie", adder((GenerateBigZombie*)nullptr), -52, -59, 245, 247},
        {"GenerateBox", adder((GenerateBox*)nullptr), 49, -129, -194, 248},
        {"GenerateCityOne", adder((GenerateCityOne*)nullptr), 48, 49, -160, -162},
        {"GenerateCityTwo", adder((GenerateCityTwo*)nullptr), -4, -5, -148, -150},
        {"GenerateCityThree", adder((GenerateCityThree*)nullptr), -13, -12, -58, -57},
        {"GenerateZombie", adder((GenerateZombie*)nullptr), -70, -79, -185, -194},
        {"GenerateZombied", adder((GenerateZombied*)nullptr), -170, -172, 47, 44},
        {"GenerateZombies", adder((GenerateZombies*)nullptr), 115, 124, -20, -29},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Drops d(1.0f / 60.0f);
        // 300 droppers give 300 draws in a single frame, where one dropper would have to wait
        // between its copies.
        for (int i = 0; i < 300; ++i) k.add(d.w.create("Dropper"), d.crate);
        d.w.step();  // each drops its first copy as it starts
        std::set<int> xs, zs;
        for (SceneObject* c : d.copies()) {
            const Vec3 p = c->transform().position();
            EXPECT_EQ(p.y, 0.9f);
            xs.insert(int(p.x));
            zs.insert(int(p.z));
        }
        // This also guarantees that the sets are not empty before `within` dereferences their
        // ends.
        ASSERT_EQ(d.copies().size(), 300u);
        // A set is sorted, so its first and last elements are the extremes. Bounds such as 49 to
        // -129 come larger first and are put in order here.
        auto within = [](const std::set<int>& got, int first, int last, bool complete) {
            const int lo = std::min(first, last), hi = std::max(first, last);
            EXPECT_GE(*got.begin(), lo);
            EXPECT_LE(*got.rbegin(), hi);
            if (complete) {
                EXPECT_EQ(int(got.size()), hi - lo + 1);  // both ends of the range turn up
            }
        };
        // Narrow ranges hold at most 10 values, which 300 even draws practically cannot miss. The
        // box's z range has 443 values, more than there are draws, so completeness is not asked of
        // it.
        const bool small = std::abs(k.xLast - k.xFirst) < 20;
        within(xs, k.xFirst, k.xLast, small);
        within(zs, k.zFirst, k.zLast, std::abs(k.zLast - k.zFirst) < 20);
    }
}

TEST(DropSpawners, AnEmptyTemplateDropsNothing) {
    LogCapture log;
    Drops d(0.1f);
    auto& g = d.w.create("Dropper").add<GenerateCityOne>();
    auto& b = d.w.create("Boxes").add<GenerateBox>();
    // Counted once both droppers exist, so that any rise comes from a drop.
    const std::size_t before = d.w.objectCount();
    d.w.simulate(71);
    EXPECT_EQ(d.w.objectCount(), before);
    EXPECT_EQ(g.enemyCount, 1);  // its clock runs all the same
    // A box wait lasts 500.1 s, so none has ended by 71 s.
    EXPECT_EQ(b.boxCount, 0);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}
