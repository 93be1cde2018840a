// platform/animation/AnimationClipInfo.cpp
#include "platform/animation/AnimationClipInfo.h"

#include "platform/core/TypeRegistry.h"

// Lists the clip's name, length and loop flag as named fields in the type description.
void AnimationClipInfo::describe(TypeBuilder<AnimationClipInfo>& t) {
    t.name("AnimationClipInfo")
        .field("name", &AnimationClipInfo::name)
        .field("length", &AnimationClipInfo::length)
        .field("loop", &AnimationClipInfo::loop);
}
