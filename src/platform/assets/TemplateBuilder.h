#pragma once
// Builds scene objects from the JSON of a template or scene file.
//
// An object: {"name", "active", "layer", "transform": {"position",
// "rotation" (Euler degrees), "scale"}, "components": [{"type": ..., fields}],
// "children": [...]}. An object may instead be an instance of another
// template: {"template": "Templates/Unit", "name": ..., "transform": ...},
// with extra "components" and "children" added to the instance.
// A reference is {"ref": "Body/Hand"} (a path from the file's root object, or
// for a scene from its roots), optionally with "component": "UnitBase".
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Resources.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

class Scene;

class TemplateBuilder {
public:
    // A fresh, unattached and inactive tree of the template; throws
    // AssetError with every problem found.
    static std::unique_ptr<SceneObject> Build(const Template& source, Scene& scene);

    // Every root of a scene file, attached to `scene` and brought to life in
    // one batch (every OnCreate before any OnEnable). Throws AssetError.
    static void LoadScene(std::string_view path, Scene& scene);

    // Builds and discards: every problem of a template or scene file.
    static std::vector<std::string> Check(std::string_view path);
};

}  // namespace Platform
