/*
 * Builds trees of scene objects from template and scene files. BuildObject walks the JSON
 * recursively, ReadTransform and ReadComponents fill in the objects, and references go into
 * Build::refs until ResolveRefs looks them up in the finished tree. A nested template goes through
 * BuildTemplateTree with a Build of its own, so its references stay within its copy, while the
 * problem list and the template stack are shared. Errors do not stop the walk: a placeholder
 * object stands in and the problems pile up, so the public functions can report them together.
 */
#include "platform/assets/TemplateBuilder.h"

#include <fmt/format.h>

#include <set>

#include "platform/assets/InputLimits.h"
#include "platform/assets/JsonFieldReader.h"
#include "platform/assets/JsonText.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/scene/Scene.h"

namespace Platform {
namespace {

using nlohmann::json;

// The keys BuildObject understands; a new one must be added here as well or it is reported as
// unknown.
const std::set<std::string> ObjectKeys = {"name",       "active",   "layer",   "transform",
                                          "components", "children", "template"};
const std::set<std::string> TransformKeys = {"position", "rotation", "scale"};

// The state of building one file. It holds references to the scene, the problem list and the
// stack, so it must not outlive the call that made it.
struct Build {
    Scene& scene;
    std::string file;
    std::vector<std::string>& problems;
    std::vector<PendingRef> refs;
    // Membership reveals a template that contains itself, and the size is the current nesting
    // depth.
    std::set<std::string>& templateStack;  // templates being built, outermost first

    // Gives messages such as "assets: [Levels/Level 3.json] Area1 layer: expected an integer from
    // 0 to 31".
    void Problem(const std::string& where, const std::string& text) {
        problems.push_back(fmt::format("assets: [{}] {}: {}", file, where, text));
    }
};

// Declared ahead because it and BuildObject call each other.
std::unique_ptr<SceneObject> BuildTemplateTree(const Template& source, Scene& scene,
                                               std::vector<std::string>& problems,
                                               std::set<std::string>& stack);

void ReadTransform(const json& j, SceneObject& object, Build& b, const std::string& where) {
    if (!j.is_object()) {
        b.Problem(where + " transform", "expected an object with position, rotation and scale");
        return;
    }
    // The null refs pointer means that a transform cannot hold references to objects.
    ReadContext context{b.file, &b.problems, nullptr};
    JsonFieldReader reader(j, context, where + " transform");
    Transform& t = object.GetTransform();
    // Starts from the object's current values, so a field the reader leaves alone is written back
    // unchanged. For an instance of a template that keeps what the template set and the entry does
    // not override.
    glm::vec3 position = t.LocalPosition(), scale = t.LocalScale();
    glm::quat rotation = t.LocalRotation();
    reader.Field("position", position);
    reader.Field("rotation", rotation);
    reader.Field("scale", scale);
    // No extra keys are allowed: the three fields have been visited by now, so what is left over
    // is unknown.
    reader.ReportUnknownKeys({});
    t.SetLocalPosition(position);
    t.SetLocalRotation(rotation);
    t.SetLocalScale(scale);
}

// Adds to the components the object already has, so an entry that instances a template extends the
// template's list. A bad entry is reported and skipped, and the later ones are still read.
void ReadComponents(const json& list, SceneObject& object, Build& b, const std::string& where) {
    if (!list.is_array()) {
        b.Problem(where + " components", "expected a list of components");
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& c = list[i];
        std::string place = fmt::format("{} components[{}]", where, i);
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            b.Problem(place, "a component needs \"type\" with a class name");
            continue;
        }
        std::string typeName = c["type"].get<std::string>();
        const ComponentType* type = TypeRegistry::FindComponent(typeName);
        if (!type) {
            b.Problem(place, fmt::format("unknown component class {}", Quoted(typeName)));
            continue;
        }
        Component& component =
            object.AddComponent(type->create(), type->hookMask, type->executionOrder, false);
        // Components may refer to objects in the file, which may not be built yet, so their
        // references are collected in b.refs.
        ReadContext context{b.file, &b.problems, &b.refs};
        JsonFieldReader reader(c, context, where + " " + typeName);
        bool enabled = true;
        // Read through the reader like a field of the component, which is why ReportUnknownKeys
        // below needs to allow just "type".
        reader.Field("enabled", enabled);
        component.SetEnabled(enabled);
        component.VisitFields(reader);
        reader.ReportUnknownKeys({"type"});
        std::vector<FieldProblem> named;
        // Runs before ResolveRefs, so references collected in b.refs are not yet set when the
        // component checks itself.
        component.CheckFields(named);
        for (const FieldProblem& p : named)
            b.Problem(where + " " + typeName + "." + p.field, p.text);
    }
}

// `entry` names the place of the entry in its list ("children[2]"), for an
// entry that has no name of its own to be found by.
std::unique_ptr<SceneObject> BuildObject(const json& j, Build& b, const std::string& parentPath,
                                         const std::string& entry) {
    // An entry without a usable name gets the name "Object" but is shown by its place. Under
    // "SpawnAreas", a child named Area1 is "SpawnAreas/Area1", and an unnamed second child is
    // "SpawnAreas/children[1]".
    const bool named = j.is_object() && j.contains("name") && j["name"].is_string();
    std::string name = named ? j["name"].get<std::string>() : std::string("Object");
    std::string shown = named ? Printable(name) : entry;
    std::string where = parentPath.empty() ? shown : parentPath + "/" + shown;
    if (!j.is_object()) {
        b.Problem(where, fmt::format("an object must be a JSON object, found {}", j.type_name()));
        // Returns a placeholder, not null, because callers attach the result or store it as a root
        // without a test.
        return std::make_unique<SceneObject>(b.scene, name);
    }

    std::unique_ptr<SceneObject> object;
    if (j.contains("template")) {
        // An instance of another template, with this entry's overrides.
        if (!j["template"].is_string()) {
            b.Problem(where + " template", "expected a template path");
            object = std::make_unique<SceneObject>(b.scene, name);
        } else {
            std::string path = j["template"].get<std::string>();
            try {
                const Template& nested = Resources::RequireTemplate(path);
                // Compares the loaded template's Path(), not the text in the file, so a path
                // written with or without ".json" is recognised as the same template. Without this
                // test the recursion would not end.
                if (b.templateStack.count(nested.Path())) {
                    b.Problem(where + " template", fmt::format("{} contains itself", Quoted(path)));
                    object = std::make_unique<SceneObject>(b.scene, name);
                } else if (static_cast<int>(b.templateStack.size()) >=
                           InputLimits::MaxTemplateNesting) {
                    // The stack holds the templates around this one, so with as many open as the
                    // limit allows, this would be one too many. A scene file is not on the stack:
                    // a template placed directly in a scene is 1 deep.
                    b.Problem(
                        where + " template",
                        fmt::format("{} would be instanced {} templates deep; the limit is {}",
                                    Quoted(path), b.templateStack.size() + 1,
                                    InputLimits::MaxTemplateNesting));
                    object = std::make_unique<SceneObject>(b.scene, name);
                } else {
                    // The nested tree comes back complete, with its own references resolved,
                    // before the overrides below are applied.
                    object = BuildTemplateTree(nested, b.scene, b.problems, b.templateStack);
                    // Without a "name" key the instance keeps the name its template gave it.
                    if (j.contains("name")) object->SetName(name);
                }
            } catch (const AssetError& error) {
                // The loader's messages are complete and are passed on unchanged; the one added
                // after them tells where the template was asked for.
                for (const auto& p : error.Problems()) b.problems.push_back(p);
                b.Problem(where + " template", fmt::format("cannot load {}", Quoted(path)));
                object = std::make_unique<SceneObject>(b.scene, name);
            }
        }
    } else {
        object = std::make_unique<SceneObject>(b.scene, name);
    }
    // Reported here, as the code above quietly fell back to "Object".
    if (j.contains("name") && !j["name"].is_string())
        b.Problem(where + " name", "expected a string");

    for (auto it = j.begin(); it != j.end(); ++it)
        if (!ObjectKeys.count(it.key()))
            b.Problem(where, fmt::format("unknown key {}", Quoted(it.key())));

    if (auto it = j.find("active"); it != j.end()) {
        if (it->is_boolean())
            object->SetActive(it->get<bool>());
        else
            b.Problem(where + " active", "expected true or false");
    }
    // 0 to 31 pass; 32 fails the range test, and -1 and 3.0 fail the type test because the parser
    // does not store them as unsigned.
    if (auto it = j.find("layer"); it != j.end()) {
        // Unsigned first: a huge number read as int would wrap into range.
        if (it->is_number_unsigned() && it->get<std::uint64_t>() < 32)
            object->SetLayer(static_cast<int>(it->get<std::uint64_t>()));
        else
            b.Problem(where + " layer", "expected an integer from 0 to 31");
    }
    // From here on the same code serves new objects and template instances. For an instance, these
    // steps change or extend what the template built.
    if (auto it = j.find("transform"); it != j.end()) ReadTransform(*it, *object, b, where);
    if (auto it = j.find("components"); it != j.end()) ReadComponents(*it, *object, b, where);
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) {
            b.Problem(where + " children", "expected a list of objects");
        } else {
            // Children are built depth first and in file order, then handed to the scene with this
            // object as parent.
            for (std::size_t i = 0; i < it->size(); ++i)
                b.scene.Attach(BuildObject((*it)[i], b, where, fmt::format("children[{}]", i)),
                               object.get());
        }
    }
    return object;
}

// Finds the target of a reference: in a template from its root object
// ("" or "." is the root), in a scene from its roots by name.
SceneObject* FindTarget(const std::string& path, SceneObject* templateRoot,
                        const std::vector<std::unique_ptr<SceneObject>>* sceneRoots) {
    // A non-null templateRoot selects the template rules; otherwise sceneRoots must be given.
    if (templateRoot) return path.empty() || path == "." ? templateRoot : templateRoot->Find(path);
    // "SpawnAreas/Area1" has its slash at 10, so the root is "SpawnAreas" and "Area1" is searched
    // below it. Without a slash the whole path is the root's name.
    std::size_t slash = path.find('/');
    std::string rootName = path.substr(0, slash);
    for (auto& root : *sceneRoots) {
        if (root->Name() != rootName) continue;
        if (slash == std::string::npos) return root.get();
        // If this root lacks the rest of the path, the search goes on, since another root may have
        // the same name.
        if (SceneObject* found = root->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// Must run once the whole file is built, or references that point forwards would find no target. A
// reference that fails is reported and the others are still resolved.
void ResolveRefs(Build& b, SceneObject* templateRoot,
                 const std::vector<std::unique_ptr<SceneObject>>* sceneRoots) {
    for (PendingRef& ref : b.refs) {
        SceneObject* target = FindTarget(ref.path, templateRoot, sceneRoots);
        if (!target) {
            b.problems.push_back(
                fmt::format("{}: no object at {} in this file", ref.where, Quoted(ref.path)));
            continue;
        }
        if (!ref.componentType.empty()) {
            // The loop does not stop at a match, so among several components of the named class
            // the last one is taken.
            Component* match = nullptr;
            for (auto& c : target->Components())
                if (TypeNameOf(*c) == ref.componentType) match = c.get();
            if (!match) {
                b.problems.push_back(fmt::format("{}: {} has no component {}", ref.where,
                                                 Quoted(ref.path), Quoted(ref.componentType)));
            } else if (!ref.slot.setFromObject(match)) {
                b.problems.push_back(fmt::format("{}: {} on {} is not a {}", ref.where,
                                                 ref.componentType, Quoted(ref.path),
                                                 TypeNameOf(*ref.slot.type)));
            }
            continue;
        }
        // No component was named, so the slot itself picks what it needs from the object; false
        // means the object has nothing of the slot's type.
        if (!ref.slot.setFromSceneObject(target))
            b.problems.push_back(fmt::format("{}: {} has no {}", ref.where, Quoted(ref.path),
                                             TypeNameOf(*ref.slot.type)));
    }
    b.refs.clear();
}

// Builds one copy of a template. The source stays on the stack while its tree is built, which is
// how BuildObject notices a template inside itself.
std::unique_ptr<SceneObject> BuildTemplateTree(const Template& source, Scene& scene,
                                               std::vector<std::string>& problems,
                                               std::set<std::string>& stack) {
    stack.insert(source.Path());
    Build b{scene, source.File(), problems, {}, stack};
    std::unique_ptr<SceneObject> root = BuildObject(source.Json(), b, "", "Object");
    ResolveRefs(b, root.get(), nullptr);
    // Removed again so that siblings may instance the same template; otherwise the second one
    // would be reported as containing itself.
    stack.erase(source.Path());
    return root;
}

}  // namespace

// The tree is returned unattached and not activated here. If there was a problem the whole tree is
// destroyed and the AssetError carries the full list.
std::unique_ptr<SceneObject> TemplateBuilder::Build(const Template& source, Scene& scene) {
    std::vector<std::string> problems;
    std::set<std::string> stack;
    std::unique_ptr<SceneObject> root = BuildTemplateTree(source, scene, problems, stack);
    if (!problems.empty()) throw AssetError(problems);
    return root;
}

namespace {

// Builds the root objects without attaching them, so the caller can still drop them when
// `problems` is not empty. An unreadable file throws AssetError instead.
std::vector<std::unique_ptr<SceneObject>> BuildSceneRoots(std::string_view path, Scene& scene,
                                                          std::vector<std::string>& problems) {
    json document = Resources::ReadJson(path);
    std::string file = std::string(path) + ".json";
    std::set<std::string> stack;
    Build b{scene, file, problems, {}, stack};
    std::vector<std::unique_ptr<SceneObject>> roots;
    if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array()) {
        b.Problem("objects", "a scene file needs \"objects\": a list of root objects");
        return roots;
    }
    // "name" is accepted at the top level but not read here.
    for (auto it = document.begin(); it != document.end(); ++it)
        if (it.key() != "objects" && it.key() != "name")
            b.Problem(Printable(it.key()), "unknown key");
    const json& objects = document["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i)
        roots.push_back(BuildObject(objects[i], b, "", fmt::format("objects[{}]", i)));
    // Waits for the last root, so an object under the first root may refer to one under the last.
    ResolveRefs(b, nullptr, &roots);
    return roots;
}

}  // namespace

void TemplateBuilder::LoadScene(std::string_view path, Scene& scene) {
    std::vector<std::string> problems;
    auto roots = BuildSceneRoots(path, scene, problems);
    // Comes before the first root is attached, so a file with problems adds no roots to the scene.
    if (!problems.empty()) throw AssetError(problems);
    // Plain pointers are kept because attaching moves ownership to the scene. Activation waits
    // until the last root is in place, so it starts with the full set attached.
    std::vector<SceneObject*> attached;
    for (auto& root : roots) {
        attached.push_back(root.get());
        scene.Attach(std::move(root), nullptr);
    }
    scene.ActivateAll(attached);
}

// Builds the file as a trial and returns the problems, an empty list meaning none were found. An
// AssetError is turned into entries of the list.
std::vector<std::string> TemplateBuilder::Check(std::string_view path) {
    std::vector<std::string> problems;
    try {
        json document = Resources::ReadJson(path);
        // Takes the trial objects in place of a real scene, and is declared before they are built
        // so that it outlives them.
        Scene scratch("check");
        // The "objects" key alone decides that this is a scene. If its value is not a list,
        // BuildSceneRoots reports that, and the file is not tried as a template.
        if (document.is_object() && document.contains("objects")) {
            BuildSceneRoots(path, scratch, problems);
        } else {
            const Template& source = Resources::RequireTemplate(path);
            std::set<std::string> stack;
            BuildTemplateTree(source, scratch, problems, stack);
        }
    } catch (const AssetError& error) {
        for (const auto& p : error.Problems()) problems.push_back(p);
    }
    return problems;
}

}  // namespace Platform
