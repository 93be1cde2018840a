// platform/ads/SimulatedAdOverlay.h — how the simulated mobile ads appear on screen: a canvas above
// every other (its own scene object, made by SimulatedMobileAds) with the banner in its corner and
// the full-screen content, built from ordinary interface elements so the window draws them like
// any menu and headless runs can click them by path ("AdsOverlay/FullScreen").
//
// A click on the banner opens its advertiser page; a click on the full-screen content closes it
// (on the interstitial's ad card it counts as a click on the ad first); so does "Cancel" (Esc).
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

template <class T>
class TypeBuilder;
class SimulatedMobileAds;
class TextLabel;

class SimulatedAdOverlay : public Component {
public:
    static void describe(TypeBuilder<SimulatedAdOverlay>& t);

    /// Shows what `ads` has on screen now: the banner (placed by its position), the full-screen
    /// content, or neither.
    void sync(const SimulatedMobileAds& ads);

    /// Drawn above every other canvas.
    static constexpr int kSortOrder = 30000;

protected:
    void awake() override;
    void update() override;

private:
    SimulatedMobileAds* ads() const;

    Ref<SceneObject> m_banner;
    Ref<SceneObject> m_fullScreen;
    Ref<SceneObject> m_card;
    Ref<TextLabel> m_cardText;
};
