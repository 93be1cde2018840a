// platform/ads/SimulatedMobileAds.cpp
#include "platform/ads/SimulatedMobileAds.h"

#include <fmt/format.h>

#include <map>
#include <utility>

#include "platform/ads/AdsSystem.h"
#include "platform/ads/SimulatedAdOverlay.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace {
// Plays the part of an ad network: each request takes its outcome from the script, then posts its
// answer to the AdsSystem queue. Queued answers carry a weak reference to the shared State and an
// id, and look the banner or interstitial up again on arrival, so answers for destroyed ones are
// dropped. State also records which full-screen content is open and who owns it. Clicks and
// closing change that record and notify the owner through the queue, and prepareFrame() mirrors it
// onto the overlay.
class SimBanner;
class SimInterstitial;

const char* const kDomain = "simulated.ads";
const char* const kAdapter = "SimulatedAdapter";
}  // namespace

/// Shared by the SDK and everything it made: views and ads hold it weakly, so one that outlives the
/// SDK (or the other way round) never reaches freed memory, and queued answers find by id only
/// what is still alive.
struct SimulatedMobileAds::State {
    AdsSystem* system = nullptr;
    // Starts at 1 because 0 means "no owner" in fullScreenOwner and "nothing found" in
    // clickBanner(). Banners and interstitials draw from the same counter, so an id names one
    // object across both maps.
    std::uint64_t nextId = 1;
    int responses = 0;
    std::map<std::uint64_t, SimBanner*> banners;  ///< live views, oldest first
    // Weak, so the registry does not keep an ad alive; whoever received it from the load callback
    // decides how long it lives.
    std::map<std::uint64_t, std::weak_ptr<SimInterstitial>> interstitials;
    FullScreen fullScreen = FullScreen::None;
    std::uint64_t fullScreenOwner = 0;  ///< the banner or interstitial the full-screen content belongs to

    // The counter is shared by both kinds of ad, so successive responses are "simulated-1",
    // "simulated-2" and so on.
    ResponseInfo newResponse(const std::string& adUnitId) {
        return {fmt::format("simulated-{}", ++responses), kAdapter, adUnitId};
    }
    SimBanner* banner(std::uint64_t id) {
        auto it = banners.find(id);
        return it == banners.end() ? nullptr : it->second;
    }
    // The returned pointer keeps the ad alive while a handler runs, even if that handler drops the
    // game's last reference.
    std::shared_ptr<SimInterstitial> interstitial(std::uint64_t id) {
        auto it = interstitials.find(id);
        return it == interstitials.end() ? nullptr : it->second.lock();
    }
    // Erasing from both maps is harmless because ids are not reused. If the ad owned the
    // full-screen content, that closes too, without a closed event, since the ad can no longer be
    // found.
    void forget(std::uint64_t id) {
        banners.erase(id);
        interstitials.erase(id);
        if (fullScreenOwner == id) {
            fullScreen = FullScreen::None;
            fullScreenOwner = 0;
        }
    }
};

namespace {

using State = SimulatedMobileAds::State;
using FullScreen = SimulatedMobileAds::FullScreen;

/// Calls a handler through a copy: the handler may destroy the view or ad that holds it.
template <class F, class... Args>
void fire(const F& handler, Args&&... args) {
    F copy = handler;
    if (copy) copy(std::forward<Args>(args)...);
}

// A banner registers its raw address in State on construction and removes it in destroy(), which
// the destructor also calls. That pairing keeps the map's pointers valid, so the object must stay
// at one address for its whole life.
class SimBanner final : public BannerView {
public:
    SimBanner(std::shared_ptr<State> state, std::uint64_t id, std::string adUnitId, AdSize size, AdPosition position)
        : m_state(state), m_id(id), m_adUnitId(std::move(adUnitId)), m_size(size), m_position(position) {
        state->banners[id] = this;
    }
    ~SimBanner() override { destroy(); }

    void loadAd(const AdRequest&) override {
        auto state = m_state.lock();
        if (!state || m_destroyed) return;
        // The outcome is taken when the request is made, not when the answer arrives, so a
        // scripted list follows the order of the calls.
        const bool fills = state->system->script().banner.take();
        std::weak_ptr<State> weak = state;
        const std::uint64_t id = m_id;
        state->system->post(
            [weak, id, fills] {
                auto s = weak.lock();
                SimBanner* b = s ? s->banner(id) : nullptr;
                if (!b) return;  // destroyed while the request was on its way
                // A failed reload returns before touching the banner's state, so an ad loaded
                // earlier stays visible with its old response.
                if (!fills) {
                    fire(b->onBannerAdLoadFailed, AdError{3, "No fill.", kDomain});
                    return;
                }
                // Set before the handler runs, so a handler that asks for responseInfo() already
                // sees the new ad.
                b->m_loaded = true;
                b->m_response = s->newResponse(b->m_adUnitId);
                // The handler may destroy the banner, so b must not be used after this call; what
                // follows relies only on the state and the id.
                fire(b->onBannerAdLoaded);
                // Shown from now on: the impression and its value come in the next frame.
                s->system->post([weak, id] {
                    auto s2 = weak.lock();
                    if (SimBanner* b2 = s2 ? s2->banner(id) : nullptr) fire(b2->onAdImpressionRecorded);
                    // Looked up a second time because the impression handler may have destroyed
                    // the banner.
                    if (SimBanner* b2 = s2 ? s2->banner(id) : nullptr) fire(b2->onAdPaid, s2->system->script().paid);
                });
            },
            state->system->script().latencySeconds);
    }

    // Safe to repeat, and final: later loadAd() calls return at once, and answers still queued no
    // longer find the id.
    void destroy() override {
        if (m_destroyed) return;
        m_destroyed = true;
        m_loaded = false;
        if (auto state = m_state.lock()) state->forget(m_id);
    }

    std::optional<ResponseInfo> responseInfo() const override { return m_response; }
    AdSize size() const override { return m_size; }
    AdPosition position() const override { return m_position; }

    bool loaded() const { return m_loaded; }
    const std::string& adUnitId() const { return m_adUnitId; }

private:
    std::weak_ptr<State> m_state;
    std::uint64_t m_id;
    std::string m_adUnitId;
    AdSize m_size;
    AdPosition m_position;
    bool m_loaded = false;
    bool m_destroyed = false;
    std::optional<ResponseInfo> m_response;
};

// An interstitial can be opened once. It lives in a shared pointer, so queued events can hold it
// while they call its handlers, and its destructor removes it from State.
class SimInterstitial final : public InterstitialAd {
public:
    SimInterstitial(std::shared_ptr<State> state, std::uint64_t id, ResponseInfo response)
        : m_state(state), m_id(id), m_response(std::move(response)) {}
    ~SimInterstitial() override { destroy(); }

    // Covers only this ad's own state; show() can still fail because other content is open or the
    // script says so.
    bool canShowAd() const override { return !m_shown && !m_destroyed; }

    void show() override {
        auto state = m_state.lock();
        if (!state || m_destroyed) return;
        std::weak_ptr<State> weak = state;
        const std::uint64_t id = m_id;
        AdsSystem& system = *state->system;
        std::string failure;
        if (m_shown)
            failure = "The ad has already been shown.";
        else if (state->fullScreen != FullScreen::None)
            failure = "Another ad is already showing.";
        else if (!system.script().interstitialShow.take())
            failure = "The ad could not be shown.";
        if (!failure.empty()) {
            // Refusals are posted without the scripted latency, and they too reach the handler
            // through the queue, not from inside show().
            system.post([weak, id, failure] {
                auto s = weak.lock();
                if (auto ad = s ? s->interstitial(id) : nullptr)
                    fire(ad->onAdFullScreenContentFailed, AdError{1, failure, kDomain});
            });
            return;
        }
        // Marked at the call, not at opening, so a second show() during the latency is refused. A
        // refused show leaves the flag unset: with "fail,ok" the same ad fails once and can then
        // be shown.
        m_shown = true;
        system.post(
            [weak, id] {
                auto s = weak.lock();
                auto ad = s ? s->interstitial(id) : nullptr;
                if (!ad) return;
                // Recorded before the opened handler runs, so that handler sees the content as
                // open, and destroying the ad there clears it again through forget().
                s->fullScreen = FullScreen::Interstitial;
                s->fullScreenOwner = id;
                fire(ad->onAdFullScreenContentOpened);
                // Each handler may have destroyed the ad: look again before the next event.
                if (auto again = s->interstitial(id)) fire(again->onAdImpressionRecorded);
                if (auto again = s->interstitial(id)) fire(again->onAdPaid, s->system->script().paid);
            },
            system.script().latencySeconds);
    }

    void destroy() override {
        if (m_destroyed) return;
        m_destroyed = true;
        if (auto state = m_state.lock()) state->forget(m_id);
    }

    std::optional<ResponseInfo> responseInfo() const override { return m_response; }

private:
    std::weak_ptr<State> m_state;
    std::uint64_t m_id;
    ResponseInfo m_response;
    bool m_shown = false;
    bool m_destroyed = false;
};

}  // namespace

SimulatedMobileAds::SimulatedMobileAds(AdsSystem& system) : m_system(system), m_state(std::make_shared<State>()) {
    m_state->system = &system;
}

// Releases the SDK's hold on State. Views and queued answers hold it weakly, so from then on they
// find nothing and do nothing.
SimulatedMobileAds::~SimulatedMobileAds() = default;

void SimulatedMobileAds::initialize(InitializationCallback done) {
    std::weak_ptr<State> weak = m_state;
    m_system.post(
        [weak, done = std::move(done)] {
            // If the SDK is gone by the time the answer is due, the callback is dropped, not
            // called with a failure.
            if (weak.expired()) return;
            InitializationStatus status;
            status.adapters[kAdapter] = {true, "no network: answers are scripted"};
            Log::debug(fmt::format("Mobile ads SDK initialized: {}", status.toString()));
            if (done) done(status);
        },
        m_system.script().latencySeconds);
}

std::unique_ptr<BannerView> SimulatedMobileAds::createBannerView(const std::string& adUnitId, AdSize size,
                                                                 AdPosition position) {
    // The caller owns the view; State keeps only its address, which the view's destructor removes.
    return std::make_unique<SimBanner>(m_state, m_state->nextId++, adUnitId, size, position);
}

void SimulatedMobileAds::loadInterstitial(const std::string& adUnitId, const AdRequest&,
                                          InterstitialLoadCallback done) {
    const bool fills = m_system.script().interstitial.take();
    std::weak_ptr<State> weak = m_state;
    m_system.post(
        [weak, adUnitId, fills, done = std::move(done)] {
            auto s = weak.lock();
            // Without a callback nobody could own the ad, so none is made, though the request has
            // already used its scripted outcome.
            if (!s || !done) return;
            if (!fills) {
                done(nullptr, AdError{3, "No fill.", kDomain});
                return;
            }
            const std::uint64_t id = s->nextId++;
            auto ad = std::make_shared<SimInterstitial>(s, id, s->newResponse(adUnitId));
            // Registered before it is handed over, so the callback may call show() at once. If the
            // callback does not keep the ad, its destructor removes this entry.
            s->interstitials[id] = ad;
            done(std::move(ad), std::nullopt);
        },
        m_system.script().latencySeconds);
}

std::optional<SimulatedMobileAds::VisibleBanner> SimulatedMobileAds::visibleBanner() const {
    // Ids grow with creation, so walking backwards meets the newest view first. With views 1 and 3
    // loaded and 4 still waiting, 3 is shown.
    for (auto it = m_state->banners.rbegin(); it != m_state->banners.rend(); ++it)
        if (it->second->loaded()) return VisibleBanner{it->second->size(), it->second->position(), it->second->adUnitId()};
    return std::nullopt;
}

SimulatedMobileAds::FullScreen SimulatedMobileAds::fullScreen() const { return m_state->fullScreen; }

void SimulatedMobileAds::clickBanner() {
    if (m_state->fullScreen != FullScreen::None) return;  // the page covers the banner
    std::uint64_t id = 0;
    // Picks the same banner as visibleBanner(), but keeps its id so the queued click can find it
    // again.
    for (auto it = m_state->banners.rbegin(); it != m_state->banners.rend() && !id; ++it)
        if (it->second->loaded()) id = it->first;
    if (!id) return;
    std::weak_ptr<State> weak = m_state;
    m_system.post([weak, id] {
        auto s = weak.lock();
        if (SimBanner* b = s ? s->banner(id) : nullptr) fire(b->onAdClicked);
        // Looked up afresh because the click handler may have destroyed the banner. If other
        // full-screen content has opened by now, the click still counts but no page opens.
        SimBanner* b = s ? s->banner(id) : nullptr;
        if (!b || s->fullScreen != FullScreen::None) return;
        s->fullScreen = FullScreen::AdvertiserPage;
        s->fullScreenOwner = id;
        fire(b->onAdFullScreenContentOpened);
    });
}

void SimulatedMobileAds::clickInterstitial() {
    if (m_state->fullScreen == FullScreen::Interstitial) {
        std::weak_ptr<State> weak = m_state;
        // Read before closeFullScreen() clears the owner. The click is posted ahead of the closed
        // event, and an advertiser page skips this step and just closes.
        const std::uint64_t id = m_state->fullScreenOwner;
        m_system.post([weak, id] {
            auto s = weak.lock();
            if (auto ad = s ? s->interstitial(id) : nullptr) fire(ad->onAdClicked);
        });
    }
    closeFullScreen();
}

void SimulatedMobileAds::closeFullScreen() {
    // Kind and owner are copied before the reset, because the queued event needs them. A second
    // close finds None and returns, so one opening does not give two closed events.
    const FullScreen kind = m_state->fullScreen;
    const std::uint64_t id = m_state->fullScreenOwner;
    if (kind == FullScreen::None) return;
    // Off the screen at once; the owner hears of it in a later frame.
    m_state->fullScreen = FullScreen::None;
    m_state->fullScreenOwner = 0;
    std::weak_ptr<State> weak = m_state;
    m_system.post([weak, id, kind] {
        auto s = weak.lock();
        if (!s) return;
        if (kind == FullScreen::Interstitial) {
            if (auto ad = s->interstitial(id)) fire(ad->onAdFullScreenContentClosed);
        } else if (SimBanner* b = s->banner(id)) {
            fire(b->onAdFullScreenContentClosed);
        }
    });
}

void SimulatedMobileAds::prepareFrame() {
    // Decides only whether an overlay must be created. One that exists is kept and still synced
    // when nothing is showing, which is how its elements get hidden.
    const bool showing = m_state->fullScreen != FullScreen::None || visibleBanner();
    if (!m_overlay && showing) {
        // A root of the running scene: a scene load takes it away with everything else, and it is
        // made again when a later scene has ads on screen.
        SceneObject& o = m_system.world().create("AdsOverlay");
        o.add<SimulatedAdOverlay>();
        m_overlay = o;
    }
    if (SceneObject* o = m_overlay.get())
        if (auto* overlay = o->getComponent<SimulatedAdOverlay>()) overlay->sync(*this);
}
