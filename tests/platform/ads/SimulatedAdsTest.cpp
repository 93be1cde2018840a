// The advertising SDKs' hand-over and their simulated backends: every answer in a later frame and
// never inside the call, scripted fills and failures, events of destroyed views dropped, what the
// screen shows (banner in its corner, the full-screen content and its closing), and the
// placement SDK's rules.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/ads/AdsSystem.h"
#include "platform/ads/SimulatedAdScript.h"
#include "platform/ads/SimulatedMobileAds.h"
#include "platform/ads/SimulatedPlacementAds.h"
#include "platform/app/DeploymentSettings.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace {

struct AdsWorld : TestWorld {
    // The members are set in this order because the two backends are obtained through ads. Both
    // pointers are dereferenced at once, so the simulated backends must be in place when the world
    // is built.
    AdsSystem& ads = system<AdsSystem>();
    SimulatedMobileAds& mobile = *ads.simulatedMobileAds();
    SimulatedPlacementAds& placement = *ads.simulatedPlacementAds();
    std::vector<std::string> journal;

    /// A banner view whose every event writes its name to the journal.
    std::unique_ptr<BannerView> banner() {
        auto b = mobile.createBannerView("unit-b", AdSize::banner(), AdPosition::TopRight);
        // The handlers capture this world, so a view must not outlive it; the tests declare the
        // world first and the views after it.
        b->onBannerAdLoaded = [this] { journal.push_back("loaded"); };
        b->onBannerAdLoadFailed = [this](const AdError& e) { journal.push_back("failed " + e.message); };
        b->onAdImpressionRecorded = [this] { journal.push_back("impression"); };
        b->onAdPaid = [this](const AdValue& v) { journal.push_back("paid " + std::to_string(v.value) + " " + v.currencyCode); };
        b->onAdClicked = [this] { journal.push_back("clicked"); };
        b->onAdFullScreenContentOpened = [this] { journal.push_back("opened"); };
        b->onAdFullScreenContentClosed = [this] { journal.push_back("closed"); };
        return b;
    }
    /// Loads an interstitial and wires its events to the journal (after one frame).
    std::shared_ptr<InterstitialAd> interstitial() {
        std::shared_ptr<InterstitialAd> held;
        // The callback writes to the local variable by reference, so its answer has to arrive in
        // the single step below, before this function returns. With a latency in the script it
        // could come too late.
        mobile.loadInterstitial("unit-i", AdRequest{}, [&](std::shared_ptr<InterstitialAd> ad, const std::optional<AdError>&) {
            held = std::move(ad);
        });
        step();
        // A failed load leaves no ad to wire up, and the caller gets null.
        if (!held) return nullptr;
        // The handlers are attached after the load, so the journal holds only what happens to the
        // ad from here on.
        held->onAdFullScreenContentOpened = [this] { journal.push_back("opened"); };
        held->onAdImpressionRecorded = [this] { journal.push_back("impression"); };
        held->onAdPaid = [this](const AdValue& v) { journal.push_back("paid " + std::to_string(v.value) + " " + v.currencyCode); };
        held->onAdClicked = [this] { journal.push_back("clicked"); };
        held->onAdFullScreenContentClosed = [this] { journal.push_back("closed"); };
        held->onAdFullScreenContentFailed = [this](const AdError& e) { journal.push_back("show failed " + e.message); };
        return held;
    }
    using Strings = std::vector<std::string>;
};

/// Asks for something in its first update, as a game component does, and notes the frames.
class Asker : public Component {
public:
    static void describe(TypeBuilder<Asker>& t) { t.name("Asker"); }
    // -1 means not yet; frame numbers start no lower than zero in these tests.
    long long askedIn = -1;
    long long answeredIn = -1;

protected:
    void update() override {
        // Asks only once; otherwise each frame would post again and move the noted frame.
        if (askedIn >= 0) return;
        askedIn = world().clock().frameCount();
        world().system<AdsSystem>().post([this] { answeredIn = world().clock().frameCount(); });
    }
};

}  // namespace

TEST(AdsQueue, AnswersComeInALaterFrameNeverInsideTheCall) {
    AdsWorld w;
    int initialized = 0;
    w.mobile.initialize([&](const InitializationStatus& s) {
        ++initialized;
        EXPECT_EQ(s.toString(), "SimulatedAdapter: ready (no network: answers are scripted)");
    });
    EXPECT_EQ(initialized, 0);  // not inside the call
    w.step();
    EXPECT_EQ(initialized, 1);  // posted between frames: the next frame delivers it

    // Asked during a frame's updates: answered at the end of the next frame, not of this one.
    auto& asker = w.create("Asker").add<Asker>();
    w.step();
    EXPECT_GE(asker.askedIn, 0);
    EXPECT_EQ(asker.answeredIn, -1);
    w.step();
    EXPECT_EQ(asker.answeredIn, asker.askedIn + 1);

    // Posted during a frame (here: by an answer delivered in that frame) waits for the next one.
    std::vector<long long> frames;
    w.ads.post([&] {
        frames.push_back(w.clock().frameCount());
        w.ads.post([&] { frames.push_back(w.clock().frameCount()); });
    });
    w.step();
    w.step();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], frames[0] + 1);

    // A latency counts real seconds: the time scale does not hold the network back.
    w.setTimeScale(0);
    int late = 0;
    w.ads.post([&] { ++late; }, 0.5);
    // 0.45 s is short of the latency and the further 0.1 s passes it, although the game clock
    // stands still.
    w.simulate(0.45f);
    EXPECT_EQ(late, 0);
    w.simulate(0.1f);
    EXPECT_EQ(late, 1);
}

TEST(AdsQueue, DueAnswersRunInPostOrderAndAFailingOneLosesNoOther) {
    AdsWorld w;
    std::string order;
    w.ads.post([&] { order += "a"; });
    w.ads.post([&] { throw std::runtime_error("backend bug"); });
    w.ads.post([&] { order += "b"; });
    // The exception is thrown when the queue delivers the answer and not when it is posted, so
    // capturing from here is early enough.
    LogCapture log;
    w.step();
    // The queue catches the exception between the two, logs its text and goes on to the next
    // answer.
    EXPECT_EQ(order, "ab");
    EXPECT_EQ(log.count(LogLevel::Error, "ads: an SDK callback failed: backend bug"), 1);
}

TEST(SimulatedAdScript, OutcomeListsReadAndRepeatTheirLastEntry) {
    struct Case {
        const char* text;
        std::vector<bool> firstFour;  ///< empty: refused
    };
    // With fail,ok the first take fails and the following three succeed, because the last entry
    // repeats. Blanks round an entry are dropped, but an empty entry, an unknown word or capitals
    // refuse the whole text.
    const Case cases[] = {
        {"ok", {true, true, true, true}},
        {"fail", {false, false, false, false}},
        {"fail,ok", {false, true, true, true}},
        {" ok , fail ", {true, false, false, false}},
        {"", {}},
        {"yes", {}},
        {"ok,", {}},
        {"OK", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto o = AdOutcomes::parse(c.text);
        // A refused text gives no value at all, so an empty list in the table doubles as the
        // expectation of a refusal.
        ASSERT_EQ(o.has_value(), !c.firstFour.empty());
        if (!o) continue;
        std::vector<bool> got;
        for (int i = 0; i < 4; ++i) got.push_back(o->take());
        EXPECT_EQ(got, c.firstFour);
    }
    // Outcomes that were never scripted answer with success.
    AdOutcomes none;
    EXPECT_TRUE(none.take());
}

TEST(SimulatedAdScript, DeploymentSetsItAndBadValuesWarnAndKeepTheDefault) {
    TempDir dir("zs-ads");
    std::ofstream(dir.path() / "deployment.json") << R"({
        "simulatedAds.latencySeconds": "0.25", "simulatedAds.banner": "fail,ok", "simulatedAds.paid": "7 EUR",
        "simulatedAds.interstitial": "maybe", "simulatedAds.placement": "fail"})";
    LogCapture log;
    SimulatedAdScript s = SimulatedAdScript::fromDeployment(DeploymentSettings(dir.path()));
    EXPECT_DOUBLE_EQ(s.latencySeconds, 0.25);
    // Each take moves on by one entry, so these two lines read fail and then ok.
    EXPECT_FALSE(s.banner.take());
    EXPECT_TRUE(s.banner.take());
    EXPECT_TRUE(s.interstitial.take());  // refused: the default
    EXPECT_FALSE(s.placement.take());
    EXPECT_EQ(s.paid.value, 7);
    EXPECT_EQ(s.paid.currencyCode, "EUR");
    // The total of one shows that the four readable settings warned of nothing; the next line
    // shows which setting did.
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_EQ(log.count(LogLevel::Warning, "simulatedAds.interstitial: 'maybe' does not read"), 1);

    // In turn: a negative latency, one that is not a number, an amount without a currency and an
    // amount that is not whole. Each has to warn once and leave the defaults, a latency of 0 and a
    // paid value of 1200.
    for (const char* bad : {R"({"simulatedAds.latencySeconds": "-1"})", R"({"simulatedAds.latencySeconds": "soon"})",
                            R"({"simulatedAds.paid": "1200"})", R"({"simulatedAds.paid": "12.5 USD"})"}) {
        SCOPED_TRACE(bad);
        std::ofstream(dir.path() / "deployment.json") << bad;
        // A capture per round counts only the warnings of that round's file.
        LogCapture l;
        SimulatedAdScript d = SimulatedAdScript::fromDeployment(DeploymentSettings(dir.path()));
        EXPECT_EQ(l.count(LogLevel::Warning), 1);
        EXPECT_DOUBLE_EQ(d.latencySeconds, 0);
        EXPECT_EQ(d.paid.value, 1200);
    }
}

TEST(SimulatedMobileAds, BannerFollowsItsScriptAndADestroyedViewHearsNothing) {
    AdsWorld w;
    // The script is changed after the world was built and still applies, as the outcome is taken
    // for each load: the first fails and the second fills.
    w.ads.script().banner = {false, true};
    auto b = w.banner();
    b->loadAd({});
    EXPECT_TRUE(w.journal.empty());
    w.step();
    EXPECT_EQ(w.journal, AdsWorld::Strings{"failed No fill."});
    EXPECT_FALSE(b->responseInfo());
    b->loadAd({});
    w.step();
    // The second frame leaves room for the impression and the payment, which follow the loaded
    // event.
    w.step();
    EXPECT_EQ(w.journal, (AdsWorld::Strings{"failed No fill.", "loaded", "impression", "paid 1200 USD"}));
    ASSERT_TRUE(b->responseInfo());
    EXPECT_EQ(b->responseInfo()->adUnitId, "unit-b");

    // Destroyed with a load on its way: the answer is dropped; so is one for a view that is gone.
    w.journal.clear();
    b->loadAd({});
    // The first view is destroyed by a call but its object stays; the second object is deleted
    // outright. In both cases a load is still waiting in the queue.
    b->destroy();
    auto c = w.banner();
    c->loadAd({});
    c.reset();
    // Runs several frames, so that an answer arriving late would be noticed too.
    w.simulate(0.2f);
    EXPECT_TRUE(w.journal.empty());
    EXPECT_FALSE(w.mobile.visibleBanner());
}

TEST(SimulatedMobileAds, InterstitialShowsOnceOpensAndClosesAndRefusesASecondShowing) {
    AdsWorld w;
    auto ad = w.interstitial();
    ASSERT_TRUE(ad);
    EXPECT_TRUE(ad->canShowAd());
    ad->show();
    // The ad counts as used from the call on, before anything is on screen, so a second showing is
    // refused even in the same frame.
    EXPECT_FALSE(ad->canShowAd());
    EXPECT_EQ(w.mobile.fullScreen(), SimulatedMobileAds::FullScreen::None);  // opens with the answer
    w.step();
    EXPECT_EQ(w.journal, (AdsWorld::Strings{"opened", "impression", "paid 1200 USD"}));
    EXPECT_EQ(w.mobile.fullScreen(), SimulatedMobileAds::FullScreen::Interstitial);
    // Asked for while the first showing is still open. The refusal comes as an event in a later
    // frame and leaves the open content alone.
    ad->show();
    w.step();
    EXPECT_EQ(w.journal.back(), "show failed The ad has already been shown.");
    w.mobile.clickInterstitial();
    // The click closes the content at once, while the clicked and closed events wait for the next
    // frame.
    EXPECT_EQ(w.mobile.fullScreen(), SimulatedMobileAds::FullScreen::None);
    w.step();
    EXPECT_EQ(w.journal, (AdsWorld::Strings{"opened", "impression", "paid 1200 USD",
                                             "show failed The ad has already been shown.", "clicked", "closed"}));

    // A scripted failure, and an ad destroyed while its showing is on the way.
    w.journal.clear();
    // The first showing fails and the next would succeed, so the silence of the third ad comes
    // from its destruction and not from the script.
    w.ads.script().interstitialShow = {false, true};
    auto second = w.interstitial();
    second->show();
    w.step();
    EXPECT_EQ(w.journal, AdsWorld::Strings{"show failed The ad could not be shown."});
    auto third = w.interstitial();
    third->show();
    third->destroy();
    w.step();
    // The one entry is the failure of the second ad; the third added none.
    EXPECT_EQ(w.journal.size(), 1u);
    EXPECT_EQ(w.mobile.fullScreen(), SimulatedMobileAds::FullScreen::None);

    w.ads.script().interstitial = AdOutcomes::always(false);
    std::optional<AdError> error;
    // Without this flag a callback that never ran would go unnoticed, since the check inside it
    // would not run either.
    bool answered = false;
    w.mobile.loadInterstitial("unit-i", {}, [&](std::shared_ptr<InterstitialAd> a, const std::optional<AdError>& e) {
        answered = true;
        EXPECT_FALSE(a);
        error = e;
    });
    w.step();
    ASSERT_TRUE(answered);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->toString(), "Code: 3, Message: No fill., Domain: simulated.ads");
}

TEST(SimulatedMobileAds, TheScreenShowsTheBannerTopRightAndTheFullScreenContentUntilClosed) {
    AdsWorld w;
    auto& ui = w.system<UiSystem>();
    // Searches what is actually drawn, not which objects exist, so an element that is present but
    // hidden gives no rectangle.
    auto rectOf = [&](const char* path) -> std::optional<Rect> {
        for (const auto& item : ui.drawList())
            if (item.kind == UiSystem::DrawItem::Kind::Image && item.source && item.source->object().path() == path)
                return item.rect;
        return std::nullopt;
    };
    auto b = w.banner();
    w.step();
    EXPECT_FALSE(w.findPath("AdsOverlay"));  // nothing to show, nothing made
    b->loadAd({});
    w.step();
    // One frame brings the answer, and a second lets the overlay be built and drawn.
    w.step();
    auto banner = rectOf("AdsOverlay/Banner");
    ASSERT_TRUE(banner);
    // The left edge is 1280 - 320 = 960 and the lower edge 720 - 50 = 670; y grows upwards, so
    // this is the top right corner.
    EXPECT_EQ(*banner, (Rect{1280 - 320, 720 - 50, 320, 50}));
    EXPECT_FALSE(rectOf("AdsOverlay/FullScreen"));

    // Closed by a click (on the overlay, by path as a script would) or by "Cancel" (Esc).
    for (bool byClick : {true, false}) {
        SCOPED_TRACE(byClick ? "click" : "Esc");
        w.journal.clear();
        auto ad = w.interstitial();
        ad->show();
        // The ad opens in this frame, and the next one gives the overlay time to appear in the
        // draw list.
        w.step();
        w.step();
        auto full = rectOf("AdsOverlay/FullScreen");
        ASSERT_TRUE(full);
        EXPECT_EQ(*full, (Rect{0, 0, 1280, 720}));
        if (byClick)
            w.input().clickElement("AdsOverlay/FullScreen");
        else
            w.input().tapButton("Cancel");
        // The first step takes the input; the second leaves time for the closed event and for a
        // draw list without the content.
        w.step();
        w.step();
        EXPECT_EQ(w.mobile.fullScreen(), SimulatedMobileAds::FullScreen::None);
        EXPECT_EQ(w.journal.back(), "closed");
        EXPECT_FALSE(rectOf("AdsOverlay/FullScreen"));
        // Closing the full-screen content must leave the banner below it in place.
        EXPECT_TRUE(rectOf("AdsOverlay/Banner"));
    }

    // A banner click opens its advertiser's page over everything; closing it tells the banner.
    w.journal.clear();
    w.input().clickElement("AdsOverlay/Banner");
    w.step();
    w.step();
    EXPECT_EQ(w.journal, (AdsWorld::Strings{"clicked", "opened"}));
    EXPECT_EQ(w.mobile.fullScreen(), SimulatedMobileAds::FullScreen::AdvertiserPage);
    // Changes the screen directly; the banner hears of it in the step below.
    w.mobile.closeFullScreen();
    w.step();
    EXPECT_EQ(w.journal.back(), "closed");

    // The overlay goes with the scene; the next frame that has something to show makes it again.
    w.destroyAll();
    w.step();
    EXPECT_TRUE(w.findPath("AdsOverlay"));
    // Deleting the view without calling destroy first must also take its banner off the screen.
    b.reset();
    w.step();
    EXPECT_FALSE(rectOf("AdsOverlay/Banner"));
}

TEST(SimulatedPlacementAds, InitialiseThenLoadBeforeEachShowing) {
    AdsWorld w;
    std::vector<std::string> log;
    // The listeners write each answer to one list as a line, so the test can compare the order
    // across initialising, loading and showing. They hold the list by reference, so it is declared
    // before them.
    PlacementInitializationListener init;
    init.onInitializationComplete = [&] { log.push_back("init"); };
    init.onInitializationFailed = [&](PlacementInitializationError e, const std::string&) {
        log.push_back(std::string("init failed ") + std::string(errorName(e)));
    };
    PlacementLoadListener load;
    load.onAdLoaded = [&](const std::string& id) { log.push_back("loaded " + id); };
    load.onAdFailedToLoad = [&](const std::string& id, PlacementLoadError e, const std::string&) {
        log.push_back("load failed " + id + " " + std::string(errorName(e)));
    };
    PlacementShowListener show;
    show.onShowFailure = [&](const std::string& id, PlacementShowError e, const std::string&) {
        log.push_back("show failed " + id + " " + std::string(errorName(e)));
    };
    show.onShowStart = [&](const std::string& id) { log.push_back("start " + id); };
    show.onShowComplete = [&](const std::string& id, PlacementShowCompletion c) {
        log.push_back("complete " + id + " " + std::string(completionName(c)));
    };

    w.placement.load("P", load);
    // An empty game id is refused. Both failures arrive in the same frame, in the order of the
    // calls.
    w.placement.initialize("", false, init);
    w.step();
    EXPECT_EQ(log, (std::vector<std::string>{"load failed P INITIALIZE_FAILED", "init failed INVALID_ARGUMENT"}));
    EXPECT_FALSE(w.placement.isInitialized());

    log.clear();
    // A failed initialisation does not block a later attempt with a proper id.
    w.placement.initialize("game-1", true, init);
    w.step();
    EXPECT_TRUE(w.placement.isInitialized());
    EXPECT_EQ(w.placement.gameId(), "game-1");
    EXPECT_TRUE(w.placement.testMode());
    // Asked for before the load in the same frame, this showing fails as NOT_READY, although the
    // load behind it succeeds.
    w.placement.show("P", show);
    w.placement.load("P", load);
    w.step();
    w.placement.show("P", show);
    // Two frames cover the start of the showing and its completion.
    w.step();
    w.step();
    w.placement.show("P", show);  // shown once: it must be loaded again
    // This concerns the load that follows; the showing just asked for is refused because nothing
    // is loaded, so the two failures carry different names.
    w.ads.script().placement = AdOutcomes::always(false);
    w.placement.load("P", load);
    w.step();
    EXPECT_EQ(log, (std::vector<std::string>{"init", "show failed P NOT_READY", "loaded P", "start P",
                                             "complete P COMPLETED", "show failed P NOT_READY",
                                             "load failed P NO_FILL"}));
}
