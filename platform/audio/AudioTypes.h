// platform/audio/AudioTypes.h — registers the audio components with the type registry.
#pragma once

class TypeRegistry;

/// Adds AudioSource and AudioListener.
void registerAudioTypes(TypeRegistry& registry);
