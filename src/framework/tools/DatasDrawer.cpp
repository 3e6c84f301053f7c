/*
 * Builds two child objects at start and points their drawers at the live player and game records
 * found in the bootstrap's injection list.
 */
#include "framework/tools/DatasDrawer.h"

#include "framework/bootstrap/Bootstrap.h"
#include "framework/tools/DataDrawer.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/scene/Scene.h"

namespace Vantor::Tools {
namespace {

template <class T>
T* FirstOfExactly(const Bootstrap& bootstrap) {
    // The exact type is compared, so an object of a class derived from T is passed over; the first
    // match wins, unlike injection, where the last fitting object stays.
    for (const auto& item : bootstrap.ItemsToInject)
        if (Platform::Object* object = item.Get(); object && typeid(*object) == typeid(T))
            return static_cast<T*>(object);
    return nullptr;
}

}  // namespace

void DatasDrawer::OnStart() {
    Bootstrap* bootstrap = Bootstrap::Instance();
    Platform::SceneObject& player = GetScene().CreateObject("PlayerData", &GetTransform());
    Platform::SceneObject& game = GetScene().CreateObject("GameData", &GetTransform());
    auto& playerDrawer = player.AddComponent<PlayerDataDrawer>();
    auto& gameDrawer = game.AddComponent<GameDataDrawer>();
    // Without a bootstrap the children still exist, but their drawers hold no record and list no
    // fields.
    if (!bootstrap) return;
    playerDrawer.SetData(FirstOfExactly<Arena::PlayerData>(*bootstrap));
    gameDrawer.SetData(FirstOfExactly<Arena::GameData>(*bootstrap));
}

PLATFORM_REGISTER_COMPONENT(DatasDrawer)
PLATFORM_REGISTER_COMPONENT(GameDataDrawer)
PLATFORM_REGISTER_COMPONENT(PlayerDataDrawer)

}  // namespace Vantor::Tools
