#include "framework/bootstrap/InjectionsInstaller.h"

#include "framework/bootstrap/Bootstrap.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Vantor {
namespace {

// Offers every object of the list, in order, to each object field; a field
// takes an object only when it is of the field's type, so the last fitting
// object stays. Values, records and lists are not injectable.
class InjectionVisitor final : public Platform::FieldVisitor {
public:
    explicit InjectionVisitor(const std::vector<Platform::Object*>& injections)
        : injections(injections) {}

    void Visit(std::string_view, bool&) override {}
    void Visit(std::string_view, std::int32_t&) override {}
    void Visit(std::string_view, float&) override {}
    void Visit(std::string_view, std::string&) override {}
    void Visit(std::string_view, glm::vec2&) override {}
    void Visit(std::string_view, glm::vec3&) override {}
    void Visit(std::string_view, glm::vec4&) override {}
    void Visit(std::string_view, glm::quat&) override {}
    void VisitObject(std::string_view, Platform::ObjectSlot& slot) override {
        for (Platform::Object* object : injections)
            if (object) slot.setFromObject(object);
    }
    void VisitStruct(std::string_view, Platform::StructSlot&) override {}
    void VisitList(std::string_view, Platform::ListSlot&) override {}

private:
    const std::vector<Platform::Object*>& injections;
};

}  // namespace

void InjectionsInstaller::Process() {
    Bootstrap* bootstrap = Bootstrap::Instance();
    if (!bootstrap) throw StartupError("the InjectionsInstaller found no Bootstrap");
    bootstrap->GamePreStartEvent.Subscribe(
        this, static_cast<void (InjectionsInstaller::*)()>(&InjectionsInstaller::Inject));
}

void InjectionsInstaller::Inject() {
    Bootstrap* bootstrap = Bootstrap::Instance();
    if (!bootstrap) return;
    std::vector<Platform::Object*> injections;
    for (const auto& item : bootstrap->ItemsToInject)
        if (Platform::Object* object = item.Get()) injections.push_back(object);
    for (Platform::Asset* asset : additionalInjections)
        if (asset) injections.push_back(asset);
    Inject(bootstrap->Systems(), injections);
}

void InjectionsInstaller::Inject(const std::vector<GameSystem*>& systems,
                                 const std::vector<Platform::Object*>& injections) {
    if (systems.empty() || injections.empty()) return;
    Process(systems, injections);
}

void InjectionsInstaller::Process(const std::vector<GameSystem*>& systems,
                                  const std::vector<Platform::Object*>& injections) {
    InjectionVisitor visitor(injections);
    // Visiting a field twice gives the same result, so the framework fields
    // are offered on their own first, whatever the class's VisitFields does.
    for (GameSystem* system : systems) {
        if (!system) continue;
        system->VisitFrameworkFields(visitor);
        system->VisitFields(visitor);
    }
}

void InjectionsInstaller::VisitFields(Platform::FieldVisitor& v) {
    v.Field("additionalInjections", additionalInjections);
}

PLATFORM_REGISTER_COMPONENT(InjectionsInstaller)

}  // namespace Vantor
