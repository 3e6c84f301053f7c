#pragma once
// The game scene played headless, for the match flow's tests: fresh
// preferences (with a stored progress record when the test gives one),
// optionally a private copy of the assets folder the test may change, and a
// log capture. Frames are 1/60 s, as in the headless host.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "data/PlayerData.h"
#include "framework/FrameworkFixture.h"
#include "framework/tools/SaveExtension.h"
#include "platform/assets/Resources.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneList.h"
#include "platform/ui/RectTransform.h"
#include "support/TestSupport.h"

namespace FlowTest {

using Vantor::GameStateID;

class GameRun {
public:
    static constexpr float FrameTime = 1.0f / 60.0f;

    using ProgressEdit = std::function<void(Arena::PlayerData&)>;

    // `progress` fills the record stored before the scene starts (none: a
    // new player, nothing stored).
    explicit GameRun(const ProgressEdit& progress = {}) {
        Platform::Preferences::Open(VantorTest::FreshPrefsFile());
        if (progress) {
            Arena::PlayerData record;
            progress(record);
            Vantor::Extensions::SaveExtension::Save(record, "saveKey");
        }
        Platform::Input::Reset();
    }
    ~GameRun() {
        scenes.reset();
        if (assetsRoot) {
            assetsRoot.reset();
            Platform::Resources::Clear();
        }
    }

    // Copies the shipped assets into a temporary folder and plays from
    // there; call before Start, then change files with EditJson.
    void UseAssetsCopy() {
        copy = std::make_unique<TestSupport::TempDir>();
        std::filesystem::copy(Platform::Resources::Root(), copy->Path(),
                              std::filesystem::copy_options::recursive);
        Platform::Resources::Clear();
        assetsRoot = std::make_unique<TestSupport::ScopedAssetsRoot>(copy->Path());
    }
    void EditJson(const std::string& path, const std::function<void(nlohmann::json&)>& edit) {
        std::filesystem::path file = copy->Path() / (path + ".json");
        nlohmann::json document = nlohmann::json::parse(std::ifstream(file));
        edit(document);
        std::ofstream(file) << document.dump(2);
    }
    void RemoveFile(const std::string& path) {
        std::filesystem::remove(copy->Path() / (path + ".json"));
    }

    void Start() {
        scenes = std::make_unique<Platform::SceneList>(std::vector<std::string>{"Scenes/Game"});
        scenes->Load(0);
        Frame();
    }
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            scenes->Frame(FrameTime);
            Platform::Input::BeginFrame();
        }
    }
    // Frames until `done` holds, at most `limit`; whether it held.
    bool FrameUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    Platform::Scene& Scene() { return *scenes->Current(); }
    Vantor::Bootstrap& Bootstrap() { return *Vantor::Bootstrap::Instance(); }
    Arena::GameData& Game() { return *Bootstrap().GameData(); }
    Arena::PlayerData& Progress() { return *Bootstrap().PlayerData(); }
    std::optional<GameStateID> State() { return Bootstrap().GetCurrentGamestateID(); }
    Platform::SceneObject& Object(std::string_view path) {
        Platform::SceneObject* object = Scene().Find(path);
        if (!object)
            throw std::runtime_error("no object " + std::string(path) + " in the game scene");
        return *object;
    }

    // A press and a release at the centre of a UI object, through the
    // pointer as a player's finger would.
    void Tap(std::string_view path) {
        auto* rect = Object(path).GetComponent<Platform::RectTransform>();
        glm::vec2 at = rect->ScreenRect().Center();
        TapAt(at);
    }
    void TapAt(glm::vec2 at) {
        Platform::Input::PointerDown(at);
        Frame();
        Platform::Input::PointerUp(at);
        Frame();
    }

    // The state-change lines ("Menu -> Loading (frame 1, ...)"), in order.
    std::vector<std::string> StateLines() const {
        std::vector<std::string> found;
        for (const auto& line : log.Lines())
            if (line.rfind("framework: state: ", 0) == 0) found.push_back(line.substr(18));
        return found;
    }
    std::vector<std::string> LinesWith(std::string_view text) const {
        std::vector<std::string> found;
        for (const auto& line : log.Lines())
            if (line.find(text) != std::string::npos) found.push_back(line);
        return found;
    }

    TestSupport::LogCapture log;

private:
    std::unique_ptr<TestSupport::TempDir> copy;
    std::unique_ptr<TestSupport::ScopedAssetsRoot> assetsRoot;
    std::unique_ptr<Platform::SceneList> scenes;
};

// A player who has launched the game before.
inline GameRun::ProgressEdit Returning(bool tutorialCompleted) {
    return [tutorialCompleted](Arena::PlayerData& progress) {
        progress.FirstLaunchInGameForSDK = true;
        progress.TutorialCompleted = tutorialCompleted;
    };
}

}  // namespace FlowTest
