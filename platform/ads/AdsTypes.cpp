// platform/ads/AdsTypes.cpp
#include "platform/ads/AdsTypes.h"

#include "platform/ads/SimulatedAdOverlay.h"
#include "platform/core/TypeRegistry.h"

// Adds the simulated overlay, the single component type registered here.
void registerAdsTypes(TypeRegistry& r) { r.add<SimulatedAdOverlay>(); }
