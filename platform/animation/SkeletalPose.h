// platform/animation/SkeletalPose.h — the runtime forms of skeletal animation: a skeleton, clips of
// key tracks, and the pose arrays a frame samples them into.
//
// Everything is flat arrays indexed by node: a skeleton lists its nodes parent first (a node's
// parent index is always smaller than its own), so model-space matrices come out of one forward
// pass. A clip's tracks name nodes by index. Sampling, blending and the palette write into arrays
// the caller owns and keeps between frames; nothing here allocates once they are sized.
//
// The skeleton holds every node of a model's tree, not only the skinned joints: meshes hang under
// nodes, clips move nodes, and a joint's model-space matrix runs through nodes no skin names.
// `bones` are the nodes a vertex may follow (skin joints, animated nodes that carry rigid meshes,
// and a static slot for meshes nothing moves), each with the inverse of its bind matrix.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

struct Skeleton {
    std::vector<int> parents;         ///< per node: the parent's index (smaller), or -1 for a root
    std::vector<std::string> names;   ///< per node
    std::vector<Vec3> restTranslation;
    std::vector<Quat> restRotation;
    std::vector<Vec3> restScale;

    struct Bone {
        int node = -1;       ///< the node whose model-space matrix it follows; -1: the model's origin
        Mat4 inverseBind;    ///< from the mesh's bind space into the node's space
    };
    std::vector<Bone> bones;  ///< what vertices' joint indices refer to

    int nodeCount() const { return int(parents.size()); }
    /// Index of the node of that name, or -1.
    int find(std::string_view name) const;
    /// Appends a node (its parent must already be there); returns its index.
    int addNode(std::string name, int parent, Vec3 t, Quat r, Vec3 s);
};

enum class KeyInterpolation : std::uint8_t { Linear, Step };
enum class KeyPath : std::uint8_t { Translation, Rotation, Scale };

/// One node property over time: key times ascending, values 3 floats a key (4 for rotations,
/// x y z w).
struct KeyTrack {
    int node = -1;
    KeyPath path = KeyPath::Translation;
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    std::vector<float> times;   ///< seconds
    std::vector<float> values;
};

struct SkeletalClip {
    std::string name;
    float length = 0;   ///< seconds of one pass
    bool loop = false;  ///< a looping clip wraps its time; otherwise it holds its last pose
    std::vector<KeyTrack> tracks;
};

/// Local transforms of every node of a skeleton.
struct LocalPose {
    std::vector<Vec3> translation;
    std::vector<Quat> rotation;
    std::vector<Vec3> scale;

    /// Sizes the arrays for `s` (allocates only when it grows) and sets the rest pose.
    void setRest(const Skeleton& s);
};

/// The clip's pose at `seconds` (wrapped for a looping clip, held at the ends otherwise) written over
/// the nodes it animates; other nodes keep what `pose` held (callers start from the rest pose).
/// LINEAR keys interpolate (rotations by slerp), STEP keys hold until the next key's time.
void sampleClip(const SkeletalClip& clip, float seconds, LocalPose& pose);
/// pose = pose · (1 − weight) + other · weight, node by node (rotations by normalised lerp along
/// the shorter arc).
void blendPoses(LocalPose& pose, const LocalPose& other, float weight);
/// Model-space matrix of every node (`out` sized to the skeleton's node count).
void modelSpaceMatrices(const Skeleton& s, const LocalPose& pose, std::vector<Mat4>& out);
/// The skinning matrix of every bone: `placement` × model-space node matrix × inverse bind, written
/// as the three top rows of each affine matrix (12 floats a bone, row-major) into `out`.
void bonePalette(const Skeleton& s, const std::vector<Mat4>& modelSpace, const Mat4& placement, float* out);
