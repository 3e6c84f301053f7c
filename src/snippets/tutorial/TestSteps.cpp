/*
 * Each step polls the held state on update, so an input already down when its step begins
 * completes that step without a fresh press.
 */
#include "snippets/tutorial/TestSteps.h"

#include "platform/input/Input.h"

namespace Snippets::Tutorial {

void TestStep1::OnUpdate() {
    if (Platform::Input::PointerHeld()) Complete();
}

void TestStep2::OnUpdate() {
    if (Platform::Input::SecondaryPointerHeld()) Complete();
}

void TestStep3::OnUpdate() {
    if (Platform::Input::GetKey(SDL_SCANCODE_SPACE)) Complete();
}

SNIPPETS_REGISTER_TUTORIAL_STEP(TestStep1)
SNIPPETS_REGISTER_TUTORIAL_STEP(TestStep2)
SNIPPETS_REGISTER_TUTORIAL_STEP(TestStep3)

}  // namespace Snippets::Tutorial
