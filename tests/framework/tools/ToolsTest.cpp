// The shared utilities: list helpers, math helpers, the command queue, the
// contact events and the data drawers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "framework/tools/CollectionExtensions.h"
#include "framework/tools/CollisionListener.h"
#include "framework/tools/CommandProcessor.h"
#include "framework/tools/DataDrawer.h"
#include "framework/tools/DatasDrawer.h"
#include "framework/tools/FramerokExtensions.h"
#include "framework/tools/MathExtentions.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/Random.h"
#include "platform/ui/Text.h"
#include "support/FrameworkScene.h"

namespace VantorTest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace Vantor::Extensions;

// Checks the shared helpers one at a time, mostly by plain calls against numbers worked out by
// hand. The bounded list and the percentage run over tables of cases. Tests that need objects
// build a bare Scene, and the contact test also steps it frame by frame; the drawers need the full
// FrameworkScene, because they show objects that exist only after start-up. Commands write into a
// log owned by their test, which makes the order across several commands visible.
struct PushCase {
    std::vector<std::string> list;
    int maxCount;
    std::vector<std::string> expected;
};

class BoundedHistory : public ::testing::TestWithParam<PushCase> {};

TEST_P(BoundedHistory, DropsTheOldestOnceFull) {
    // A copy, since Push changes the list in place and the parameter is const.
    auto list = GetParam().list;
    // The limit includes the new item: with 3, {"a", "b", "c"} loses "a" and becomes {"b", "c",
    // "d"}, while {"a"} still has room and becomes {"a", "d"}.
    CollectionExtensions::Push(list, std::string("d"), GetParam().maxCount);
    EXPECT_THAT(list, ElementsAreArray(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Lists, BoundedHistory,
                         ::testing::Values(PushCase{{"a", "b", "c"}, 3, {"b", "c", "d"}},
                                           PushCase{{"a"}, 3, {"a", "d"}}, PushCase{{}, 1, {"d"}},
                                           PushCase{{"a", "b"}, 2, {"b", "d"}}));

TEST(GetRandom, StaysInTheRangeReportsTheIndexAndReplaysWithTheSeed) {
    std::vector<int> one{7};
    for (int i = 0; i < 20; ++i) EXPECT_EQ(CollectionExtensions::GetRandom(one), 7);

    std::vector<int> list{10, 11, 12, 13, 14};
    Platform::Random::Seed(99);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i) {
        // Outside the valid range, so a call that forgot to report the index would fail the check
        // below.
        int index = -1;
        // The upper bound is exclusive: 1 and 3 allow the indices 1 and 2, so the values 11 and
        // 12.
        int value = CollectionExtensions::GetRandom(list, index, 1, 3);
        // An ASSERT, because the index is used as a subscript on the next line.
        ASSERT_TRUE(index == 1 || index == 2);
        EXPECT_EQ(value, list[static_cast<std::size_t>(index)]);
        first.push_back(index);
    }
    // The same seed must bring back the same 50 indices one for one, so nothing else may draw from
    // Platform::Random between here and the end of the loop.
    Platform::Random::Seed(99);
    for (int i = 0; i < 50; ++i) {
        int index = -1;
        CollectionExtensions::GetRandom(list, index, 1, 3);
        EXPECT_EQ(index, first[static_cast<std::size_t>(i)]);
    }
}

TEST(FramerokExtensions, FromMinMaxStaysWithinBothEnds) {
    // The generator is not seeded here, so the bounds are tried on many draws; both ends are
    // allowed results.
    for (int i = 0; i < 200; ++i) {
        float value = FramerokExtensions::FromMinMax({2.0f, 3.0f});
        EXPECT_GE(value, 2.0f);
        EXPECT_LE(value, 3.0f);
    }
    // A range of no width has one possible result, hence the exact comparison.
    EXPECT_EQ(FramerokExtensions::FromMinMax({4.0f, 4.0f}), 4.0f);
}

TEST(FramerokExtensions, NamesEnumerationValues) {
    EXPECT_EQ(FramerokExtensions::GetName(GameStateID::MainCharacterChange), "MainCharacterChange");
    EXPECT_THAT(FramerokExtensions::GetNames(
                    std::vector<GameStateID>{GameStateID::Menu, GameStateID::Result}),
                ElementsAre("Menu", "Result"));
    // No enumerator has the value 77, so the text falls back to the number.
    EXPECT_EQ(FramerokExtensions::GetName(static_cast<GameStateID>(77)), "77");
    // Every enumeration that offers names answers with them, not numbers.
    EXPECT_EQ(FramerokExtensions::GetName(Platform::TextAlignment::LowerRight), "LowerRight");
    EXPECT_EQ(Platform::ParseEnum<GameStateID>("PrepareToBattle"), GameStateID::PrepareToBattle);
    // Parsing is case-sensitive: a lower-case first letter already gives no value.
    EXPECT_EQ(Platform::ParseEnum<GameStateID>("prepareToBattle"), std::nullopt);
    // The name without a copy, and none for a value without one.
    EXPECT_EQ(Platform::FindName(GameStateID::MainCharacterChange), "MainCharacterChange");
    EXPECT_EQ(Platform::FindName(static_cast<GameStateID>(77)), std::nullopt);
    Platform::NumberText spare;
    EXPECT_EQ(Platform::NameOrNumber(GameStateID::MainCharacterChange, spare),
              "MainCharacterChange");
    // The fallback keeps the sign of a negative value.
    EXPECT_EQ(Platform::NameOrNumber(static_cast<GameStateID>(-77), spare), "-77");
}

TEST(FramerokExtensions, FindOrUsePrefersTheField) {
    Platform::Scene scene;
    auto& found = scene.CreateObject("A").AddComponent<Platform::Camera>();
    // Created second, so a search of the scene finds A first. Getting B back therefore shows that
    // the passed object wins over the search.
    auto& mine = scene.CreateObject("B").AddComponent<Platform::Camera>();
    EXPECT_EQ(FramerokExtensions::FindOrUse<Platform::Camera>(&mine, scene), &mine);
    EXPECT_EQ(FramerokExtensions::FindOrUse<Platform::Camera>(nullptr, scene), &found);
}

struct PercentCase {
    float value, min, max, expected;
};
class PercentOfRange : public ::testing::TestWithParam<PercentCase> {};
TEST_P(PercentOfRange, IsAnUnclampedFraction) {
    const auto c = GetParam();
    // The distance from min over the width of the range: 25 in 10 to 20 gives 15 / 10 = 1.5, and 5
    // gives -5 / 10 = -0.5.
    EXPECT_FLOAT_EQ(MathExtentions::GetPercentOfValueInRange(c.value, c.min, c.max), c.expected);
}
INSTANTIATE_TEST_SUITE_P(Math, PercentOfRange,
                         ::testing::Values(PercentCase{15, 10, 20, 0.5f},
                                           PercentCase{25, 10, 20, 1.5f},
                                           PercentCase{5, 10, 20, -0.5f},
                                           PercentCase{10, 10, 20, 0.0f}));

TEST(MathExtentions, DirectionsBetweenObjects) {
    Platform::Scene scene;
    auto& a = scene.CreateObject("A").GetTransform();
    auto& b = scene.CreateObject("B").GetTransform();
    a.SetPosition({1, 0, 1});
    b.SetPosition({4, 2, 5});
    // Target minus start: (4 - 1, 2 - 0, 5 - 1). Such small whole numbers are exact in a float, so
    // equality is fine.
    EXPECT_EQ(MathExtentions::GetDirection(a, b), glm::vec3(3, 2, 4));
    EXPECT_EQ(MathExtentions::GetDirectionIgnoreY(a, b), glm::vec3(3, 0, 4));
    // Y is dropped before normalising: (3, 0, 4) has length 5, which gives 0.6 and 0.8.
    // Normalising first would use the length of (3, 2, 4) and give about 0.557 for x.
    glm::vec3 flat = MathExtentions::GetDirectionNormalizedIgnoreY(a, b);
    EXPECT_NEAR(flat.x, 0.6f, 1e-6f);
    EXPECT_NEAR(flat.z, 0.8f, 1e-6f);
    EXPECT_NEAR(glm::length(MathExtentions::GetDirectionNormalized(a, b)), 1.0f, 1e-6f);

    // Both objects in one place leave a vector of length 0. Dividing by that length would give
    // NaN, so the helper has to answer with zero.
    b.SetPosition({1, 0, 1});
    EXPECT_EQ(MathExtentions::GetDirectionNormalized(a, b), glm::vec3(0));
    b.SetPosition({1, 5, 1});  // straight above: no horizontal direction
    EXPECT_EQ(MathExtentions::GetDirectionNormalizedIgnoreY(a, b), glm::vec3(0));
}

class NoteCommand : public Vantor::Tools::ICommand {
public:
    NoteCommand(std::string name, std::vector<std::string>& log)
        : name(std::move(name)), log(log) {}
    void Execute() override { log.push_back("do " + name); }
    void Undo() override { log.push_back("undo " + name); }

private:
    std::string name;
    // A reference, so the vector must outlive the command. The test declares its log before the
    // processor, which is therefore destroyed first.
    std::vector<std::string>& log;
};

TEST(CommandProcessor, UndoesTheOldestCommandFirst) {
    std::vector<std::string> log;
    // The 1 does not limit how many commands can be undone: both "a" and "b" are undone below.
    Vantor::Tools::CommandProcessor processor(1);
    processor.Process(std::make_shared<NoteCommand>("a", log));
    processor.Process(std::make_shared<NoteCommand>("b", log));
    // Undo runs in the order of processing, "a" before "b", unlike the usual undo stack that
    // starts with the latest.
    processor.Undo();
    processor.Undo();
    processor.Undo();  // empty: nothing
    EXPECT_THAT(log, ElementsAre("do a", "do b", "undo a", "undo b"));
}

TEST(CollisionListener, ForwardsATriggerContactWithTheOtherTransform) {
    Platform::Scene scene;
    Platform::SceneObject& zone = scene.CreateObject("Zone");
    auto& trigger = zone.AddComponent<Platform::BoxCollider>();
    trigger.SetTrigger(true);
    auto& listener = zone.AddComponent<Vantor::Tools::CollisionListener>();
    Platform::SceneObject& mover = scene.CreateObject("Mover");
    // Starts 5 units away, so no contact exists when the handlers subscribe and the enter has to
    // come from the later move.
    mover.GetTransform().SetPosition({0, 0, 5});
    mover.AddComponent<Platform::BoxCollider>();
    auto& body = mover.AddComponent<Platform::Rigidbody>();
    // Kinematic, so neither gravity nor the contact moves it; only the SetPosition calls below do.
    body.SetKinematic(true);

    std::vector<std::string> seen;
    listener.TriggerEnterEvent.Subscribe(
        [&](Platform::Transform& t) { seen.push_back("enter " + t.GetSceneObject().Name()); });
    listener.TriggetExitEvent.Subscribe(
        [&](Platform::Transform& t) { seen.push_back("exit " + t.GetSceneObject().Name()); });
    // Frames run before the first move and after each one, so that physics can step. The contact
    // lasts through the whole middle batch, yet exactly one enter is expected.
    for (int i = 0; i < 10; ++i) scene.Frame(1.0f / 60.0f);
    mover.GetTransform().SetPosition({0, 0, 0});
    for (int i = 0; i < 10; ++i) scene.Frame(1.0f / 60.0f);
    mover.GetTransform().SetPosition({0, 0, 5});
    for (int i = 0; i < 10; ++i) scene.Frame(1.0f / 60.0f);
    EXPECT_THAT(seen, ElementsAre("enter Mover", "exit Mover"));
}

using Drawers = FrameworkScene;

TEST_F(Drawers, ShowTheLiveSharedObjectsAfterStartUp) {
    AddState(GameStateID::Menu);
    Platform::SceneObject& debug = scene.CreateObject("Debug");
    // The test creates only "Debug"; the "PlayerData" and "GameData" objects looked up in it
    // appear during start-up.
    debug.AddComponent<Vantor::Tools::DatasDrawer>();
    Start();
    Platform::SceneObject* player = debug.Find("PlayerData");
    Platform::SceneObject* game = debug.Find("GameData");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(game, nullptr);
    // Compares pointers: the drawer must hold the live object itself, so that later changes show,
    // and not a snapshot.
    EXPECT_EQ(player->GetComponent<Vantor::Tools::PlayerDataDrawer>()->Data(),
              bootstrap->PlayerData());
    EXPECT_EQ(game->GetComponent<Vantor::Tools::GameDataDrawer>()->Data(), bootstrap->GameData());
}

}  // namespace
}  // namespace VantorTest
