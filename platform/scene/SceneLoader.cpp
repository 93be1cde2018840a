// platform/scene/SceneLoader.cpp
#include "platform/scene/SceneLoader.h"

#include "platform/core/Asset.h"
#include "platform/core/LoadContext.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/scene/Template.h"

// Turns scene and object JSON into staged objects of a World in two passes. buildObject() creates
// an object or clones a template, sets its own values, lets readComponents() add the components
// and recurses into the children, while the JSON of each component waits in a pending list.
// finish() then reads the component fields and after that binds the references the LoadContext has
// deferred. stageScene() and stageTree() run both passes over one context and discard the staged
// objects on the first fault.
struct SceneLoader::PendingComponent {
    Component* component;
    const TypeInfo* type;
    // Points into the caller's document, which must stay alive and unchanged until finish() is
    // done.
    const nlohmann::json* json;
    // The path at which the component was found, kept because the context has moved on by the time
    // its fields are read.
    std::vector<std::string> steps;
};

namespace {

// Refuses a misspelt key instead of ignoring it, and steps into that key first so that the error
// points at it.
bool checkKeys(const nlohmann::json& j, std::initializer_list<const char*> allowed, LoadContext& ctx,
               const char* what) {
    for (auto& [key, value] : j.items()) {
        bool ok = false;
        for (const char* a : allowed)
            if (key == a) ok = true;
        if (!ok) {
            LoadContext::Step step(ctx, key);
            return ctx.fail(std::string("unknown key in ") + what);
        }
    }
    return true;
}

/// One step of a JSON pointer as the key it names: "~1" stands for '/' and "~0" for '~' (in that
/// order of reading, so "~01" is the key "~1").
std::string unescapePointerStep(const std::string& step) {
    std::string key;
    key.reserve(step.size());
    for (std::size_t i = 0; i < step.size(); ++i) {
        // A '~' not followed by 0 or 1 is kept as it stands. "a~1b" becomes "a/b"; in "~01" the
        // pair "~0" gives '~' and the 1 is then copied, which makes "~1".
        if (step[i] == '~' && i + 1 < step.size() && (step[i + 1] == '0' || step[i + 1] == '1')) {
            key += step[i + 1] == '0' ? '~' : '/';
            ++i;
        } else {
            key += step[i];
        }
    }
    return key;
}

}  // namespace

// Sets `*out` as soon as the object exists, so after a failure it may point at a half-built one;
// the callers clean up through discardStaged().
bool SceneLoader::buildObject(World& world, const nlohmann::json& j, SceneObject* parent, LoadContext& ctx,
                              std::vector<PendingComponent>& pending, SceneObject** out) {
    if (!j.is_object()) return ctx.fail("expected an object");
    if (!checkKeys(j, {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children",
                       "template"},
                   ctx, "an object"))
        return false;

    SceneObject* o = nullptr;
    if (j.contains("template")) {
        LoadContext::Step step(ctx, "template");
        std::shared_ptr<Template> tpl;
        if (!FieldCodec<std::shared_ptr<Template>>::read(j["template"], tpl, ctx)) return false;
        if (!tpl) return ctx.fail("expected a template path");
        o = &world.cloneStaged(tpl->root(), parent);
    } else {
        // Only a plain object must bring a name; a clone already has its template's.
        if (!j.contains("name")) return ctx.fail("an object needs a \"name\"");
        o = &world.createStaged("", parent);
    }
    *out = o;

    // A missing key counts as success and leaves `value` alone. The variables below start from the
    // object's current state, so a clone whose template has layer 5 keeps it when the JSON gives
    // only a position.
    auto read = [&](const char* key, auto& value) {
        if (!j.contains(key)) return true;
        LoadContext::Step step(ctx, key);
        return FieldCodec<std::decay_t<decltype(value)>>::read(j[key], value, ctx);
    };
    std::string name = o->name;
    std::string tag = o->tag;
    int layer = o->layer;
    bool active = o->activeSelf();
    Vec3 position = o->transform().localPosition();
    Quat rotation = o->transform().localRotation();
    Vec3 scaleV = o->transform().localScale();
    if (!read("name", name) || !read("tag", tag) || !read("layer", layer) || !read("active", active) ||
        !read("position", position) || !read("rotation", rotation) || !read("scale", scaleV))
        return false;
    // Checked before any value is written to the object; 0 and 31 are accepted, 32 is not.
    if (layer < 0 || layer > 31) {
        LoadContext::Step step(ctx, "layer");
        return ctx.fail("layer must be between 0 and 31");
    }
    o->name = name;
    o->tag = tag;
    o->layer = layer;
    o->setActive(active);
    o->transform().setLocalPosition(position);
    o->transform().setLocalRotation(rotation);
    o->transform().setLocalScale(scaleV);

    if (j.contains("components")) {
        LoadContext::Step step(ctx, "components");
        if (!readComponents(world, *o, j["components"], ctx, pending)) return false;
    }
    if (j.contains("children")) {
        LoadContext::Step step(ctx, "children");
        const auto& kids = j["children"];
        if (!kids.is_array()) return ctx.fail("expected an array of objects");
        for (std::size_t i = 0; i < kids.size(); ++i) {
            LoadContext::Step s(ctx, i);
            SceneObject* child = nullptr;
            // The children share `pending`, so a parent's components come before those of its
            // children in finish().
            if (!buildObject(world, kids[i], o, ctx, pending, &child)) return false;
        }
    }
    return true;
}

// Only creates the components and queues them; their fields wait for finish(), when the objects
// they may refer to exist.
bool SceneLoader::readComponents(World&, SceneObject& object, const nlohmann::json& list, LoadContext& ctx,
                                 std::vector<PendingComponent>& pending) {
    if (!list.is_array()) return ctx.fail("expected an array of components");
    for (std::size_t i = 0; i < list.size(); ++i) {
        LoadContext::Step step(ctx, i);
        const auto& c = list[i];
        if (!c.is_object()) return ctx.fail("expected a component object");
        if (!c.contains("type") || !c["type"].is_string()) {
            return ctx.fail("a component needs a \"type\" string");
        }
        const std::string typeName = c["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::instance().find(typeName);
        {
            // The block ends the "type" step before the path is saved below, which then reads like
            // objects/2/components/0 and not .../0/type.
            LoadContext::Step typeStep(ctx, "type");
            if (typeName == "Transform")
                return ctx.fail("the Transform is set by the object's position, rotation and scale");
            if (!type) return ctx.fail("unknown component type '" + typeName + "'");
            if (!type->create) return ctx.fail("'" + typeName + "' cannot be created from data");
        }
        Component& comp = object.add(*type);
        pending.push_back({&comp, type, &c, ctx.steps()});
    }
    return true;
}

bool SceneLoader::finish(std::vector<PendingComponent>& pending, LoadContext& ctx,
                         const std::vector<SceneObject*>& roots, bool templateScope) {
    // Fields are read once every object and component of the file exists, so that references can
    // point forwards as well as backwards.
    const auto saved = ctx.steps();
    for (auto& p : pending) {
        ctx.setSteps(p.steps);
        // Without the key, the component keeps the state it was created with.
        if (p.json->contains("enabled")) {
            LoadContext::Step step(ctx, "enabled");
            bool enabled = true;
            if (!readNumber((*p.json)["enabled"], enabled, ctx)) return false;
            p.component->enabled = enabled;
        }
        if (!readDescribedFields(*p.type, p.type->fromComponent(p.component), *p.json, ctx, {"type", "enabled"}))
            return false;
    }
    ctx.setSteps(saved);
    // References come after all fields. One that finds no target, or whose bind fails, fails the
    // whole load.
    for (auto& d : ctx.deferred()) {
        std::vector<std::string> steps;
        // Re-enter the JSON path the reference was read at, for its error line.
        if (d.pointer != "/") {
            // Drops the leading '/', which would otherwise give an empty first step. The split
            // comes before the unescaping, so a "~1" inside a key is not taken for a separator:
            // "/objects/0/a~1b" gives "objects", "0" and "a/b".
            std::string rest = d.pointer.substr(1);
            std::size_t pos = 0;
            // The `<=` keeps an empty last key: "a/" gives "a" and then an empty step.
            while (pos <= rest.size()) {
                auto slash = rest.find('/', pos);
                steps.push_back(unescapePointerStep(rest.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos)));
                if (slash == std::string::npos) break;
                pos = slash + 1;
            }
        }
        ctx.setSteps(steps);
        SceneObject* target = nullptr;
        if (templateScope) {
            // Within a template the path starts below the single root and does not name it.
            target = roots.empty() ? nullptr : roots.front()->find(d.path);
        } else {
            // In a scene the first part names a root: "House/Door/Knob" looks for "Door/Knob"
            // under "House". Where several roots share that name, they are tried in file order
            // until one has the rest.
            auto slash = d.path.find('/');
            std::string first = d.path.substr(0, slash);
            std::string rest = slash == std::string::npos ? std::string() : d.path.substr(slash + 1);
            for (SceneObject* r : roots)
                if (r->name == first)
                    if ((target = r->find(rest))) break;
        }
        if (!target) return ctx.fail("no object at path '" + d.path + "'");
        if (!d.bind(*target, ctx)) return false;
    }
    ctx.setSteps(saved);
    return true;
}

// `sceneName` may be null. It is written as soon as the name is read, so it can be set even when
// the load fails later.
bool SceneLoader::stageScene(World& world, const nlohmann::json& scene, const std::string& fileName,
                             std::string& error, std::string* sceneName) {
    LoadContext ctx(fileName, &m_assets);
    std::vector<PendingComponent> pending;
    std::vector<SceneObject*> roots;
    bool ok = [&] {
        if (!scene.is_object()) return ctx.fail("a scene file holds an object with \"name\" and \"objects\"");
        if (!checkKeys(scene, {"name", "objects"}, ctx, "a scene")) return false;
        if (scene.contains("name")) {
            LoadContext::Step step(ctx, "name");
            std::string n;
            if (!FieldCodec<std::string>::read(scene["name"], n, ctx)) return false;
            if (sceneName) *sceneName = n;
        }
        if (!scene.contains("objects")) return ctx.fail("a scene needs \"objects\"");
        LoadContext::Step step(ctx, "objects");
        const auto& objs = scene["objects"];
        if (!objs.is_array()) return ctx.fail("expected an array of objects");
        for (std::size_t i = 0; i < objs.size(); ++i) {
            LoadContext::Step s(ctx, i);
            SceneObject* o = nullptr;
            if (!buildObject(world, objs[i], nullptr, ctx, pending, &o)) return false;
            roots.push_back(o);
        }
        // The "objects" step is still held by `step`. It is taken off so that finish() starts from
        // the root of the file, and put back so that the guard removes its own step at the end.
        ctx.pop();
        bool done = finish(pending, ctx, roots, false);
        ctx.push("objects");
        return done;
    }();
    if (!ok) {
        error = ctx.error();
        // Objects before the faulty one are staged already: if objects 0 to 2 are good and 3
        // fails, none of them may stay.
        world.discardStaged();
    }
    return ok;
}

// Stages one object with its children and resolves references relative to it; error paths start at
// that object, with no "objects" step before them. Returns null on failure.
SceneObject* SceneLoader::stageTree(World& world, const nlohmann::json& object, const std::string& fileName,
                                    std::string& error) {
    LoadContext ctx(fileName, &m_assets);
    std::vector<PendingComponent> pending;
    SceneObject* root = nullptr;
    bool ok = buildObject(world, object, nullptr, ctx, pending, &root);
    if (ok) ok = finish(pending, ctx, {root}, true);
    if (!ok) {
        error = ctx.error();
        world.discardStaged();
        return nullptr;
    }
    return root;
}
