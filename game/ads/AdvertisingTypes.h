// game/ads/AdvertisingTypes.h — registration of the advertising components.
#pragma once
class TypeRegistry;
/// AdsManager, AdsInitializer, Interstitial.
void registerAdvertisingTypes(TypeRegistry& registry);
