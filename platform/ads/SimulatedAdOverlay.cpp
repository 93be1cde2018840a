// platform/ads/SimulatedAdOverlay.cpp
#include "platform/ads/SimulatedAdOverlay.h"

#include "platform/ads/AdsSystem.h"
#include "platform/ads/SimulatedMobileAds.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"

// Builds a canvas with a banner and a full-screen panel, and passes the user's clicks on to the
// simulated SDK. awake() creates both elements hidden; sync() then copies the SDK's current state
// onto them, and update() watches for the Cancel button. The overlay keeps no ad state of its own:
// clicks and keys go to the SDK found through ads(), and their effect shows at the next sync().
void SimulatedAdOverlay::describe(TypeBuilder<SimulatedAdOverlay>& t) { t.name("SimulatedAdOverlay"); }
ZS_COMPONENT(SimulatedAdOverlay);

namespace {

// Anchors at opposite corners with a zero size make the element cover exactly its parent, whatever
// the parent's size.
UiRect& stretch(SceneObject& o) {
    auto& r = o.add<UiRect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.size = {0, 0};
    return r;
}

TextLabel& label(World& w, SceneObject& parent, const char* text, int fontSize, Color color) {
    SceneObject& o = w.create("Text", &parent);
    stretch(o);
    auto& l = o.add<TextLabel>();
    l.text = text;
    l.fontSize = fontSize;
    l.color = color;
    l.alignment = TextAlignment::MiddleCenter;
    return l;
}

/// Anchor (and pivot) of a banner at `position`, in 0..1 of the screen.
Vec2 anchorOf(AdPosition position) {
    switch (position) {
        case AdPosition::Top: return {0.5f, 1};
        case AdPosition::Bottom: return {0.5f, 0};
        case AdPosition::TopLeft: return {0, 1};
        case AdPosition::TopRight: return {1, 1};
        case AdPosition::BottomLeft: return {0, 0};
        case AdPosition::BottomRight: return {1, 0};
        case AdPosition::Center: return {0.5f, 0.5f};
    }
    return {1, 1};
}

}  // namespace

void SimulatedAdOverlay::awake() {
    World& w = world();
    SceneObject& root = object();
    root.add<Canvas>().sortOrder = kSortOrder;
    // The button handlers capture this reference instead of a bare this, and test it before use,
    // so a click handled after the overlay is gone does nothing.
    Ref<SimulatedAdOverlay> self(this);

    SceneObject& banner = w.create("Banner", &root);
    banner.add<UiRect>();
    banner.add<Image>().color = {0.98f, 0.8f, 0.25f, 1};
    banner.add<Button>().addListener([self] {
        if (SimulatedMobileAds* a = self ? self->ads() : nullptr) a->clickBanner();
    });
    label(w, banner, "Simulated banner ad 320x50", 16, {0.1f, 0.1f, 0.1f, 1});
    banner.setActive(false);
    m_banner = banner;

    SceneObject& full = w.create("FullScreen", &root);
    stretch(full);
    full.add<Image>().color = {0, 0, 0, 0.85f};
    full.add<Button>().addListener([self] {
        if (SimulatedMobileAds* a = self ? self->ads() : nullptr) a->closeFullScreen();
    });
    SceneObject& card = w.create("Card", &full);
    auto& cardRect = card.add<UiRect>();
    cardRect.size = {640, 360};
    card.add<Image>().color = {0.93f, 0.93f, 0.93f, 1};
    // The card lies on top of the panel and has its own button, so a click on it reports an ad
    // click before closing, while a click on the panel around it only closes.
    card.add<Button>().addListener([self] {
        if (SimulatedMobileAds* a = self ? self->ads() : nullptr) a->clickInterstitial();
    });
    m_cardText = label(w, card, "", 24, {0.1f, 0.1f, 0.1f, 1});
    full.setActive(false);
    m_fullScreen = full;
    m_card = card;
}

// Looked up on each use and not cached; the result is null when the world has no AdsSystem or the
// system has no simulated SDK, so callers must check it.
SimulatedMobileAds* SimulatedAdOverlay::ads() const {
    AdsSystem* system = world().findSystem<AdsSystem>();
    return system ? system->simulatedMobileAds() : nullptr;
}

void SimulatedAdOverlay::sync(const SimulatedMobileAds& ads) {
    const auto banner = ads.visibleBanner();
    const auto full = ads.fullScreen();
    // The references are resolved on each call, and an element that no longer exists is skipped.
    if (SceneObject* b = m_banner.get()) {
        b->setActive(banner.has_value());
        if (banner)
            if (auto* r = b->getComponent<UiRect>()) {
                // Both anchors are one point, so size is the banner's real size: a 320x50 ad
                // becomes {320, 50}.
                r->anchorMin = r->anchorMax = r->pivot = anchorOf(banner->position);
                r->position = {0, 0};
                r->size = {float(banner->size.width), float(banner->size.height)};
            }
    }
    if (SceneObject* f = m_fullScreen.get()) f->setActive(full != SimulatedMobileAds::FullScreen::None);
    if (TextLabel* t = m_cardText.get())
        t->text = full == SimulatedMobileAds::FullScreen::AdvertiserPage
                      ? "The advertiser's page (simulated)\n\nClick or press Esc to go back"
                      : "Simulated interstitial ad\n\nClick or press Esc to close";
}

void SimulatedAdOverlay::update() {
    SimulatedMobileAds* a = ads();
    // Cancel closes without counting as a click on the ad, and is ignored while nothing is open.
    if (a && a->fullScreen() != SimulatedMobileAds::FullScreen::None && world().input().getButtonDown("Cancel"))
        a->closeFullScreen();
}
