// The game as a player sees it, rendered in a real window under Xvfb: the
// lobby, and the countdown on level 1 with every character in its team's
// colour where it stands. Where things are comes from the same scene played
// in this process with the same seed and the same fixed frame time.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "characters/UnitBase.h"
#include "data/PlayerData.h"
#include "framework/bootstrap/Bootstrap.h"
#include "framework/tools/SaveExtension.h"
#include "platform/render/Camera.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Screen.h"
#include "platform/scene/SceneList.h"
#include "platform/services/Preferences.h"
#include "platform/services/Random.h"
#include "platform/ui/RectTransform.h"
#include "support/TestSupport.h"

namespace {

// Takes a picture with the built program in a child process, then plays the same scene in this
// process and asks the replay where to look in the picture. Preferences are written first and
// copied before the child starts, so both runs begin with the same progress. Size, frame count and
// frame time must agree on both sides, or the sampled pixels belong to another moment or place.
// Colours are mostly compared by hue, as lighting changes their brightness.
constexpr int Width = 720, Height = 1280, Frames = 60;

// Holds rows from the top down with three bytes per pixel and no padding, as stb_image delivers
// them.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    glm::vec3 At(int x, int y) const {
        // A point outside the picture reads the nearest edge pixel. The picture must not be empty,
        // since the upper bound would then be -1.
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        // In a picture 720 wide, the pixel at (10, 2) starts at byte (2 * 720 + 10) * 3 = 4350.
        const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return glm::vec3(p[0], p[1], p[2]) / 255.0f;
    }
};

// A lit or shaded surface of a colour keeps its proportions: compare the
// colours scaled to their brightest channel.
bool SameHue(glm::vec3 pixel, glm::vec3 colour, float tolerance) {
    // For example, the pixel (0.08, 0.35, 0.15) and the colour (0.16, 0.7, 0.3) both scale to
    // about (0.23, 1, 0.43), so they match although one is half as bright.
    float p = std::max({pixel.r, pixel.g, pixel.b}), c = std::max({colour.r, colour.g, colour.b});
    // In a very dark pixel, byte rounding shifts the proportions too much to judge a hue. A black
    // colour has no brightest channel to divide by.
    if (p < 0.15f || c <= 0.0f) return false;
    return glm::all(glm::lessThan(glm::abs(pixel / p - colour / c), glm::vec3(tolerance)));
}

// Stores a returning player's progress (and the lobby skip when asked) in `file`.
void WritePrefs(const std::filesystem::path& file, bool tutorialCompleted, bool skipLobby) {
    // Open comes first because Save and SetString take no file: they write to the store that is
    // open.
    Platform::Preferences::Open(file);
    Arena::PlayerData progress;
    progress.FirstLaunchInGameForSDK = true;
    progress.TutorialCompleted = tutorialCompleted;
    Vantor::Extensions::SaveExtension::Save(progress, "saveKey");
    if (skipLobby) Platform::Preferences::SetString("SkipLobbySave", "true");
}

// Renders the game with `prefs` under Xvfb; false when it could not.
bool Shoot(const std::filesystem::path& prefs, const std::filesystem::path& shot, Picture& pic) {
    // The virtual screen is larger than the 720x1280 window, so the window fits. Leak detection is
    // off because a leak report would turn the exit code into a failure. The single quotes keep
    // paths with spaces whole.
    std::string command =
        "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x1600x24' '" ARENA_EXECUTABLE
        "' --window 720x1280 --frames " +
        std::to_string(Frames) + " --prefs '" + prefs.string() + "' --screenshot '" +
        shot.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    int channels = 0;
    // The final 3 asks for RGB whatever the file holds, which is why the size below uses 3 and not
    // `channels`.
    unsigned char* data = stbi_load(shot.string().c_str(), &pic.width, &pic.height, &channels, 3);
    if (!data) return false;
    pic.rgb.assign(data, data + static_cast<std::size_t>(pic.width) * pic.height * 3);
    stbi_image_free(data);
    // ToPicture works with Width and Height, so a picture of another size would be sampled in the
    // wrong places.
    return pic.width == Width && pic.height == Height;
}

// The same scene played here, headless, to the same frame.
struct Replay {
    // Screen size, store and seed are set before Load, so the scene already starts from them.
    // Sixty steps of 1/60 s then bring it to one second of play.
    explicit Replay(const std::filesystem::path& prefs) {
        Platform::Screen::SetSize(Width, Height);
        Platform::Preferences::Open(prefs);
        Platform::Random::Seed(Platform::Random::DefaultSeed);
        scenes.Load(0);
        for (int i = 0; i < Frames; ++i) scenes.Frame(1.0f / 60.0f);
    }
    // The screen size is shared by the whole process, so it is left at 720x1280 for whatever runs
    // next.
    ~Replay() { Platform::Screen::SetSize(720, 1280); }
    glm::ivec2 ToPicture(glm::vec3 world) {
        Platform::Camera* camera = Platform::SceneRenderer::FindActiveCamera(*scenes.Current());
        Platform::FrameView view = Platform::SceneRenderer::ViewOf(*camera, Width, Height);
        // Dividing by w gives coordinates from -1 to 1, with y pointing up, while picture rows
        // count down. So (0, 0) lands on pixel (360, 640), and y = 1 lands on row 0.
        glm::vec4 clip = view.projection * view.view * glm::vec4(world, 1.0f);
        return {static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * Width),
                static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * Height)};
    }
    Platform::SceneList scenes{{"Scenes/Game"}};
};

class GameScreenshot : public ::testing::Test {
protected:
    // Without xvfb-run no picture can be made, so the tests are skipped and do not count as
    // failures.
    void SetUp() override {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xvfb-run is not installed";
    }
    TestSupport::TempDir dir;
};

TEST_F(GameScreenshot, TheLobbyShowsThePlayButtonTheMoneyAndTheDancer) {
    // With the tutorial open and no lobby skip stored, the game is still in the lobby when the
    // picture is taken.
    WritePrefs(dir.Path() / "shot.json", false, false);
    std::filesystem::copy_file(dir.Path() / "shot.json", dir.Path() / "replay.json");
    Picture pic;
    ASSERT_TRUE(Shoot(dir.Path() / "shot.json", dir.Path() / "lobby.png", pic));
    Replay replay(dir.Path() / "replay.json");
    Platform::Scene& scene = *replay.scenes.Current();

    // The sampled point lies 20 pixels inside the left edge at mid height. It must show the
    // button's face, so a label wide enough to reach it would fail the check.
    Platform::UIRect play = scene.Find("UI/Lobby Screen/Content/Play Button")
                                ->GetComponent<Platform::RectTransform>()
                                ->ScreenRect();
    EXPECT_TRUE(
        SameHue(pic.At(static_cast<int>(play.min.x) + 20, static_cast<int>(play.Center().y)),
                {0.16f, 0.7f, 0.3f}, 0.1f));
    // A pixel counts as white when all three channels are above 0.9, which means byte values from
    // 230 up.
    int white = 0;
    for (int y = static_cast<int>(play.min.y); y < static_cast<int>(play.max.y); ++y)
        for (int x = static_cast<int>(play.min.x); x < static_cast<int>(play.max.x); ++x)
            if (glm::all(glm::greaterThan(pic.At(x, y), glm::vec3(0.9f)))) ++white;
    EXPECT_GT(white, 800) << "PLAY is written on the button";

    Platform::UIRect coin = scene.Find("UI/Lobby Screen/Content/Money/Coin")
                                ->GetComponent<Platform::RectTransform>()
                                ->ScreenRect();
    EXPECT_TRUE(
        SameHue(pic.At(static_cast<int>(coin.Center().x) - 18, static_cast<int>(coin.Center().y)),
                {1.0f, 0.78f, 0.1f}, 0.12f))
        << "the money counter's coin";
    // The dancer stands in the middle of the picture, in front of the scenery.
    glm::ivec2 chest =
        replay.ToPicture(scene.Find("Player/Hips/Spine/Chest")->GetTransform().Position());
    // The chest must fall in the middle half both ways: x between 180 and 540, y between 320 and
    // 960.
    EXPECT_GT(chest.x, Width / 4);
    EXPECT_LT(chest.x, Width * 3 / 4);
    EXPECT_GT(chest.y, Height / 4);
    EXPECT_LT(chest.y, Height * 3 / 4);
}

TEST_F(GameScreenshot, TheCountdownOnLevelOneShowsEveryCharacterInItsTeamsColour) {
    WritePrefs(dir.Path() / "shot.json", true, true);
    std::filesystem::copy_file(dir.Path() / "shot.json", dir.Path() / "replay.json");
    Picture pic;
    ASSERT_TRUE(Shoot(dir.Path() / "shot.json", dir.Path() / "countdown.png", pic));
    Replay replay(dir.Path() / "replay.json");
    Vantor::Bootstrap* bootstrap = Vantor::Bootstrap::Instance();
    ASSERT_NE(bootstrap, nullptr);
    // Confirms that one second into the run the countdown is still on; in any other state the
    // checks below would look at the wrong screen.
    ASSERT_EQ(bootstrap->GetCurrentGamestateID(), Vantor::GameStateID::PrepareToBattle);
    const Arena::GameConfig& config = *bootstrap->config();

    int seen = 0;
    for (const auto& unit : bootstrap->GameData()->UnitBases) {
        ASSERT_TRUE(unit);
        glm::vec3 colour(config.FindTeamColor(unit->TeamID())->Color());
        Platform::SceneObject* chest = unit->GetSceneObject().Find("Hips/Spine/Chest");
        ASSERT_NE(chest, nullptr);
        glm::ivec2 at = replay.ToPicture(chest->GetTransform().Position());
        // This has to come before the sampling, because At would clamp an outside point to the
        // edge and could find a match there.
        ASSERT_TRUE(at.x >= 0 && at.x < Width && at.y >= 0 && at.y < Height)
            << unit->GetSceneObject().Name() << " is out of the picture at " << at.x << "," << at.y;
        bool found = false;
        // Searches a 9 by 9 block around the chest and stops at the first match, so a small offset
        // or a dark pixel does not fail the unit.
        for (int dy = -4; dy <= 4 && !found; ++dy)
            for (int dx = -4; dx <= 4 && !found; ++dx)
                found = SameHue(pic.At(at.x + dx, at.y + dy), colour, 0.2f);
        EXPECT_TRUE(found) << unit->GetSceneObject().Name() << " of team " << unit->TeamID()
                           << " at " << at.x << "," << at.y;
        seen += found;
    }
    // The loop alone would pass with no units at all; the total makes sure that six were there and
    // seen.
    EXPECT_EQ(seen, 6);
    // The countdown's number is drawn.
    Platform::UIRect number = replay.scenes.Current()
                                  ->Find("UI/Countdown Screen/Content/Number")
                                  ->GetComponent<Platform::RectTransform>()
                                  ->ScreenRect();
    int white = 0;
    for (int y = static_cast<int>(number.min.y); y < static_cast<int>(number.max.y); ++y)
        for (int x = static_cast<int>(number.min.x); x < static_cast<int>(number.max.x); ++x)
            if (glm::all(glm::greaterThan(pic.At(x, y), glm::vec3(0.9f)))) ++white;
    EXPECT_GT(white, 1000);
}

}  // namespace
