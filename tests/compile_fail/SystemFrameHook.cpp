// Must not compile: a registered game system overriding a component frame
// hook without declaring UsesComponentFrameHooks. Built only by the test
// that expects the compiler's message (tests/CMakeLists.txt).
#include "framework/bootstrap/GameSystem.h"

namespace {

class ShakySystem : public Vantor::GameSystem {
public:
#if defined(ARENA_HOOK_UPDATE)
    void Update() override {}
#elif defined(ARENA_HOOK_LATE_UPDATE)
    void LateUpdate() override {}
#else
    void FixedUpdate() override {}
#endif
};

VANTOR_REGISTER_SYSTEM(ShakySystem)

}  // namespace
