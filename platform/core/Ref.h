// platform/core/Ref.h — weak, generational references to scene objects and components.
//
// A Ref never dangles: once its target is destroyed it reads as empty. Dereferencing an empty Ref
// throws MissingReference, which the frame's error containment turns into one error line naming the
// object and component whose hook tripped over it; the game goes on.
#pragma once
#include <cassert>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "platform/core/Object.h"
#include "platform/core/TypeName.h"

class MissingReference : public std::runtime_error {
public:
    explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

template <class T>
class Ref {
public:
    using element_type = T;

    Ref() = default;
    Ref(std::nullptr_t) {}
    // Through Object: a component may well have a member of its own called `handle`.
    Ref(T& target) : m_handle(static_cast<const Object&>(target).handle()) {}
    Ref(T* target) : m_handle(target ? static_cast<const Object*>(target)->handle() : Handle{}) {}
    template <class U>
        requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>)
    Ref(const Ref<U>& other) : m_handle(other.handle()) {}

    /// The target, or nullptr when empty or destroyed.
    T* get() const {
        Object* o = Object::resolve(m_handle);
        // A handle read as a type its target is not (a clone map that paired the wrong objects, a
        // fromHandle of a stranger's handle) would be hidden by the static_cast: debug builds stop.
        assert(!o || dynamic_cast<T*>(o) != nullptr);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T& operator*() const { return require(); }
    T* operator->() const { return &require(); }
    explicit operator bool() const { return get() != nullptr; }

    /// The target cast to a more derived type, or an empty Ref when it is not one.
    template <class U>
    Ref<U> as() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    void reset() { m_handle = {}; }
    Handle handle() const { return m_handle; }

    /// Two Refs are equal when they name the same live target or are both empty.
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

    static Ref fromHandle(Handle h) {
        Ref r;
        r.m_handle = h;
        return r;
    }

private:
    T& require() const {
        if (T* p = get()) return *p;
        throw MissingReference(m_handle.isNull() ? "missing reference: no " + typeNameOf<T>() + " was assigned"
                                                 : "missing reference: the " + typeNameOf<T>() + " was destroyed");
    }

    Handle m_handle;
};
