/*
 * Maps a node's step list onto the field visitor. The list slot sizes the vector and hands each
 * element to VisitStep, which makes sure a step of the named class exists before visiting that
 * step's own fields. An unknown class or an empty list ends in an AssetError naming the asset.
 */
#include "snippets/tutorial/TutorialNode.h"

#include <fmt/format.h>

#include "platform/assets/Resources.h"
#include "platform/assets/TypeRegistry.h"

namespace Snippets::Tutorial {

void TutorialNode::VisitFields(Platform::FieldVisitor& v) {
    Platform::ListSlot list;
    list.size = [this] { return steps.size(); };
    list.resize = [this](std::size_t n) { steps.resize(n); };
    list.visitElement = [this](std::size_t i, Platform::FieldVisitor& element) {
        Platform::StructSlot slot;
        slot.typeName = "TutorialStep";
        slot.visit = [this, i](Platform::FieldVisitor& fields) { VisitStep(i, fields); };
        element.VisitStruct({}, slot);
    };
    v.VisitList("steps", list);
    // Checked after VisitList, because the visitor may resize the list there.
    if (steps.empty()) {
        throw Platform::AssetError({fmt::format(
            "assets: [{}.json] steps: a tutorial node needs at least one step", Path())});
    }
}

void TutorialNode::VisitStep(std::size_t index, Platform::FieldVisitor& v) {
    // The class comes first: it decides which fields the step has.
    std::string type = steps[index] ? steps[index]->ClassName() : std::string();
    v.Field("type", type);
    // A slot fresh from resize is null and gets its step here. A step already of this class is
    // kept and updated in place; a different class replaces and destroys it.
    if (!steps[index] || steps[index]->ClassName() != type) {
        steps[index] = TutorialStepRegistry::Create(type);
        if (!steps[index]) {
            throw Platform::AssetError({fmt::format(
                "assets: [{}.json] steps[{}].type: unknown step class \"{}\" (known: {})", Path(),
                index, type, TutorialStepRegistry::Names())});
        }
    }
    steps[index]->VisitFields(v);
}

std::string TutorialNode::Key() const {
    const std::string& path = Path();
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

PLATFORM_REGISTER_ASSET(TutorialNode)

}  // namespace Snippets::Tutorial
