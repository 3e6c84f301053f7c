// The shipped scenes that use the decorative behaviours, played headless.
#include <gtest/gtest.h>

#include "decor/AnimatorMovementCharacter.h"
#include "decor/Wobble.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneList.h"
#include "platform/scene/SceneObject.h"
#include "support/TestSupport.h"

namespace Arena {
namespace {

using namespace Platform;

TEST(DecorScenes, WalkAroundWalksTurnsAndSloshesTheFlaskItCarries) {
    TestSupport::ErrorCapture log;
    Input::Reset();
    SceneList scenes({"Scenes/WalkAround"});
    Scene& scene = scenes.Load(0);
    auto* walker = scene.FindFirst<AnimatorMovementCharacter>();
    ASSERT_NE(walker, nullptr);
    Wobble* carried = nullptr;
    // Looks for a flask below the walker in the hierarchy, as the scene may hold others that do
    // not move with it.
    for (Wobble* w : scene.FindAll<Wobble>())
        if (w->GetTransform().IsChildOf(walker->GetTransform())) carried = w;
    ASSERT_NE(carried, nullptr) << "the walker carries a flask";
    for (int i = 0; i < 10; ++i) scenes.Frame(1 / 60.f);
    EXPECT_TRUE(Input::PointerLocked());
    // Exactly zero, not merely small: without movement nothing may be fed in.
    EXPECT_EQ(carried->wobbleAmountToAddX, 0.0f) << "standing still, the liquid is calm";

    Input::KeyDown(SDL_SCANCODE_D);
    for (int i = 0; i < 30; ++i) {
        Input::BeginFrame();
        // Six pixels to the right in each of 30 frames, 180 in all, while D is held: the walker
        // turns and sidesteps together.
        Input::MouseMotion({6, 0});
        scenes.Frame(1 / 60.f);
    }
    Input::KeyUp(SDL_SCANCODE_D);
    EXPECT_GT(walker->GetTransform().Position().x, 0.5f);
    EXPECT_GT(walker->rotY, 5.0f);
    EXPECT_NE(carried->wobbleAmountToAddX, 0.0f) << "walking sideways sloshes it";
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
    // Input outlives the scene, so the locked pointer must be released for the tests that follow.
    Input::Reset();
    Input::SetPointerLocked(false);
}

}  // namespace
}  // namespace Arena
