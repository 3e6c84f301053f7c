#pragma once
// The game's scenes by index (index 0 is the game scene) and the one that is
// loaded. A load asked for during a frame (Scene::LoadScene) happens after
// that frame: the objects kept across loads (Scene::DontDestroyOnLoad) move
// to the new scene, the old scene is destroyed whole, then the new one is
// built from its file. Process-wide things (signal hub, preferences, loaded
// assets) survive.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"

namespace Platform {

class SceneList {
public:
    // Paths under assets/ without ".json" ("Scenes/Game").
    explicit SceneList(std::vector<std::string> scenePaths);
    ~SceneList();

    // Replaces the current scene now; throws AssetError when the file is
    // bad (the old scene is gone either way).
    Scene& Load(int index);
    Scene* Current() const { return current.get(); }
    int CurrentIndex() const { return currentIndex; }
    int Count() const { return static_cast<int>(paths.size()); }
    // How many scenes were loaded so far (reloads included).
    int LoadCount() const { return loads; }

    // One frame of the current scene, then any load it asked for.
    void Frame(float deltaTime, const std::function<void()>& render = {});
    void NotifyApplicationPause(bool paused);
    void NotifyApplicationQuit();

    // Called after every load, before the new scene's first frame (the
    // hosts use it to attach their per-scene parts).
    std::function<void(Scene&)> OnSceneLoaded;

private:
    std::vector<std::string> paths;
    std::unique_ptr<Scene> current;
    int currentIndex = -1;
    int loads = 0;
};

}  // namespace Platform
