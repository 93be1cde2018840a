// platform/core/SceneObject.cpp
#include "platform/core/SceneObject.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

// Keeps a tree of named nodes, each owning its components, and reports activation changes to the
// world. The constructor puts a Transform first in the component list, and attach() gives that
// same pointer to each component added later. Parent and child links are plain pointers, so
// setParent() has to change both sides together. While an object is staged or its world dormant,
// setActive() and setParent() only record state; after that they switch whole subtrees through the
// world. Both kinds of message end in deliver(), which finds handlers by operation name in the
// type registry.
SceneObject::SceneObject(World& world, std::string n) : name(std::move(n)), m_world(&world) {
    auto t = std::make_unique<Transform>();
    m_transform = t.get();
    // Wired by hand instead of through attach(), so the world's attachComponent() is not called
    // for the Transform here.
    t->m_object = this;
    t->m_transform = t.get();
    t->m_classId = component_class::idOf(typeid(Transform));
    m_components.push_back(std::move(t));
}

// The constructor pushed the Transform first, so it goes last and the other components can still
// reach it while they are destroyed.
SceneObject::~SceneObject() {
    // Components go first, newest first, while the object they point at still exists.
    while (!m_components.empty()) m_components.pop_back();
}

void SceneObject::setActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    if (m_staged || m_world->dormant()) return;
    const bool parentActive = !m_parent || m_parent->m_activeInHierarchy;
    // Under an inactive parent only the own flag changes; the subtree stays off until the parent
    // is switched on.
    if (!parentActive) return;
    if (active)
        m_world->activateTree(*this);
    else if (m_activeInHierarchy)
        m_world->deactivateTree(*this);
}

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->m_parent) o = o->m_parent;
    return o;
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorld) {
    if (newParent == m_parent) return;
    // A cycle would make root(), path() and isDescendantOf() run without end. isDescendantOf() is
    // false for the object itself, hence the separate test.
    if (newParent && (newParent == this || newParent->isDescendantOf(*this))) {
        Log::error(fmt::format("{}: cannot be parented under its own descendant '{}'", path(), newParent->path()));
        return;
    }
    if (newParent && &newParent->world() != m_world) {
        Log::error(fmt::format("{}: cannot be parented under an object of another world", path()));
        return;
    }
    // World values are computed through the parent chain, so they must be read before m_parent
    // changes.
    Vec3 worldPos = m_transform->position();
    Quat worldRot = m_transform->rotation();
    Vec3 worldScale = m_transform->lossyScale();
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_parent = newParent;
    if (newParent) newParent->m_children.push_back(this);
    if (keepWorld) {
        // These setters convert through the current parent, so they must run after the new link is
        // in place.
        m_transform->setPosition(worldPos);
        m_transform->setRotation(worldRot);
        Vec3 ps = newParent ? newParent->transform().lossyScale() : Vec3::one();
        // World scale 6 under a parent scale of 2 gives local scale 3. A zero parent axis has no
        // inverse, so the world value is stored unchanged.
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        m_transform->setLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }
    // Needed without keepWorld too: the local values stay the same then, but the world placement
    // may not.
    m_transform->markReparented();
    if (m_staged || m_world->dormant()) return;
    // Moving under an inactive parent switches the subtree off, and the reverse switches it on.
    const bool shouldBeActive = m_activeSelf && (!m_parent || m_parent->m_activeInHierarchy);
    if (shouldBeActive && !m_activeInHierarchy)
        m_world->activateTree(*this);
    else if (!shouldBeActive && m_activeInHierarchy)
        m_world->deactivateTree(*this);
}

// Takes the first matching child at each step and does not backtrack: with two children named "A",
// only the first is searched for "B". An empty path returns this object, and "./A//B" is read as
// "A/B".
SceneObject* SceneObject::find(std::string_view p) const {
    const SceneObject* cur = this;
    while (!p.empty()) {
        auto slash = p.find('/');
        std::string_view step = p.substr(0, slash);
        // Without the npos case, npos + 1 would wrap to 0 and the last step would be read again.
        p = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
        if (step.empty() || step == ".") continue;
        const SceneObject* next = nullptr;
        for (SceneObject* ch : cur->m_children)
            if (ch->name == step && !ch->m_destroyPending) {
                next = ch;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<SceneObject*>(cur);
}

std::string SceneObject::path() const {
    if (!m_parent) return name;
    return m_parent->path() + "/" + name;
}

bool SceneObject::isDescendantOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = m_parent; o; o = o->m_parent)
        if (o == &ancestor) return true;
    return false;
}

std::size_t SceneObject::siblingIndex() const {
    if (!m_parent) return 0;
    auto& s = m_parent->m_children;
    return std::size_t(std::find(s.begin(), s.end(), this) - s.begin());
}

// The index counts positions after this object is taken out: in [A, B, C], moving A to 1 gives [B,
// A, C]. Larger values are clamped to the end, and a root is left alone.
void SceneObject::setSiblingIndex(std::size_t index) {
    if (!m_parent) return;
    auto& s = m_parent->m_children;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    s.insert(s.begin() + std::ptrdiff_t(std::min(index, s.size())), this);
}

void SceneObject::attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.m_object = this;
    c.m_transform = m_transform;
    c.m_classId = component_class::idOf(typeid(c));
    m_components.push_back(std::move(component));
    // Called last, so the world receives a component that is already linked and in the list.
    m_world->attachComponent(*this, c);
}

Component& SceneObject::add(const TypeInfo& type) {
    auto c = type.create();
    Component& ref = *c;
    // Set before attach() so that the type is known by the time the world is told of the
    // component.
    ref.m_type = &type;
    attach(std::move(c));
    return ref;
}

int SceneObject::deliver(std::string_view operation, const std::any* argument) {
    int received = 0;
    // Receivers may add or remove components: walk a snapshot of handles.
    std::vector<Ref<Component>> receivers;
    for (auto& c : m_components) receivers.emplace_back(c.get());
    for (auto& r : receivers) {
        Component* c = r.get();
        // An earlier receiver may have destroyed this one since the snapshot was taken. Components
        // added meanwhile are not in it and miss this message.
        if (!c || c->m_destroyed) continue;
        const TypeInfo* t = TypeRegistry::instance().of(*c);
        if (!t) continue;
        void* owner = t->fromComponent(c);
        const HandlerInfo* h = t->findHandler(operation, owner);
        if (!h) continue;
        ++received;
        std::string what = "message " + std::string(operation);
        ComponentHooks::guarded(*c, what.c_str(), [&] { h->call(owner, argument); });
    }
    return received;
}

int SceneObject::sendMessage(std::string_view operation) { return deliver(operation, nullptr); }
int SceneObject::sendMessage(std::string_view operation, const std::any& argument) {
    return deliver(operation, &argument);
}

// An inactive object ends the walk for its whole subtree. Each child's flag is read when its turn
// comes, so one switched off by an earlier handler is skipped.
int SceneObject::broadcastMessage(std::string_view operation) {
    if (!m_activeInHierarchy) return 0;
    int n = deliver(operation, nullptr);
    // Handlers may re-parent objects and so change m_children during the loop. The copy is made
    // after this object's own handlers have run, so it includes their changes.
    auto kids = m_children;
    for (SceneObject* k : kids) n += k->broadcastMessage(operation);
    return n;
}

int SceneObject::broadcastMessage(std::string_view operation, const std::any& argument) {
    if (!m_activeInHierarchy) return 0;
    int n = deliver(operation, &argument);
    auto kids = m_children;
    for (SceneObject* k : kids) n += k->broadcastMessage(operation, argument);
    return n;
}
