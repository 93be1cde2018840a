// platform/ads/AdsTypes.h — registers the advertising folder's component types.
#pragma once

class TypeRegistry;

/// Adds SimulatedAdOverlay.
void registerAdsTypes(TypeRegistry& registry);
