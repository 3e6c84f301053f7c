/*
 * Holds one live scene and replaces it by index. Frame runs the scene, then hands its pending
 * request to Load, so that request does not destroy a scene still in its frame. Until a load
 * succeeds, Frame and the notifications do nothing.
 */
#include "platform/scene/SceneList.h"

#include <fmt/format.h>

#include "platform/assets/Resources.h"
#include "platform/assets/TemplateBuilder.h"

namespace Platform {

SceneList::SceneList(std::vector<std::string> scenePaths) : paths(std::move(scenePaths)) {}

SceneList::~SceneList() {
    current.reset();
}

Scene& SceneList::Load(int index) {
    // Checked before anything changes, so a bad index leaves the current scene running; with three
    // paths, 0 to 2 pass and 3 throws.
    if (index < 0 || index >= Count())
        throw AssetError(
            {fmt::format("scenes: there is no scene {} (the list has {})", index, Count())});
    auto scene = std::make_unique<Scene>(paths[static_cast<std::size_t>(index)]);
    // Objects kept across loads join the new scene before the old one goes.
    if (current)
        for (SceneObject* kept : current->KeptRoots()) current->MoveRootTo(*kept, *scene);
    current.reset();
    currentIndex = index;
    ++loads;
    // If this throws, Current() stays null, though the index and load count have already moved on.
    TemplateBuilder::LoadScene(paths[static_cast<std::size_t>(index)], *scene);
    current = std::move(scene);
    if (OnSceneLoaded) OnSceneLoaded(*current);
    return *current;
}

void SceneList::Frame(float deltaTime, const std::function<void()>& render) {
    if (!current) return;
    current->Frame(deltaTime, render);
    // Negative means no request, since 0 is a valid index.
    if (int next = current->PendingLoad(); next >= 0) Load(next);
}

void SceneList::NotifyApplicationPause(bool paused) {
    if (current) current->NotifyApplicationPause(paused);
}

void SceneList::NotifyApplicationQuit() {
    if (current) current->NotifyApplicationQuit();
}

}  // namespace Platform
