// platform/animation/AnimationTypes.h — registers the animation components with the type registry.
#pragma once

class TypeRegistry;

/// Adds Animator and AnimationPlayer.
void registerAnimationTypes(TypeRegistry& registry);
