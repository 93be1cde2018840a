// platform/audio/AudioTypes.h — registers the audio components with the type registry.
#pragma once

class TypeRegistry;

/// Adds AudioSource, AudioListener, AudioReverb, MusicPlayer and SoundEmitter.
void registerAudioTypes(TypeRegistry& registry);
