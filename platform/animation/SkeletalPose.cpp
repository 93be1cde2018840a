// platform/animation/SkeletalPose.cpp
#include "platform/animation/SkeletalPose.h"

#include <algorithm>
#include <cmath>

// Turns key tracks into the matrices that skinning reads. A frame starts from setRest(), lets
// sampleClip() overwrite the animated nodes, may mix in a second pose with blendPoses(), then runs
// modelSpaceMatrices() and hands its result to bonePalette(). The node index ties all these arrays
// together, so they must be sized for the same skeleton.
int Skeleton::find(std::string_view name) const {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return int(i);
    return -1;
}

int Skeleton::addNode(std::string name, int parent, Vec3 t, Quat r, Vec3 s) {
    parents.push_back(parent);
    names.push_back(std::move(name));
    restTranslation.push_back(t);
    restRotation.push_back(r);
    restScale.push_back(s);
    return int(parents.size()) - 1;
}

void LocalPose::setRest(const Skeleton& s) {
    translation.assign(s.restTranslation.begin(), s.restTranslation.end());
    rotation.assign(s.restRotation.begin(), s.restRotation.end());
    scale.assign(s.restScale.begin(), s.restScale.end());
}

namespace {

Quat nlerp(Quat a, Quat b, float t) {
    // q and −q are one rotation: blend along the shorter arc.
    if (dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    Quat q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    const float n = std::sqrt(dot(q, q));
    // Opposite or zero inputs can cancel to almost no length; returning a avoids dividing by it.
    return n > 1e-12f ? Quat{q.x / n, q.y / n, q.z / n, q.w / n} : a;
}

/// Spherical interpolation along the shorter arc: keys a quarter turn apart keep an even angular
/// speed (a normalised lerp would lag at the ends and rush in the middle).
Quat slerpShort(Quat a, Quat b, float t) {
    float c = dot(a, b);
    if (c < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        c = -c;
    }
    // Nearly equal rotations make sin(theta) approach zero, which the weights below divide by, and
    // over so small an arc the two blends hardly differ.
    if (c > 0.9995f) return nlerp(a, b, t);
    const float theta = std::acos(std::min(c, 1.0f));
    const float s = std::sin(theta);
    const float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

/// Key index k and fraction f with time between times[k] and times[k + 1] (f = 0 at or before the
/// first key, k = last with f = 0 at or after the last).
void locate(const std::vector<float>& times, float t, std::size_t& k, float& f) {
    const std::size_t n = times.size();
    if (n < 2 || t <= times.front()) {
        k = 0;
        f = 0;
        return;
    }
    if (t >= times.back()) {
        k = n - 1;
        f = 0;
        return;
    }
    // First key after t; tracks hold a few dozen keys, and a binary search beats a cached cursor
    // that many instances at different times would share.
    const auto it = std::upper_bound(times.begin(), times.end(), t);
    // The early returns guarantee a key on both sides of t. For times 0, 1, 3 and t = 2, the
    // search stops at index 2, so k = 1 and f = (2 - 1) / 2 = 0.5.
    k = std::size_t(it - times.begin()) - 1;
    const float span = times[k + 1] - times[k];
    f = span > 0 ? (t - times[k]) / span : 0;
}

}  // namespace

void sampleClip(const SkeletalClip& clip, float seconds, LocalPose& pose) {
    float t = seconds;
    if (clip.length > 0) {
        if (clip.loop) {
            t = std::fmod(t, clip.length);
            // fmod keeps the sign of its input: with length 2, a time of -0.5 stays -0.5 and
            // becomes 1.5 here, while 5 is already 1.
            if (t < 0) t += clip.length;
        } else {
            t = std::clamp(t, 0.0f, clip.length);
        }
    }
    const int nodes = int(pose.translation.size());
    for (const KeyTrack& track : clip.tracks) {
        // Tracks aimed at a node this pose lacks, or holding no keys, leave the pose untouched.
        if (track.node < 0 || track.node >= nodes || track.times.empty()) continue;
        std::size_t k;
        float f;
        locate(track.times, t, k, f);
        if (track.interpolation == KeyInterpolation::Step) f = 0;
        // At the last key there is no following one, so next stays on k and the reads below remain
        // inside values.
        const std::size_t next = std::min(k + 1, track.times.size() - 1);
        const auto node = std::size_t(track.node);
        if (track.path == KeyPath::Rotation) {
            const float* a = &track.values[k * 4];
            const float* b = &track.values[next * 4];
            const Quat qa{a[0], a[1], a[2], a[3]}, qb{b[0], b[1], b[2], b[3]};
            pose.rotation[node] = f > 0 ? slerpShort(qa, qb, f) : qa;
        } else {
            const float* a = &track.values[k * 3];
            const float* b = &track.values[next * 3];
            const Vec3 v{a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f};
            (track.path == KeyPath::Translation ? pose.translation : pose.scale)[node] = v;
        }
    }
}

void blendPoses(LocalPose& pose, const LocalPose& other, float weight) {
    if (weight <= 0) return;
    const std::size_t n = std::min(pose.translation.size(), other.translation.size());
    // A full weight copies exactly, without the rounding and renormalising of the blend. Nodes
    // beyond the shorter pose keep their values in both branches.
    if (weight >= 1) {
        std::copy_n(other.translation.begin(), n, pose.translation.begin());
        std::copy_n(other.rotation.begin(), n, pose.rotation.begin());
        std::copy_n(other.scale.begin(), n, pose.scale.begin());
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        pose.translation[i] += (other.translation[i] - pose.translation[i]) * weight;
        pose.rotation[i] = nlerp(pose.rotation[i], other.rotation[i], weight);
        pose.scale[i] += (other.scale[i] - pose.scale[i]) * weight;
    }
}

void modelSpaceMatrices(const Skeleton& s, const LocalPose& pose, std::vector<Mat4>& out) {
    const std::size_t n = s.parents.size();
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Mat4 local = Mat4::trs(pose.translation[i], pose.rotation[i], pose.scale[i]);
        const int p = s.parents[i];
        // The parent's matrix is final by now because parents come before their children; a child
        // listed first would multiply by a stale entry.
        out[i] = p >= 0 ? out[std::size_t(p)] * local : local;
    }
}

void bonePalette(const Skeleton& s, const std::vector<Mat4>& modelSpace, const Mat4& placement, float* out) {
    // The caller must provide room for 12 floats per bone. Bones go out in list order, since
    // vertices refer to them by that index.
    for (const Skeleton::Bone& b : s.bones) {
        const Mat4 m = b.node >= 0 && std::size_t(b.node) < modelSpace.size()
                           ? placement * modelSpace[std::size_t(b.node)] * b.inverseBind
                           : placement * b.inverseBind;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) *out++ = m.at(r, c);
    }
}
