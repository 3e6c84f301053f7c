#pragma once
// A game scene built in code for the player-control tests: the framework's
// bootstrap and states, an arena floor with its navigation mesh, the
// player's character from its template, and a Game state holding the
// systems a test adds. Enemies and team-mates are the real Unit template.
#include <gtest/gtest.h>

#include "characters/Unit.h"
#include "framework/FrameworkFixture.h"
#include "platform/assets/Resources.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Joystick.h"

namespace Arena::PlayerTest {

class PlayerScene : public VantorTest::FrameworkScene {
protected:
    void SetUp() override {
        FrameworkScene::SetUp();
        Platform::SceneObject& floor = scene.CreateObject("Floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.GetTransform().SetLocalScale({40, 1, 40});
        floor.AddComponent<Platform::BoxCollider>();
        floor.AddComponent<Platform::NavMeshSource>();
        // The ragdoll bones do not push the character capsules.
        scene.GetService<Platform::PhysicsWorld>().SetLayerCollision(12, 8, false);
        scene.GetService<Platform::Navigation>().Build();
        AddState(VantorTest::GameStateID::Menu);
        game = &AddState(VantorTest::GameStateID::Game);
        player = &Spawn("Templates/PlayerCharacter", {0, 0, 0}, 0);
    }

    // A character from `templatePath` at `at`, facing +z, in `team`.
    UnitBase& Spawn(const char* templatePath, glm::vec3 at, std::int32_t team) {
        auto* source = Platform::Resources::Load<Platform::Template>(templatePath);
        Platform::SceneObject& o = scene.Instantiate(*source, at, glm::quat(1, 0, 0, 0));
        auto* unit = o.GetComponent<UnitBase>();
        unit->SetTeamID(team);
        return *unit;
    }
    UnitBase& Enemy(glm::vec3 at) { return Spawn("Templates/Unit", at, 1); }
    UnitBase& TeamMate(glm::vec3 at) { return Spawn("Templates/Unit", at, 0); }

    // Starts the scene in Menu, makes `player` the player's character and
    // enters the battle state, whose systems then initialise.
    void EnterGame() {
        Start();
        Data().Player = player;
        bootstrap->ChangeGameState(VantorTest::GameStateID::Game);
        Frame();
    }

    GameData& Data() { return *bootstrap->GameData(); }

    // A joystick outside any canvas: nothing but the test moves it.
    Platform::Joystick& MakeJoystick() {
        Platform::SceneObject& o = scene.CreateObject("Joystick");
        o.AddComponent<Platform::RectTransform>();
        return o.AddComponent<Platform::Joystick>();
    }

    Platform::SceneObject* game = nullptr;
    UnitBase* player = nullptr;
};

}  // namespace Arena::PlayerTest
