// kit/utils/Action.h — an action without arguments that can be compared, the key by which a repeated
// action is stopped: two actions are equal when they call the same member function on the same
// target (or the same free function). Any other callable is equal only to its own copies.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace Fieldcraft::Utils {

template <class F>
struct IsStdFunction : std::false_type {};
template <class R, class... A>
struct IsStdFunction<std::function<R(A...)>> : std::true_type {};

/// True for an empty std::function or a null function pointer; other callables are never empty.
template <class F>
bool isEmptyCallable(const F& f) {
    if constexpr (std::is_pointer_v<F> || IsStdFunction<F>::value)
        return !f;
    else
        return false;
}

class Action {
public:
    Action() = default;
    Action(std::nullptr_t) {}
    /// A callable of its own; equal only to copies of this action.
    template <class F>
        requires(std::is_invocable_v<F&> && !std::is_same_v<std::decay_t<F>, Action> &&
                 !std::is_same_v<std::decay_t<F>, std::nullptr_t>)
    Action(F f) : m_key(1, 'u'), m_own(std::make_shared<const char>('u')) {
        if (isEmptyCallable(f)) return;
        m_fn = std::move(f);
    }

    /// `(target.*fn)()`. A target that is a scene thing is held by handle: once it is destroyed
    /// the action does nothing.
    template <class T>
    static Action bind(T& target, void (T::*fn)()) {
        Action a;
        if constexpr (std::is_base_of_v<Object, T>) {
            Ref<T> ref(target);
            a.m_fn = [ref, fn] {
                if (T* t = ref.get()) (t->*fn)();
            };
            a.m_key = key('b', bytes(ref.handle()));
        } else {
            T* p = &target;
            a.m_fn = [p, fn] { (p->*fn)(); };
            a.m_key = key('p', bytes(p));
        }
        a.m_key += bytes(fn);
        return a;
    }
    /// A free function.
    static Action of(void (*fn)()) {
        Action a;
        if (!fn) return a;
        a.m_fn = fn;
        a.m_key = key('f', bytes(fn));
        return a;
    }

    explicit operator bool() const { return bool(m_fn); }
    void operator()() const {
        if (m_fn) m_fn();
    }
    friend bool operator==(const Action& a, const Action& b) {
        return bool(a) == bool(b) && a.m_key == b.m_key && a.m_own == b.m_own;
    }

private:
    /// A key: its kind's letter, then what tells actions of that kind apart. Appended, not joined
    /// with operator+, which trips GCC 12's -Wrestrict false positive at -O3.
    static std::string key(char kind, const std::string& rest) { return std::string(1, kind).append(rest); }
    template <class V>
    static std::string bytes(const V& v) {
        std::string s(sizeof(V), '\0');
        std::memcpy(s.data(), &v, sizeof(V));
        return s;
    }
    std::function<void()> m_fn;
    std::string m_key;
    /// What tells a callable of its own apart: a token its copies share, so that no counter is kept
    /// across the process (empty for the other kinds, which their key tells apart).
    std::shared_ptr<const char> m_own;
};

}  // namespace Fieldcraft::Utils
