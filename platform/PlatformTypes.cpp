// platform/PlatformTypes.cpp — the one place that knows every platform folder's registration.
#include "platform/PlatformTypes.h"

#include "platform/ads/AdsTypes.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/app/AppTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/TypeRegistry.h"
#include "platform/navigation/NavigationTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"

// Passes the one registry through each folder's own register function in turn, core first, so a
// new platform folder needs its call added here before this function registers its types.
void registerPlatformTypes(TypeRegistry& registry) {
    registerCoreTypes(registry);
    registerPhysicsTypes(registry);
    registerNavigationTypes(registry);
    registerAnimationTypes(registry);
    registerAudioTypes(registry);
    registerUiTypes(registry);
    registerAppTypes(registry);
    registerRenderTypes(registry);
    // Adds SimulatedAdOverlay, the component that draws the simulated banner and full-screen ads.
    registerAdsTypes(registry);
}
