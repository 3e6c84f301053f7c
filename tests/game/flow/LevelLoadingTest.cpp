// Which level a match is played on, whether it is hard, and what the loading
// writes back into the progress; spawning on a level built for the test; and
// the orderly stop on each kind of broken content.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "characters/UnitBase.h"
#include "flow/Level.h"
#include "game/flow/FlowFixture.h"
#include "platform/ui/Text.h"

namespace FlowTest {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// One row of the table: the first four fields are stored progress and config before the start, the
// last four what must be found after loading. Rows are written by position, so a new field has to
// go into all of them.
struct LoopCase {
    std::int32_t levelIndex;
    std::int32_t count;
    std::int32_t hardEvery;
    bool firstCicleBefore;
    const char* expectedLevel;
    std::int32_t expectedIndex;
    bool expectedHard;
    bool expectedFirstCicle;
};

// GoogleTest finds this overload through the type's namespace and uses it to describe a failing
// row; without it the row would be printed as raw bytes.
void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << "LevelIndex " << c.levelIndex << ", loop " << c.count << ", hard every " << c.hardEvery;
}

class LevelLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(LevelLoop, LoadsTheLevelOfTheProgressAndDecidesHardMode) {
    const LoopCase& c = GetParam();
    GameRun run([&](Arena::PlayerData& p) {
        p.FirstLaunchInGameForSDK = true;
        p.TutorialCompleted = true;
        p.LevelIndex = c.levelIndex;
        // Starts as true so that the check for false below proves that loading used up the win.
        p.LastGameIsWin = true;
        p.FirstLevelsCicle = c.firstCicleBefore;
    });
    // The order matters: EditJson writes into the copy, so the copy must exist first, and both
    // must come before Start, which loads the scene.
    run.UseAssetsCopy();
    run.EditJson("Config/GameConfig", [&](nlohmann::json& config) {
        config["CountLevelsInGameLoop"] = c.count;
        config["HardModeEveryNlevels"] = c.hardEvery;
    });
    // Set after GameRun is constructed, because the constructor opens fresh preferences. With it
    // the match starts without a tap on Play, which is why the state after Start can already be
    // PrepareToBattle.
    Platform::Preferences::SetString("SkipLobbySave", "true");
    run.Start();

    ASSERT_THAT(run.log.Errors(), IsEmpty());
    // ASSERT, as the level is dereferenced on the next line.
    ASSERT_TRUE(run.Game().Level);
    EXPECT_EQ(run.Game().Level->GetSceneObject().Name(), c.expectedLevel);
    EXPECT_EQ(run.Progress().LevelIndex, c.expectedIndex);
    EXPECT_EQ(run.Game().HardMode, c.expectedHard);
    EXPECT_EQ(run.Progress().FirstLevelsCicle, c.expectedFirstCicle);
    EXPECT_FALSE(run.Progress().LastGameIsWin);
    Arena::GameConfig& config = *run.Bootstrap().config();
    // The hard flag is kept in several places: the game data, both ball speed assets and the
    // choice of AI accuracy. All of them must agree with the row.
    EXPECT_EQ(config.BigBallSpeedData->HardMode(), c.expectedHard);
    EXPECT_EQ(config.StandartBallSpeedData->HardMode(), c.expectedHard);
    EXPECT_EQ(run.Game().AIAccuracyPercent,
              c.expectedHard ? config.HardModeAIAccuracyPercent : config.StandartAIAccuracyPercent);
    const std::string line = std::string("flow: level: Levels/") + c.expectedLevel +
                             (c.expectedHard ? " (hard: yes)" : " (hard: no)");
    // Matches the whole list, so a level that was loaded and logged twice fails as well.
    EXPECT_THAT(run.LinesWith("flow: level: "), ::testing::ElementsAre(line));
    EXPECT_EQ(run.State(), GameStateID::PrepareToBattle);
}

// An index outside the loop goes to the first level and is not reduced by a remainder: 11 in a
// loop of 8 gives Level 1, while 11 % 8 = 3 would give Level 4. Hard mode counts levels from one:
// index 4 with period 5 is the fifth level, so it is hard; index 3 with period 3 is the fourth, 4
// % 3 = 1, so it is not. The first-cycle flag turns true in the rows that end on index 2 or
// higher; lower ones keep the stored value, as the wrapped row with true shows.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelLoop,
    ::testing::Values(
        // index, loop, hard every, first cycle before -> level, index, hard, first cycle
        LoopCase{0, 8, 4, false, "Level 1", 0, false, false},
        LoopCase{4, 8, 5, false, "Level 5", 4, true, true},
        LoopCase{8, 8, 4, true, "Level 1", 0, false, true},  // a win on the last level wraps
        LoopCase{11, 8, 4, false, "Level 1", 0, false, false},
        LoopCase{1, 8, 2, false, "Level 2", 1, true, false},
        LoopCase{2, 8, 0, false, "Level 3", 2, false, true},  // period 0: never hard
        LoopCase{6, 8, 1, false, "Level 7", 6, true, true},   // period 1: every level
        LoopCase{3, 8, -1, false, "Level 4", 3, true, true},
        LoopCase{5, 8, 3, false, "Level 6", 5, true, true},
        LoopCase{3, 8, 3, false, "Level 4", 3, false, true},
        LoopCase{2, 8, -3, false, "Level 3", 2, true, true},   // a negative period as its magnitude
        LoopCase{5, 0, 5, false, "Level 1", 0, false, false},  // an empty loop always plays level 1
        LoopCase{-1, 8, 4, false, "Level 1", 0, false, false}));

// TutorialCompleted is not set here, and that is what selects the tutorial. A period of 1 would
// make any level of the loop hard, so HardMode staying false shows that the tutorial skips that
// decision. The stored index and the win must survive for the first real match.
TEST(LevelLoading, TheTutorialLevelIsPlayedWhateverTheIndexAndTouchesNothingElse) {
    GameRun run([](Arena::PlayerData& p) {
        p.FirstLaunchInGameForSDK = true;
        p.LevelIndex = 5;
        p.LastGameIsWin = true;
    });
    run.UseAssetsCopy();
    run.EditJson("Config/GameConfig",
                 [](nlohmann::json& config) { config["HardModeEveryNlevels"] = 1; });
    Platform::Preferences::SetString("SkipLobbySave", "true");
    run.Start();
    Arena::GameConfig& config = *run.Bootstrap().config();
    config.BigBallSpeedData->SetHardMode(true);  // left as they were by the tutorial branch
    config.StandartBallSpeedData->SetHardMode(true);
    run.Frame();

    EXPECT_THAT(run.log.Errors(), IsEmpty());
    EXPECT_EQ(run.Game().Level->GetSceneObject().Name(), "Tutorial");
    // The tutorial goes straight on to Game, while the levels of the loop stop in PrepareToBattle
    // after the same start.
    EXPECT_EQ(run.State(), GameStateID::Game);
    EXPECT_EQ(run.Progress().LevelIndex, 5);
    EXPECT_TRUE(run.Progress().LastGameIsWin);
    EXPECT_FALSE(run.Game().HardMode);
    EXPECT_TRUE(config.BigBallSpeedData->HardMode());
    EXPECT_EQ(run.Game().AIAccuracyPercent, config.StandartAIAccuracyPercent);
}

// A level of five areas: the player's team twice, an empty area, a team with
// a single point.
nlohmann::json SpawnLevel() {
    using nlohmann::json;
    // Made as arrays explicitly, because a default json value is null.
    json areas = json::array(), refs = json::array();
    // Each entry is a team and its points as x and z. The two areas of team 0 differ in z, -6
    // against 0 and 2, so the player's position tells which of them was used.
    const std::vector<std::pair<int, std::vector<std::array<float, 2>>>> layout{
        {0, {{-3, -6}, {0, -6}, {3, -6}}},
        {1, {{-2, 6}, {2, 6}}},
        {0, {{-5, 0}, {-5, 2}}},
        {2, {}},
        {3, {{5, 0}}},
    };
    for (std::size_t a = 0; a < layout.size(); ++a) {
        std::string name = "Area " + std::to_string(a);
        // Has to be an explicit array for the area of team 2: with no points nothing is pushed,
        // and the list would be written as null instead of [].
        json points = json::array(), children = json::array();
        for (std::size_t p = 0; p < layout[a].second.size(); ++p) {
            std::string point = "P" + std::to_string(p);
            children.push_back(
                {{"name", point},
                 {"transform",
                  {{"position", {layout[a].second[p][0], 0, layout[a].second[p][1]}}}}});
            // The path starts below the level's root, for example "Areas/Area 0/P0", and has to
            // match the names given to the children and to the "Areas" object at the end.
            points.push_back({{"ref", "Areas/" + name + "/" + point}});
        }
        // A braced list becomes a JSON object when each of its elements is a pair that starts with
        // a string, and an array otherwise. The extra braces around the component make a list with
        // one object in it.
        areas.push_back(
            {{"name", name},
             {"components",
              {{{"type", "UnitSpawnArea"}, {"TeamID", layout[a].first}, {"SpawnPoints", points}}}},
             {"children", children}});
        refs.push_back({{"ref", "Areas/" + name}, {"component", "UnitSpawnArea"}});
    }
    // The box is 1 high and centred at -0.5, so its top lies at height 0, where the points are.
    // Scaled to 16 by 18 it reaches from -8 to 8 in x and from -9 to 9 in z, which takes in all
    // the points.
    json floor = {{"name", "Floor"},
                  {"transform", {{"position", {0, -0.5, 0}}, {"scale", {16, 1, 18}}}},
                  {"components",
                   {{{"type", "BoxCollider"}, {"size", {1, 1, 1}}}, {{"type", "NavMeshSource"}}}}};
    return {{"name", "Level 1"},
            {"components", {{{"type", "Level"}, {"SpawnAreas", refs}}}},
            {"children", {floor, {{"name", "Areas"}, {"children", areas}}}}};
}

TEST(UnitsSpawning, FillsEveryPointAreaByAreaAndRegistersEachCharacterInItsTeam) {
    GameRun run(Returning(true));
    run.UseAssetsCopy();
    // Replaces the whole document instead of changing parts of it, so the counts below depend on
    // SpawnLevel alone.
    run.EditJson("Levels/Level 1", [](nlohmann::json& level) { level = SpawnLevel(); });
    Platform::Preferences::SetString("SkipLobbySave", "true");
    run.Start();

    ASSERT_THAT(run.log.Errors(), IsEmpty());
    Arena::GameData& game = run.Game();
    // The player and two others fill the first area, then come 2, 2, 0 and 1 for the remaining
    // ones: 8 characters for 8 points.
    ASSERT_THAT(game.UnitBases, SizeIs(1 + 2 + 2 + 2 + 1));
    // The distance loop below starts at index 1 and relies on the player being first.
    EXPECT_EQ(game.UnitBases.front(), game.Player);
    EXPECT_THAT(game.UnitsInTeam[0], SizeIs(5));  // both areas of team 0 feed one list
    EXPECT_THAT(game.UnitsInTeam[1], SizeIs(2));
    EXPECT_THAT(game.UnitsInTeam[3], SizeIs(1));
    // Uses count, because looking the team up with [] would add the very key that must be absent.
    EXPECT_EQ(game.UnitsInTeam.count(2), 0u);  // the empty area adds no key
    for (const auto& [team, units] : game.UnitsInTeam)
        for (const auto& unit : units) EXPECT_EQ(unit->TeamID(), team);

    // The player stands on a point of the first area of its team, and no
    // one else stands there.
    glm::vec3 at = game.Player->GetTransform().Position();
    EXPECT_FLOAT_EQ(at.z, -6.0f);
    for (std::size_t i = 1; i < game.UnitBases.size(); ++i) {
        glm::vec3 other = game.UnitBases[i]->GetTransform().Position();
        // Height is left out of the distance. The points are at least 2 apart, so anything within
        // 0.5 would mean two characters on the same point.
        EXPECT_GT(glm::length(glm::vec2(other.x - at.x, other.z - at.z)), 0.5f);
    }
    // Spawning uses up the points of the level in play, those of each area, not just the first.
    for (const auto& area : game.Level->SpawnAreas) EXPECT_THAT(area->SpawnPoints, IsEmpty());
    // The template keeps its points for the next match.
    Platform::SceneObject& again =
        run.Scene().Instantiate(*Platform::Resources::Load<Platform::Template>("Levels/Level 1"));
    EXPECT_THAT(again.GetComponent<Arena::Level>()->SpawnAreas[0]->SpawnPoints, SizeIs(3));
}

// One way to break the content: breakIt changes the copied assets before the start, and level and
// problem are the parts of the error message that must name the place and the cause.
struct BrokenContent {
    const char* name;
    bool tutorialCompleted;
    std::function<void(GameRun&)> breakIt;
    const char* level;
    const char* problem;
};

void PrintTo(const BrokenContent& c, std::ostream* os) {
    *os << c.name;
}

class ContentError : public ::testing::TestWithParam<BrokenContent> {};

// A failed loading must leave no half-made changes. A successful one would wrap the index 8 to 0
// and clear LastGameIsWin, so finding both unchanged shows that the progress is not written before
// the content has proved usable.
TEST_P(ContentError, StopsTheLoadingWithOneErrorAMessageAndTheProgressUnchanged) {
    const BrokenContent& c = GetParam();
    GameRun run([&](Arena::PlayerData& p) {
        p.FirstLaunchInGameForSDK = true;
        p.TutorialCompleted = c.tutorialCompleted;
        p.LevelIndex = 8;  // wraps to level 1
        p.LastGameIsWin = true;
        p.Money = 40;
    });
    run.UseAssetsCopy();
    c.breakIt(run);
    Platform::Preferences::SetString("SkipLobbySave", "true");
    run.Start();
    // 200 frames are more than three seconds at 1/60 s each, enough to show that the game stays in
    // Loading and does not repeat the error.
    run.Frame(200);

    EXPECT_EQ(run.State(), GameStateID::Loading);
    ASSERT_THAT(run.log.Errors(), SizeIs(1));
    EXPECT_THAT(run.log.Errors()[0],
                HasSubstr(std::string("[") + c.level + "] cannot start the match: "));
    EXPECT_THAT(run.log.Errors()[0], HasSubstr(c.problem));
    auto& message = run.Object("UI/Loading Screen/Content/Message");
    EXPECT_TRUE(message.ActiveInHierarchy());
    EXPECT_THAT(message.GetComponent<Platform::Text>()->text, HasSubstr("could not be loaded"));
    EXPECT_EQ(run.Progress().LevelIndex, 8);
    EXPECT_TRUE(run.Progress().LastGameIsWin);
    EXPECT_EQ(run.Progress().Money, 40.0f);
    run.Bootstrap().SaveGame();  // even a save keeps what was there
    Arena::PlayerData stored;
    // Loads into a fresh record, so the values checked below come from the store and not from the
    // running game.
    Vantor::Extensions::SaveExtension::LoadInto("saveKey", stored);
    EXPECT_EQ(stored.LevelIndex, 8);
    EXPECT_TRUE(stored.LastGameIsWin);
}

// The cases break one thing each, so that the single expected error has one possible cause.
// NoTutorial has the tutorial still to play, since that component is looked for only on that path;
// the others have it completed and reach Level 1 through the wrapped index.
INSTANTIATE_TEST_SUITE_P(
    Table, ContentError,
    ::testing::Values(
        BrokenContent{"MissingLevel", true, [](GameRun& r) { r.RemoveFile("Levels/Level 1"); },
                      "Levels/Level 1", "no level template at"},
        BrokenContent{"NoTutorial", false,
                      [](GameRun& r) {
                          r.EditJson("Scenes/Game", [](nlohmann::json& scene) {
                              auto& objects = scene["objects"];
                              for (auto it = objects.begin(); it != objects.end(); ++it)
                                  if ((*it)["name"] == "Tutorial") {
                                      // Erasing invalidates the iterator, so the loop has to end
                                      // right after it.
                                      objects.erase(it);
                                      break;
                                  }
                          });
                      },
                      "the tutorial level", "no active Tutorial component"},
        BrokenContent{"NoAreaOfThePlayersTeam", true,
                      [](GameRun& r) {
                          // Moves the areas of team 0 to team 5 and keeps their points, so what is
                          // lacking is the team and not the places to stand. The path by index
                          // relies on the areas being the children of the level's second child,
                          // with the spawn component first.
                          r.EditJson("Levels/Level 1", [](nlohmann::json& level) {
                              for (auto& area : level["children"][1]["children"])
                                  if (area["components"][0]["TeamID"] == 0)
                                      area["components"][0]["TeamID"] = 5;
                          });
                      },
                      "Levels/Level 1", "no spawn area of the player's team 0"},
        BrokenContent{"NoPointForThePlayer", true,
                      [](GameRun& r) {
                          // The area itself stays, with its team, and just its list is emptied;
                          // this separates the case from the one above.
                          r.EditJson("Levels/Level 1", [](nlohmann::json& level) {
                              level["children"][1]["children"][0]["components"][0]["SpawnPoints"] =
                                  nlohmann::json::array();
                          });
                      },
                      "Levels/Level 1",
                      "the first spawn area of the player's team 0 (Team 0) has no spawn point"},
        BrokenContent{"NoCharacterTemplates", true,
                      [](GameRun& r) {
                          // The 5 in the expected message comes from the spawn points of the
                          // shipped Level 1, so changing that level's points means changing the
                          // message here.
                          r.EditJson("Config/GameConfig", [](nlohmann::json& config) {
                              config["AIUnits"] = nlohmann::json::array();
                          });
                      },
                      "Levels/Level 1", "GameConfig.AIUnits is empty while 5 spawn points wait"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace FlowTest
