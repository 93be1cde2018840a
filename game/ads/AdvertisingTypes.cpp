// game/ads/AdvertisingTypes.cpp
#include "game/ads/AdvertisingTypes.h"

#include "game/ads/AdsInitializer.h"
#include "game/ads/AdsManager.h"
#include "game/ads/Interstitial.h"
#include "platform/core/TypeRegistry.h"

// Adds the advertising components to the type registry in one chained call, so callers need only
// this function.
void registerAdvertisingTypes(TypeRegistry& r) { r.add<AdsManager>().add<AdsInitializer>().add<Interstitial>(); }
