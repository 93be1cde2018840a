// AdsManager, AdsInitializer and Interstitial on the simulated SDKs: the one instance, the banner's
// and the interstitial's log lines and their order, the reload rules (a failing banner asks once
// per frame), answers that arrive after their component is gone, and the placement interstitial
// with and without an AdsManager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "game/ads/AdsInitializer.h"
#include "game/ads/AdsManager.h"
#include "game/ads/Interstitial.h"
#include "platform/ads/AdsSystem.h"
#include "platform/ads/SimulatedMobileAds.h"
#include "platform/ads/SimulatedPlacementAds.h"
#include "platform/app/AppServices.h"
#include "platform/app/DeploymentSettings.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace {

using Strings = std::vector<std::string>;

// Checks the ad components frame by frame against simulated SDKs whose answers are scripted. Each
// test builds its own AdsGame, sets the outcomes it needs, steps the world so that requests and
// answers take their turns, and compares the captured log lines or the SDK's state. An outcome has
// to be scripted before the frame that uses it, and a LogCapture sees only what is logged after
// its creation, so where it is declared decides what a test counts.
struct AdsGame : TestWorld {
    AdsGame() {
        registerGameTypes(TypeRegistry::instance());
        script().paid = {1200, "USD"};
    }
    SimulatedAdScript& script() { return system<AdsSystem>().script(); }
    SimulatedMobileAds& mobile() { return *system<AdsSystem>().simulatedMobileAds(); }
    SimulatedPlacementAds& placement() { return *system<AdsSystem>().simulatedPlacementAds(); }

    /// An AdsManager on a new object, stepped until the SDK answered and both ads loaded.
    AdsManager& readyManager(const char* name = "Ads") {
        auto& m = create(name).add<AdsManager>();
        step();  // start: initialise
        step();  // initialised: banner and interstitial requested
        step();  // both loaded
        return m;
    }
};

/// Debug and error lines in order, errors marked "error: ".
Strings lines(const LogCapture& log) {
    Strings out;
    for (const auto& l : log.lines()) out.push_back(Log::formatLine(l.level, l.text));
    return out;
}

}  // namespace

TEST(AdsManager, StartsBannerAndInterstitialOnceTheSdkIsReady) {
    AdsGame w;
    // Opened before the manager exists, so that the initialisation line is part of the expected
    // list.
    LogCapture log;
    auto& m = w.readyManager();
    // readyManager stops once both ads are loaded; this further frame lets the banner's impression
    // and payment lines arrive.
    w.step();
    EXPECT_EQ(lines(log), (Strings{
                              "Mobile ads SDK initialized: SimulatedAdapter: ready (no network: answers are scripted)",
                              "Creating banner view",
                              "Loading banner ad.",
                              "Loading the interstitial ad.",
                              "Banner view loaded an ad with response : Response ID: simulated-1, Adapter: "
                              "SimulatedAdapter, Ad unit: ",
                              "Interstitial ad loaded with response : Response ID: simulated-2, Adapter: "
                              "SimulatedAdapter, Ad unit: ",
                              "Banner view recorded an impression.",
                              "Banner view paid 1200 USD.",
                          }));
    // Asserted, not just expected, because the following lines dereference the view.
    ASSERT_TRUE(m.bannerView());
    EXPECT_EQ(m.bannerView()->size().width, 320);
    EXPECT_EQ(m.bannerView()->size().height, 50);
    EXPECT_EQ(m.bannerView()->position(), AdPosition::TopRight);
    EXPECT_TRUE(m.interstitialAd() && m.interstitialAd()->canShowAd());
}

TEST(AdsManager, AdUnitsComeFromTheDeploymentSettings) {
    // Declared before the world, so the folder is removed only after the world that was given its
    // settings has been destroyed.
    TempDir dir("zs-ads");
    dir.write("deployment.json", R"({"bannerAdUnitId": "banner-x", "interstitialAdUnitId": "inter-y"})");
    AdsGame w;
    // The settings go in before the manager is created, so its first requests already carry these
    // ad units.
    w.system<AppServices>().setDeployment(std::make_shared<DeploymentSettings>(dir.path()));
    auto& m = w.readyManager();
    EXPECT_EQ(m.bannerUnitId(), "banner-x");
    EXPECT_EQ(m.interstitialUnitId(), "inter-y");
    // The response repeats the unit of the request, which shows that the identifier reached the
    // SDK and not only the manager's getter.
    EXPECT_EQ(m.bannerView()->responseInfo()->adUnitId, "banner-x");
    EXPECT_EQ(m.interstitialAd()->responseInfo()->adUnitId, "inter-y");
}

TEST(AdsManager, ASecondOneDestroysItselfAndTheNextScenesOneTakesOver) {
    AdsGame w;
    auto& first = w.create("First").add<AdsManager>();
    SceneObject& secondObject = w.create("Second");
    secondObject.add<AdsManager>();
    // Checked before any frame has run: the first manager holds the instance as soon as it is
    // added, and the second does not displace it.
    EXPECT_EQ(AdsManager::instance(w), &first);
    LogCapture log;
    w.simulate(0.1f);
    EXPECT_EQ(AdsManager::instance(w), &first);
    EXPECT_FALSE(secondObject.getComponent<AdsManager>());  // the component went, its object stayed
    EXPECT_TRUE(w.findPath("Second"));
    EXPECT_EQ(log.count(LogLevel::Debug, "Creating banner view"), 1);  // only the first ever started

    // The instance is a handle: it is empty once its object is gone, and a new manager takes over.
    w.destroy(first.object());
    // After this frame the reference to the first manager is stale, so the rest of the test asks
    // only for the instance and the banner.
    w.step();
    EXPECT_FALSE(AdsManager::instance(w));
    EXPECT_FALSE(w.mobile().visibleBanner());  // its banner went with it
    auto& next = w.create("Next").add<AdsManager>();
    // The new manager takes the place on being added, with no frame needed in between.
    EXPECT_EQ(AdsManager::instance(w), &next);
}

TEST(AdsManager, EachWorldHasItsOwnOneInstance) {
    AdsGame a;
    // Both worlds live at the same time. An instance shared by the whole process would make the
    // manager in the second world remove itself as a duplicate.
    AdsGame b;
    auto& inA = a.create("Ads").add<AdsManager>();
    auto& inB = b.create("Ads").add<AdsManager>();
    a.simulate(0.1f);
    b.simulate(0.1f);
    EXPECT_EQ(AdsManager::instance(a), &inA);
    EXPECT_EQ(AdsManager::instance(b), &inB) << "not destroyed as a second manager";
    EXPECT_TRUE(b.findPath("Ads")->getComponent<AdsManager>());
}

TEST(AdsManager, CreateBannerViewOverABannerReplacesIt) {
    AdsGame w;
    auto& m = w.readyManager();
    // The old view must hold a response first, or the later check for an empty one could not tell
    // the new view from the old.
    ASSERT_TRUE(m.bannerView()->responseInfo());
    LogCapture log;
    m.CreateBannerView();
    // The creation line comes first because CreateBannerView logs before it removes the view it
    // replaces.
    EXPECT_EQ(lines(log), (Strings{"Creating banner view", "Destroying banner view."}));
    ASSERT_TRUE(m.bannerView());
    EXPECT_FALSE(m.bannerView()->responseInfo());  // a new view: nothing loaded into it yet
    w.step();
    EXPECT_FALSE(w.mobile().visibleBanner());  // the new view has no ad until it loads one
    m.LoadAd();
    w.step();
    EXPECT_TRUE(w.mobile().visibleBanner());
    log.clear();
    m.DestroyAd();
    // The second call finds no view and logs nothing, hence the single line expected below.
    m.DestroyAd();
    EXPECT_EQ(lines(log), Strings{"Destroying banner view."});
    EXPECT_FALSE(m.bannerView());
}

TEST(AdsManager, AShowRequestWhileANewInterstitialLoadsIsNotReady) {
    AdsGame w;
    auto& m = w.readyManager();
    LogCapture log;
    // Starting a load gives up the interstitial held until now, so the show request right after it
    // fails although one was ready a moment ago.
    m.LoadInterstitialAd();
    m.ShowInterstitialAd();
    EXPECT_EQ(lines(log), (Strings{"Loading the interstitial ad.", "error: Interstitial ad is not ready yet."}));
    // One frame brings the new interstitial, and the same request then succeeds.
    w.step();
    log.clear();
    m.ShowInterstitialAd();
    EXPECT_EQ(lines(log), Strings{"Showing interstitial ad."});
}

TEST(AdsManager, ShowingPaysAndTheTwoClosedHandlersRunInOppositeOrders) {
    AdsGame w;
    auto& m = w.readyManager();
    // Lets the banner's impression and payment pass before the capture opens, so that only the
    // interstitial's lines are compared.
    w.step();
    LogCapture log;
    m.ShowInterstitialAd();
    // The show call itself logs one line; the opening, impression and payment lines need this
    // frame to arrive.
    w.step();
    EXPECT_EQ(lines(log), (Strings{"Showing interstitial ad.", "Interstitial ad full screen content opened.",
                                   "Interstitial ad recorded an impression.", "Interstitial ad paid 1200 USD."}));

    // The interstitial reloads, then logs.
    log.clear();
    // A click on the interstitial also ends its showing: the closed handler runs without a call to
    // closeFullScreen.
    w.mobile().clickInterstitial();
    w.step();
    EXPECT_EQ(lines(log), (Strings{"Interstitial ad was clicked.", "Loading the interstitial ad.",
                                   "Interstitial ad full screen content closed."}));
    // The reload was only requested in the previous frame; its ad is there after this one.
    w.step();
    EXPECT_TRUE(m.interstitialAd() && m.interstitialAd()->canShowAd());  // the next one is held ready

    // The banner logs, then reloads.
    log.clear();
    w.mobile().clickBanner();
    w.step();
    // Unlike the interstitial, a clicked banner opens full screen content that stays until it is
    // closed here. That closing triggers the reload.
    w.mobile().closeFullScreen();
    w.step();
    EXPECT_EQ(lines(log), (Strings{"Banner view was clicked.", "Banner view full screen content opened.",
                                   "Banner view full screen content closed.", "Loading banner ad."}));
}

TEST(AdsManager, AFailedShowingReloadsThenLogsTheError) {
    AdsGame w;
    // Only the showing is scripted to fail. Loads still succeed, so readyManager ends with an
    // interstitial that can be asked to show.
    w.script().interstitialShow = AdOutcomes::always(false);
    auto& m = w.readyManager();
    w.step();
    LogCapture log;
    m.ShowInterstitialAd();
    w.step();
    EXPECT_EQ(lines(log), (Strings{"Showing interstitial ad.", "Loading the interstitial ad.",
                                   "error: Interstitial ad failed to open full screen content with error : Code: 1, "
                                   "Message: The ad could not be shown., Domain: simulated.ads"}));
}

TEST(AdsManager, AFailedInterstitialLoadIsLoggedAndNotRetried) {
    AdsGame w;
    w.script().interstitial = AdOutcomes::always(false);
    LogCapture log;
    auto& m = w.readyManager();
    // Half a second spans many frames, so a retry after the failure would raise the count of load
    // lines above one.
    w.simulate(0.5f);
    EXPECT_EQ(log.count(LogLevel::Debug, "Loading the interstitial ad."), 1);
    EXPECT_EQ(log.texts(LogLevel::Error),
              Strings{"interstitial ad failed to load an ad with error : Code: 3, Message: No fill., Domain: simulated.ads"});
    log.clear();
    // The failed load left no interstitial behind, so a show request reports that it is not ready.
    m.ShowInterstitialAd();
    EXPECT_EQ(log.texts(LogLevel::Error), Strings{"Interstitial ad is not ready yet."});
}

TEST(AdsManager, ABannerThatAlwaysFailsAsksOncePerFrame) {
    AdsGame w;
    w.script().banner = AdOutcomes::always(false);
    w.create("Ads").add<AdsManager>();
    w.step();
    w.step();  // the first request
    for (int frame = 0; frame < 120; ++frame) {
        // A fresh capture for each frame makes the counts per frame; one kept across the loop
        // would already hold two requests on the second pass. The assertions stop at the first bad
        // frame instead of reporting up to 120.
        LogCapture log;
        w.step();
        // Each frame: the last request's failure arrives and exactly one new request goes out.
        ASSERT_EQ(log.count(LogLevel::Debug, "Loading banner ad."), 1) << "frame " << frame;
        ASSERT_EQ(log.count(LogLevel::Error, "Banner view failed to load an ad with error : Code: 3"), 1);
        ASSERT_EQ(log.count(LogLevel::Debug, "Creating banner view"), 0);  // the same view, reloaded
    }
    // A banner that recovers shows an ad and the asking stops.
    w.script().banner = AdOutcomes::always(true);
    w.step();
    // Two frames give a request already on its way time to finish, and a following one time to
    // load, before the quiet period is measured.
    w.step();
    LogCapture quiet;
    w.simulate(0.5f);
    EXPECT_EQ(quiet.count(LogLevel::Debug, "Loading banner ad."), 0);
    EXPECT_TRUE(w.mobile().visibleBanner());
}

TEST(AdsManager, AnswersForADestroyedManagerAreDropped) {
    struct Case {
        const char* what;
        int framesBeforeDestroy;  ///< frames the manager lives: 1 = initialisation on its way
    };
    // After one frame the initialisation answer is outstanding; after two, the banner and
    // interstitial answers are. Destroying the manager at each point covers both kinds of late
    // answer.
    for (const Case& c : {Case{"during initialisation", 1}, Case{"during the loads", 2}}) {
        SCOPED_TRACE(c.what);
        AdsGame w;
        SceneObject& o = w.create("Ads");
        o.add<AdsManager>();
        for (int i = 0; i < c.framesBeforeDestroy; ++i) w.step();
        // Opened after the frames above, so in the second case the banner creation that properly
        // happened is not counted.
        LogCapture log;
        w.destroy(o);
        // Runs well past the frame in which the answers would arrive, so their absence from the
        // log means something.
        w.simulate(0.5f);
        EXPECT_EQ(log.count(LogLevel::Debug, "Creating banner view"), 0);
        // The fragment "loaded" covers the success lines of both the banner and the interstitial.
        EXPECT_EQ(log.count(LogLevel::Debug, "loaded"), 0);
        EXPECT_EQ(log.count(LogLevel::Error), 0);
        EXPECT_FALSE(w.mobile().visibleBanner());
    }
}

TEST(AdsInitializer, InitialisesOnceWithTheDeploymentsGameIdAndLogsTheOutcome) {
    TempDir dir("zs-ads");
    dir.write("deployment.json", R"({"placementGameIdAndroid": "game-a", "placementGameIdIos": "game-i"})");
    {
        AdsGame w;
        w.system<AppServices>().setDeployment(std::make_shared<DeploymentSettings>(dir.path()));
        LogCapture log;
        auto& init = w.create("Ads").add<AdsInitializer>();
        // The identifier is known before the first frame. The Android one is selected here, while
        // the iOS one is filled in but not used.
        EXPECT_EQ(init.gameId(), "game-a");
        EXPECT_EQ(init.iOSGameId, "game-i");
        w.step();
        EXPECT_EQ(lines(log), Strings{"Placement Ads initialization complete."});
        EXPECT_EQ(w.placement().gameId(), "game-a");
        init.InitializeAds();  // initialised already: nothing
        w.step();
        // Still the one line from the first initialisation: the repeated call neither starts
        // another nor logs.
        EXPECT_EQ(log.lines().size(), 1u);
    }
    {
        AdsGame w;  // a scene that names its own identifier keeps it; a refused initialisation
        w.script().placementInit = AdOutcomes::always(false);
        LogCapture log;
        SceneObject& o = w.create("Ads");
        // The object stays inactive while the fields are set, so the component becomes active with
        // its identifier in place, as if loaded from a scene.
        o.setActive(false);
        auto& init = o.add<AdsInitializer>();
        init.androidGameId = "scene-id";
        init.testMode = true;
        o.setActive(true);
        w.step();
        EXPECT_EQ(init.gameId(), "scene-id");
        EXPECT_EQ(lines(log), Strings{"Placement Ads Initialization Failed: INTERNAL_ERROR - the simulated network "
                                      "refused the game"});
    }
    {
        AdsGame w;  // not supported on the device: not even tried
        w.script().placementSupported = false;
        LogCapture log;
        w.create("Ads").add<AdsInitializer>();
        w.simulate(0.2f);
        // An unsupported device gives no line at all, not even a failure, which sets it apart from
        // the refused case above.
        EXPECT_TRUE(log.lines().empty());
        EXPECT_FALSE(w.placement().isInitialized());
    }
}

TEST(Interstitial, ShowAdWithoutAnAdsManagerShowsOnlyThePlacement) {
    AdsGame w;
    // Initialised directly on the SDK, without an AdsInitializer, because Interstitial needs only
    // a placement SDK that is ready.
    w.placement().initialize("game-1", false, {});
    w.step();
    auto& ad = w.create("Placement").add<Interstitial>();
    EXPECT_EQ(ad.adUnitId(), "Interstitial_Android");
    // The precondition of this test: with a manager present, ShowAd would add that manager's lines
    // to the log.
    ASSERT_FALSE(AdsManager::instance(w));
    LogCapture log;
    ad.LoadAd();
    w.step();
    EXPECT_TRUE(w.placement().isLoaded("Interstitial_Android"));
    ad.ShowAd();
    w.simulate(0.1f);
    EXPECT_EQ(lines(log), (Strings{"Loading Ad: Interstitial_Android", "Showing Ad: Interstitial_Android"}));
    // Showing uses up the loaded placement, so each further showing needs a LoadAd first.
    EXPECT_FALSE(w.placement().isLoaded("Interstitial_Android"));  // played

    // Shown again without a new load: the placement refuses.
    log.clear();
    ad.ShowAd();
    w.step();
    EXPECT_EQ(lines(log), (Strings{"Showing Ad: Interstitial_Android",
                                   "Error showing Ad Unit Interstitial_Android: NOT_READY - the placement is not loaded"}));
    log.clear();
    // Changed only now, after the load that had to succeed; the next LoadAd takes the failing
    // answer.
    w.script().placement = AdOutcomes::always(false);
    ad.LoadAd();
    w.step();
    EXPECT_EQ(lines(log), (Strings{"Loading Ad: Interstitial_Android",
                                   "Error loading Ad Unit: Interstitial_Android - NO_FILL - no ad is available for "
                                   "this placement"}));
}

TEST(Interstitial, ShowAdAlsoShowsTheAdsManagersInterstitial) {
    AdsGame w;
    w.placement().initialize("game-1", false, {});
    // Its three frames also serve the placement initialisation requested just before, which
    // therefore needs no step of its own.
    w.readyManager();
    w.step();
    auto& ad = w.create("Placement").add<Interstitial>();
    ad.LoadAd();
    w.step();
    LogCapture log;
    ad.ShowAd();
    w.step();
    // ShowAd asks the placement first and the manager second; the last three lines are the
    // manager's interstitial answering in the following frame.
    EXPECT_EQ(lines(log), (Strings{"Showing Ad: Interstitial_Android", "Showing interstitial ad.",
                                   "Interstitial ad full screen content opened.",
                                   "Interstitial ad recorded an impression.", "Interstitial ad paid 1200 USD."}));
    // Nothing has closed the interstitial, so it still covers the screen at the end.
    EXPECT_EQ(w.mobile().fullScreen(), SimulatedMobileAds::FullScreen::Interstitial);
}
