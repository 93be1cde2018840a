// platform/render/NumberField.cpp — see NumberField.h.
#include "platform/render/NumberField.h"

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"

// Finds the component through the caller's cached handle or a search by registered type name, then
// converts the field to JSON to test that it is a number; `out` changes only on success.
bool readNumberField(SceneObject& object, const std::string& typeName, const std::string& field, Ref<Component>& cache,
                double& out) {
    Component* c = cache.get();
    // A hit compares the object but not the type name, so one cache must serve a single
    // `typeName`.
    if (!c || &c->object() != &object) {
        c = nullptr;
        for (auto& comp : object.components()) {
            const TypeInfo* t = TypeRegistry::instance().of(*comp);
            if (t && t->name == typeName) {
                c = comp.get();
                break;
            }
        }
        cache = c ? Ref<Component>(*c) : Ref<Component>();
        if (!c) return false;
    }
    const TypeInfo* t = TypeRegistry::instance().of(*c);
    if (!t) return false;
    void* owner = t->fromComponent(c);
    const FieldInfo* f = t->findField(field, owner);
    if (!f) return false;
    const auto value = f->write(owner);
    if (!value.is_number()) return false;
    out = value.get<double>();
    return true;
}
