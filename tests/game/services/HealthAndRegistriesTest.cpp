// Health holders, the template and sprite registries, and one-shot sounds.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <vector>

#include "game/GameTypes.h"
#include "game/services/HealthManager.h"
#include "game/services/PrefabManager.h"
#include "game/services/SoundManager.h"
#include "game/services/SpriteManager.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/TestWorld.h"

namespace {

// Checks how damage travels along a chain of health holders to the one at its end, how registry
// lookups match keys, and how one-shot audio sources come and go. Each test builds a world of its
// own, adds components to fresh objects, then calls them directly or lets frames run. The game's
// types are registered in the world's constructor, ahead of the objects a test creates. Results
// that come from per-frame work, such as the label text or the removal of a source, are read only
// after a step.
struct GameWorld : TestWorld {
    GameWorld() { registerGameTypes(TypeRegistry::instance()); }
};

// At 1000 samples a second on one channel, each sample lasts a millisecond: 0.5 s gives 500 zeros.
std::shared_ptr<AudioClip> silentClip(float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->frequency = 1000;
    clip->channels = 1;
    clip->samples.assign(std::size_t(seconds * 1000), 0);
    return clip;
}

}  // namespace

TEST(HealthManager, ForwardingChainScalesDamageAndDiesOnce) {
    GameWorld w;
    auto& body = w.create("Zombie").add<HealthManager>();
    body.damageFactor = 1.5f;
    auto& head = w.create("Head", &body.object()).add<HealthManager>();
    head.damageFactor = 2;
    head.referer = body;
    head.ApplyDamage(30);  // 30 × 2 × 1.5 = 90
    EXPECT_FLOAT_EQ(body.health(), 10);
    EXPECT_FLOAT_EQ(head.health(), 100);  // the forwarding holder keeps its own field as it is
    EXPECT_FALSE(head.IsDead());
    // Another 90 against the 10 left would give -80, which is what puts the clamp to the test.
    head.ApplyDamage(30);
    EXPECT_EQ(body.health(), 0.0f);  // clamped to exactly 0
    EXPECT_TRUE(head.IsDead());
    EXPECT_TRUE(body.IsDead());
    body.ApplyDamage(-50);  // a dead chain takes nothing, not even healing
    EXPECT_EQ(body.health(), 0.0f);
    body.SetHealth(5);  // only SetHealth raises it again, unchecked
    EXPECT_FALSE(body.IsDead());
}

TEST(HealthManager, ExactZeroIsDeathAndColliderRemovalReachesChildren) {
    GameWorld w;
    auto& root = w.create("Zombie");
    auto& hm = root.add<HealthManager>();
    hm.removeColliderOnDeath = true;
    auto& own = root.add<BoxCollider>();
    // This collider sits on a child object, so a search of the holder's own object alone would
    // miss it.
    auto& childCol = w.create("Arm", &root).add<BoxCollider>();
    w.step();
    // 5 - 5 is exactly 0 in floating point, so a death test that asked for less than zero would
    // fail here.
    hm.SetHealth(5);
    hm.ApplyDamage(5);
    EXPECT_TRUE(hm.IsDead());
    EXPECT_FALSE(own.enabled);
    EXPECT_FALSE(childCol.enabled);
}

TEST(HealthManager, PlayerLabelShowsGeneralFormat) {
    GameWorld w;
    // The holder is given no reference to the label and has to find it in the scene, so keep these
    // names and this nesting, and build them before the first step.
    auto& ui = w.create("UI");
    auto& game = w.create("InGameUI", &ui);
    auto& status = w.create("CharacterStatus", &game);
    auto& label = w.create("HealthText", &status).add<TextLabel>();
    auto& hm = w.create("Player").add<HealthManager>();
    hm.isPlayer = true;
    w.step();
    EXPECT_EQ(label.text, "HP: 100");
    hm.ApplyDamage(17);
    w.step();
    EXPECT_EQ(label.text, "HP: 83");
    // 83 - 0.5 = 82.5: a fraction is printed when there is one, while whole values carry no
    // trailing ".0".
    hm.ApplyDamage(0.5f);
    w.step();
    EXPECT_EQ(label.text, "HP: 82.5");
}

TEST(Registries, FirstMatchingKeyWinsAndCaseMatters) {
    GameWorld w;
    auto& pm = w.create("PrefabManager").add<PrefabManager>();
    Assets assets;
    std::string error;
    auto a = Template::fromJson(assets, {{"name", "A"}}, "a.json", error);
    auto b = Template::fromJson(assets, {{"name", "B"}}, "b.json", error);
    // Two entries share a key on purpose: a table in which later entries overwrite earlier ones
    // would return b.
    pm.prefabs = {{"Zombie", a}, {"Zombie", b}};
    EXPECT_EQ(PrefabManager::GetInstance(w), &pm);
    EXPECT_EQ(pm.GetPrefab("Zombie"), a);
    EXPECT_EQ(pm.GetPrefab("zombie"), nullptr);
    // No object in this world carries either component, so the lookup has to give null instead of
    // creating one.
    EXPECT_EQ(SpriteManager::GetInstance(w), nullptr);
    EXPECT_EQ(GlobalSoundManager::Get(w), nullptr);
}

TEST(SoundManager, OverlappingOneShotsEachLeaveAfterTheirOwnLength) {
    GameWorld w;
    auto& sm = w.create("SoundManager").add<SoundManager>();
    sm.Play(silentClip(0.5f));
    sm.Play(silentClip(1.0f));
    EXPECT_EQ(sm.object().getComponents<AudioSource>().size(), 2u);
    // 0.6 s lies between the two lengths: the 0.5 s clip is over, the 1.0 s clip is not.
    w.simulate(0.6f);
    EXPECT_EQ(sm.object().getComponents<AudioSource>().size(), 1u);
    w.setTimeScale(0);
    w.simulate(2.0f);  // paused: the finished source waits for time to run again
    EXPECT_EQ(sm.object().getComponents<AudioSource>().size(), 1u);
    w.setTimeScale(1);
    // Scaled time now reaches 0.6 + 0.5 = 1.1 s, beyond the second clip's 1.0 s.
    w.simulate(0.5f);
    EXPECT_EQ(sm.object().getComponents<AudioSource>().size(), 0u);
}

TEST(HealthManager, RefererCycleStopsWithOneErrorAndNaNCountsAsDead) {
    GameWorld w;
    auto& a = w.create("A").add<HealthManager>();
    auto& b = w.create("B").add<HealthManager>();
    a.referer = b;
    b.referer = a;
    LogCapture log;
    a.ApplyDamage(10);  // A → B → back to A: B is the end of the chain
    // The second hit walks the same loop again: B drops from 90 to 80, but no second error is
    // logged.
    a.ApplyDamage(10);
    EXPECT_FLOAT_EQ(b.health(), 80);
    EXPECT_FLOAT_EQ(a.health(), 100);
    EXPECT_EQ(log.count(LogLevel::Error, "loops back"), 1);
    auto& c = w.create("C").add<HealthManager>();
    // Ordered comparisons with NaN are false, so a check written as "health <= 0" would call this
    // holder alive.
    c.SetHealth(std::nanf(""));
    EXPECT_TRUE(c.IsDead());
}

TEST(HealthManager, LongChainsFindTheirMainHolderWithAndWithoutALoop) {
    // Longer than any real chain: the walk's record of seen holders outgrows its small buffer.
    for (const bool loop : {false, true}) {
        GameWorld w;
        std::vector<HealthManager*> chain;
        for (int i = 0; i < 40; ++i) chain.push_back(&w.create(fmt::format("H{}", i)).add<HealthManager>());
        for (int i = 0; i + 1 < 40; ++i) chain[i]->referer = *chain[i + 1];
        if (loop) chain[39]->referer = *chain[20];  // back into the middle: H39 is the end
        LogCapture log;
        chain[0]->ApplyDamage(30);
        EXPECT_FLOAT_EQ(chain[39]->health(), 70) << loop;
        // H20 is where the loop re-enters the chain; its full health shows that the damage lands
        // on the last new holder, not on the first one met twice.
        EXPECT_FLOAT_EQ(chain[20]->health(), 100) << loop;
        EXPECT_FALSE(chain[5]->IsDead());
        // Only the end holder is emptied, so H0 can report death only by following the chain.
        chain[39]->SetHealth(0);
        EXPECT_TRUE(chain[0]->IsDead()) << loop;
        // The damage and both IsDead calls have each started from inside this chain, yet one error
        // at most is logged.
        EXPECT_EQ(log.count(LogLevel::Error, "loops back"), loop ? 1 : 0);
    }
}
