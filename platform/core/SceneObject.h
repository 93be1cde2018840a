// platform/core/SceneObject.h — a named node of a scene: tag, layer, activation, hierarchy,
// one Transform and an ordered list of components.
#pragma once
#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class World;
class Transform;
class TypeInfo;

class SceneObject : public Object {
public:
    ~SceneObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  ///< 0..31

    World& world() const { return *m_world; }
    Transform& transform() const { return *m_transform; }

    bool activeSelf() const { return m_activeSelf; }
    /// Own flag and every ancestor's flag.
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    /// Activating runs awake (first time only) and onEnable of the components now active;
    /// deactivating runs onDisable and stops the routines of the objects switched off.
    void setActive(bool active);
    bool compareTag(std::string_view t) const { return tag == t; }
    /// True once destroy() is due for it; the object goes away at the end of the frame.
    bool destroyPending() const { return m_destroyPending; }

    // ---- hierarchy ----
    SceneObject* parent() const { return m_parent; }
    const std::vector<SceneObject*>& children() const { return m_children; }
    SceneObject* root();
    /// Moves under a new parent (nullptr: a root). With keepWorld the world placement is kept.
    void setParent(SceneObject* parent, bool keepWorld = true);
    /// Descendant by relative path "A/B/C" (each step a direct child's name); nullptr if none.
    SceneObject* find(std::string_view path) const;
    /// Names from the root down, joined by "/".
    std::string path() const;
    bool isDescendantOf(const SceneObject& ancestor) const;
    std::size_t siblingIndex() const;
    void setSiblingIndex(std::size_t index);

    // ---- components ----
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    /// Adds a component of a registered type by its description.
    Component& add(const TypeInfo& type);
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    template <class T>
    T* getComponent() const {
        for (auto& c : m_components)
            if (!c->m_destroyed)
                if (T* t = componentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (!c->m_destroyed)
                if (T* t = componentCast<T>(c.get())) out.push_back(t);
        return out;
    }
    /// This object and its descendants, depth first; inactive objects only when asked for.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || m_activeInHierarchy)
            if (T* t = getComponent<T>()) return t;
        for (SceneObject* ch : m_children)
            if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    /// This object and its ancestors, nearest first.
    template <class T>
    T* getComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->m_parent)
            if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInParent() const {
        std::vector<T*> out;
        for (const SceneObject* o = this; o; o = o->m_parent)
            for (T* t : o->getComponents<T>()) out.push_back(t);
        return out;
    }

    // ---- messages ----
    /// Calls the named operation on every component of this object that has one (registered with
    /// TypeBuilder::handler). Returns how many received it. An argument of the wrong type for a
    /// receiver is one error line for that receiver.
    int sendMessage(std::string_view operation);
    int sendMessage(std::string_view operation, const std::any& argument);
    /// The same for this object and all its descendants (active ones only).
    int broadcastMessage(std::string_view operation);
    int broadcastMessage(std::string_view operation, const std::any& argument);

private:
    friend class World;
    friend class Component;
    friend class Transform;
    SceneObject(World& world, std::string name);
    void attach(std::unique_ptr<Component> component);
    int deliver(std::string_view operation, const std::any* argument);
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (includeInactive || m_activeInHierarchy)
            for (T* t : getComponents<T>()) out.push_back(t);
        for (SceneObject* ch : m_children) ch->collectInChildren<T>(out, includeInactive);
    }

    World* m_world;
    Transform* m_transform = nullptr;
    SceneObject* m_parent = nullptr;
    std::vector<SceneObject*> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_staged = true;  ///< built but not yet part of the running world (no hooks yet)
    bool m_destroyPending = false;
    std::size_t m_slot = 0;  ///< index in the world's object list
};

template <class T>
T* Component::getComponent() const {
    return m_object->getComponent<T>();
}
