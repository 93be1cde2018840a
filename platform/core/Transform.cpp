// platform/core/Transform.cpp
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

// Derives world position, rotation and scale from local values by recursing through the parents,
// storing no world result. World setters convert into the parent's space and pass through the
// local setters, which end in touch(). That takes a new number from a process-wide counter and
// hands it down only to branches with a watched transform. The counters are plain globals, so
// changes must not run concurrently. Parent links belong to the scene object, and the hierarchy
// methods here forward to it.
void Transform::describe(TypeBuilder<Transform>& t) {
    t.name("Transform")
        .field("localPosition", &Transform::m_localPosition)
        .field("localRotation", &Transform::m_localRotation)
        .field("localScale", &Transform::m_localScale);
}
ZS_COMPONENT(Transform);

namespace {
// Process-wide on purpose, and no game state: a stamp only has to be newer than every earlier one,
// and another world's changes only make it larger (at worst a needless check here).
// One counter for every transform: a stamp newer than all others marks each change, so the newest
// stamp along a chain of parents changes whenever anything on the chain moves, re-parenting included.
std::uint64_t g_transformStamp = 1;
// Scales and parents change rarely; systems that mirror transforms check them only when this moved.
std::uint64_t g_structureStamp = 1;
}  // namespace

Transform::~Transform() {
    // The moved list outlives the objects of its world (see World.h); the entry stays, as null.
    if (m_tracked && listed()) object().world().m_movedTransforms[m_movedIndex] = nullptr;
}

void Transform::touch() {
    m_version = ++g_transformStamp;
    // The stamp is the newest in the process, so it is the maximum along every chain through here.
    m_hierarchyVersion = m_version;
    if (m_tracked) listMoved();
    if (m_watchedBelow) stampChildren(m_version);
}

void Transform::stampChildren(std::uint64_t s) {
    for (SceneObject* ch : object().children()) {
        Transform& t = ch->transform();
        t.m_hierarchyVersion = s;
        if (t.m_tracked) t.listMoved();
        if (t.m_watchedBelow) t.stampChildren(s);
    }
}

bool Transform::listed() const {
    // An entry that points here was put there by this transform since the list was last emptied:
    // one destroyed in between nulled its entry before its memory could be reused.
    const std::vector<Transform*>& list = object().world().m_movedTransforms;
    return m_movedIndex < list.size() && list[m_movedIndex] == this;
}

void Transform::listMoved() {
    if (listed()) return;
    std::vector<Transform*>& list = object().world().m_movedTransforms;
    m_movedIndex = std::uint32_t(list.size());
    list.push_back(this);
}

void Transform::trackMoves() {
    if (m_tracked || !hasObject()) return;
    m_tracked = true;
    if (!m_watched) watch();
}

// Takes the maximum of m_version, not of the parents' m_hierarchyVersion, which may be stale where
// nobody watches. Versions 5 here, 9 in the parent and 3 in the root give 9.
void Transform::watch() const {
    m_watched = true;
    std::uint64_t v = m_version;
    for (const Transform* p = hasObject() ? parent() : nullptr; p; p = p->parent()) v = std::max(v, p->m_version);
    m_hierarchyVersion = v;
    flagParents();
}

void Transform::flagParents() const {
    // A transform without an object has no parent to ask for.
    if (!hasObject()) return;
    // A flagged transform has its whole chain flagged: the walk stops at the first one.
    for (Transform* p = parent(); p && !p->m_watchedBelow; p = p->parent()) p->m_watchedBelow = true;
}
void Transform::markMoved() { touch(); }
// Must run after the parent link has changed, because flagParents() walks the new chain. The old
// parents keep their flags, which costs some extra stamping but loses no change.
void Transform::markReparented() {
    ++g_structureStamp;
    // The new parents must stamp what is watched here and below.
    if (m_watched || m_watchedBelow) flagParents();
    touch();
}
std::uint64_t Transform::globalStamp() { return g_transformStamp; }
std::uint64_t Transform::structureStamp() { return g_structureStamp; }

void Transform::setLocalPosition(Vec3 p) {
    m_localPosition = p;
    touch();
}

void Transform::setLocalRotation(Quat q) {
    // Normalizing on each write keeps rounding errors from building up over repeated rotations.
    m_localRotation = q.normalized();
    touch();
}

void Transform::setLocalScale(Vec3 s) {
    m_localScale = s;
    ++g_structureStamp;
    touch();
}

void Transform::setLocalEulerAngles(Vec3 degrees) { setLocalRotation(Quat::euler(degrees)); }

// A parent at (10, 0, 0) with scale 2 and no rotation puts local (1, 0, 0) at (12, 0, 0). Each
// level also walks up for rotation and scale, so the cost grows with the square of the depth.
Vec3 Transform::position() const {
    Transform* p = parent();
    return p ? p->transformPoint(m_localPosition) : m_localPosition;
}

void Transform::setPosition(Vec3 world) {
    Transform* p = parent();
    setLocalPosition(p ? p->inverseTransformPoint(world) : world);
}

Quat Transform::rotation() const {
    Transform* p = parent();
    return p ? p->rotation() * m_localRotation : m_localRotation;
}

void Transform::setRotation(Quat world) {
    Transform* p = parent();
    // The parent's inverse goes on the left because rotation() multiplies the parent from the
    // left.
    setLocalRotation(p ? p->rotation().inverse() * world : world);
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

// Multiplies axis by axis and ignores rotations between the levels, so skew from a rotated child
// under uneven scale is not represented.
Vec3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? scale(p->lossyScale(), m_localScale) : m_localScale;
}

void Transform::setForward(Vec3 direction) {
    // A direction shorter than about 1e-6 gives no usable heading, so the rotation is kept.
    if (direction.sqrMagnitude() < 1e-12f) return;
    setRotation(Quat::lookRotation(direction, Vec3::up()));
}

Vec3 Transform::transformPoint(Vec3 local) const { return position() + rotation() * scale(lossyScale(), local); }

// Undoes transformPoint() in reverse order: offset, rotation, then scale. An axis scaled to zero
// cannot be recovered and gives 0.
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 s = lossyScale();
    Vec3 v = rotation().inverse() * (world - position());
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

Vec3 Transform::transformVector(Vec3 local) const { return rotation() * scale(lossyScale(), local); }

// Multiplies full matrices, so it keeps the skew that lossyScale() drops and can differ from
// transformPoint() under uneven scale.
Mat4 Transform::localToWorldMatrix() const {
    Mat4 local = Mat4::trs(m_localPosition, m_localRotation, m_localScale);
    Transform* p = parent();
    return p ? p->localToWorldMatrix() * local : local;
}

void Transform::translate(Vec3 delta, Space space) {
    // Self turns the delta but does not scale it, so its length is in world units in both spaces.
    setPosition(position() + (space == Space::Self ? transformDirection(delta) : delta));
}

// Multiplying on the right turns about the object's own axes, on the left about the world's.
void Transform::rotate(Vec3 eulerDegrees, Space space) {
    Quat q = Quat::euler(eulerDegrees);
    if (space == Space::Self)
        setLocalRotation(m_localRotation * q);
    else
        setRotation(q * rotation());
}

void Transform::rotate(Vec3 axis, float degrees, Space space) {
    Quat q = Quat::angleAxis(degrees, axis);
    if (space == Space::Self)
        setLocalRotation(m_localRotation * q);
    else
        setRotation(q * rotation());
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 d = target - position();
    if (d.sqrMagnitude() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, worldUp));
}

Transform* Transform::parent() const {
    SceneObject* p = object().parent();
    return p ? &p->transform() : nullptr;
}

// A null parent makes the object a root. SceneObject::setParent() may refuse the move, and then
// only logs an error.
void Transform::setParent(Transform* p, bool worldPositionStays) {
    object().setParent(p ? &p->object() : nullptr, worldPositionStays);
}

std::size_t Transform::childCount() const { return object().children().size(); }

// at() throws std::out_of_range for an index past the last child.
Transform& Transform::child(std::size_t index) const { return object().children().at(index)->transform(); }

Transform* Transform::find(std::string_view path) const {
    SceneObject* o = object().find(path);
    return o ? &o->transform() : nullptr;
}

Transform& Transform::root() const { return object().root()->transform(); }
