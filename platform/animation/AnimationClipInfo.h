// platform/animation/AnimationClipInfo.h — one clip an AnimationPlayer knows by name.
#pragma once
#include <string>

#include "platform/core/TypeFwd.h"

struct AnimationClipInfo {
    std::string name;   ///< the name the clip is played by
    float length = 1;   ///< seconds of clip time in one pass
    bool loop = false;  ///< wraps at the end; otherwise the clip stops and rewinds there

    static void describe(TypeBuilder<AnimationClipInfo>& t);
};
