#pragma once
// TutorialStep: one step of a tutorial node. A step begins, is updated
// every frame while it is current, and declares itself done with
// Complete(), which raises CompleteEvent. Subclasses implement OnBegin,
// OnUpdate and OnComplete, and register for files:
//
//     class TapStep : public TutorialStep { ... };
//     SNIPPETS_REGISTER_TUTORIAL_STEP(TapStep)   // in TapStep.cpp
//
// A node file lists its steps by class: {"type": "TapStep", ...fields}.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "platform/assets/FieldVisitor.h"
#include "platform/services/Event.h"

namespace Snippets::Tutorial {

class TutorialSystem;

class TutorialStep {
public:
    virtual ~TutorialStep() = default;

    Platform::Event<> CompleteEvent;
    // What the player is asked to do, for the tutorial's text ("Click").
    std::string instruction;

    virtual void OnUpdate() = 0;
    virtual void OnBegin() = 0;
    virtual void OnComplete() = 0;
    virtual void Begin(TutorialSystem& runner);
    virtual void Complete();
    // The fields a node file may set; subclasses call this first.
    virtual void VisitFields(Platform::FieldVisitor& v) { v.Field("instruction", instruction); }

    // The registered class name ("TestStep1").
    std::string ClassName() const;
    // The system running it since Begin; null before.
    TutorialSystem* System() const { return system; }

protected:
    TutorialSystem* system = nullptr;
};

// Step classes by name, for node files.
class TutorialStepRegistry {
public:
    using Factory = std::unique_ptr<TutorialStep> (*)();
    static bool Add(std::string name, std::type_index type, Factory create);
    // A new step of class `name`, or null when no class has that name.
    static std::unique_ptr<TutorialStep> Create(std::string_view name);
    // The name `type` registered under; "" when it never did.
    static std::string NameOf(std::type_index type);
    // Every registered name, sorted, comma separated (for messages).
    static std::string Names();

    template <class T>
    static bool Register(const char* name) {
        return Add(name, typeid(T), [] { return std::unique_ptr<TutorialStep>(new T()); });
    }
};

}  // namespace Snippets::Tutorial

#define SNIPPETS_REGISTER_TUTORIAL_STEP(T)                           \
    namespace {                                                      \
    [[maybe_unused]] const bool registeredStep_##T =                 \
        ::Snippets::Tutorial::TutorialStepRegistry::Register<T>(#T); \
    }
