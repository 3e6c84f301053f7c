#pragma once
// The game's scene list: index 0 is the game scene.
#include <string>
#include <vector>

namespace Arena::App {

inline std::vector<std::string> GameSceneList() {
    return {"Scenes/Game"};
}

}  // namespace Arena::App
