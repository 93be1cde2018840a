// platform/animation/AnimationTypes.cpp
#include "platform/animation/AnimationTypes.h"

#include "platform/animation/AnimationPlayer.h"
#include "platform/animation/Animator.h"
#include "platform/core/TypeRegistry.h"

// Adds both components in one call, so the caller needs to know neither class.
void registerAnimationTypes(TypeRegistry& registry) { registry.add<Animator>().add<AnimationPlayer>(); }
