/*
 * Runs the part of a step's life that all classes share and keeps the table of step classes. Begin
 * and Complete wrap the subclass hooks, and the event raised by Complete drives the tutorial on.
 * ClassName and Create use the same registered names, so a step's name can be turned back into a
 * new step.
 */
#include "snippets/tutorial/TutorialStep.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>

#include "platform/core/Log.h"

namespace Snippets::Tutorial {
namespace {

struct Registry {
    std::map<std::string, TutorialStepRegistry::Factory, std::less<>> byName;
    std::map<std::type_index, std::string> names;
};

Registry& TheRegistry() {
    // Built on first use, so registrations made during static initialization work in whatever
    // order the source files are initialized.
    static Registry registry;
    return registry;
}

std::string Demangled(const std::type_info& type) {
    int status = 0;
    // The returned buffer is malloc'ed, hence the free below; on failure the mangled name is used.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : type.name();
    std::free(name);
    return text;
}

}  // namespace

void TutorialStep::Begin(TutorialSystem& runner) {
    // Set before OnBegin, so the hook can already use System().
    system = &runner;
    Platform::Log::Info("tutorial", "Tutorial step {} begins", ClassName());
    OnBegin();
}

void TutorialStep::Complete() {
    Platform::Log::Info("tutorial", "Tutorial step {} completed", ClassName());
    OnComplete();
    // Raised last: a listener may begin the next step before this call returns.
    CompleteEvent.Raise();
}

std::string TutorialStep::ClassName() const {
    std::string name = TutorialStepRegistry::NameOf(typeid(*this));
    return name.empty() ? Demangled(typeid(*this)) : name;
}

bool TutorialStepRegistry::Add(std::string name, std::type_index type, Factory create) {
    Registry& r = TheRegistry();
    r.names[type] = name;
    r.byName[std::move(name)] = create;
    return true;
}

std::unique_ptr<TutorialStep> TutorialStepRegistry::Create(std::string_view name) {
    Registry& r = TheRegistry();
    auto found = r.byName.find(name);
    return found == r.byName.end() ? nullptr : found->second();
}

std::string TutorialStepRegistry::NameOf(std::type_index type) {
    Registry& r = TheRegistry();
    auto found = r.names.find(type);
    return found == r.names.end() ? std::string() : found->second;
}

std::string TutorialStepRegistry::Names() {
    std::string list;
    for (const auto& [name, create] : TheRegistry().byName)
        list += (list.empty() ? "" : ", ") + name;
    return list;
}

}  // namespace Snippets::Tutorial
