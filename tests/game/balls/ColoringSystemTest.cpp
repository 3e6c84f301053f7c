// Team colours: the match start, conversions, balls, and a colour table
// that lacks a team or lists one twice.
#include "game/balls/BallsFixture.h"

namespace BallsTest {
namespace {

using Platform::Material;

class Coloring : public BallsWorld {
protected:
    static Material& Body(UnitBase& u) { return u.SkinnedMeshRenderer->GetMaterial(); }
    // The fallback of -1 matches no team colour, so a property that was never written fails the
    // comparison instead of passing by chance.
    static void ExpectColour(const Material& m, const Platform::Color& c) {
        for (auto name :
             {Material::MainColor, Material::Tint, Material::TopColor, Material::FoamColor})
            EXPECT_EQ(m.GetColor(name, Platform::Color(-1)), c) << name;
    }
    void Paint(Material* m, std::int32_t team) {
        Platform::SignalHub::Get<ColoringSignal>()->Dispatch(m, team);
    }
    // Differs from 1 and from the player's saturation, so a value that survives painting can be
    // told from both values the system writes.
    static constexpr float Authored = 0.7f;  // marks "left unchanged"
};

// Covers the three outcomes at match start: the player's body gets the raised saturation, a
// team-mate keeps what its material had, and other teams get 1.
TEST_F(Coloring, AtMatchStartEveryBodyShowsItsTeamAndThePlayerStandsOut) {
    UnitBase& player = Character("Player", 0, {0, 0, 0}, true);
    UnitBase& mate = Character("Mate", 0, {2, 0, 0});
    UnitBase& red = Character("Red", 1, {4, 0, 0});
    UnitBase& green = Character("Green", 2, {6, 0, 0});
    // The marker has to be in place before EnterLoading, since that is when the bodies are
    // painted.
    for (UnitBase* u : {&player, &mate, &red, &green})
        Body(*u).SetFloat(Material::Saturation, Authored);
    Start();
    EnterLoading();
    EXPECT_FLOAT_EQ(Body(player).GetFloat(Material::Saturation), ColoringSystem::PlayerSaturation);
    EXPECT_FLOAT_EQ(Body(mate).GetFloat(Material::Saturation), Authored);
    EXPECT_FLOAT_EQ(Body(red).GetFloat(Material::Saturation), 1.0f);
    EXPECT_FLOAT_EQ(Body(green).GetFloat(Material::Saturation), 1.0f);
    ExpectColour(Body(player), Blue);
    ExpectColour(Body(mate), Blue);
    ExpectColour(Body(red), Red);
    ExpectColour(Body(green), Green);
}

TEST_F(Coloring, ConversionsRepaintWithTheRightSaturation) {
    UnitBase& player = Character("Player", 0, {0, 0, 0}, true);
    UnitBase& mate = Character("Mate", 0, {2, 0, 0});
    UnitBase& red = Character("Red", 1, {4, 0, 0});
    Start();
    EnterLoading();

    // An enemy converted into the player's team: blue, and it keeps 1.
    Paint(&Body(red), 0);
    red.SetTeamID(0);
    ExpectColour(Body(red), Blue);
    EXPECT_FLOAT_EQ(Body(red).GetFloat(Material::Saturation), 1.0f);

    // The player's character converted into team 2 is painted before its
    // team changes: green at 1. The team-mate taking over is the player's
    // body now: 1.2.
    Paint(&Body(player), 2);
    player.SetTeamID(2);
    ExpectColour(Body(player), Green);
    EXPECT_FLOAT_EQ(Body(player).GetFloat(Material::Saturation), 1.0f);
    // The player reference moves before the mate is painted, because the raised saturation goes to
    // whichever body is the player's at that moment.
    game->Player = Platform::Ref<UnitBase>(&mate);
    Paint(&Body(mate), 0);
    EXPECT_FLOAT_EQ(Body(mate).GetFloat(Material::Saturation), ColoringSystem::PlayerSaturation);
}

TEST_F(Coloring, BallsOfOtherTeamsGetSaturationOneAndThePlayersTeamKeepsItsOwn) {
    Character("Player", 0, {0, 0, 0}, true);
    BallSpawner& own = Spawner(0, {3, 0, 0});
    BallSpawner& enemy = Spawner(1, {-3, 0, 0});
    // Both balls come from one pool: mark the template value first.
    Start();
    EnterLoading();
    Material& ownBall = own.BallSlot->MeshRenderer->GetMaterial();
    Material& enemyBall = enemy.BallSlot->MeshRenderer->GetMaterial();
    EXPECT_FLOAT_EQ(enemyBall.GetFloat(Material::Saturation), 1.0f);
    // The enemy ball's 1 was already checked. The own ball is now marked and painted again, so an
    // unchanged 0.7 shows that saturation was left alone while the colour was still applied.
    ownBall.SetFloat(Material::Saturation, Authored);
    Paint(&ownBall, 0);
    EXPECT_FLOAT_EQ(ownBall.GetFloat(Material::Saturation), Authored);
    ExpectColour(ownBall, Blue);
    ExpectColour(enemyBall, Red);
    // Each ball needs its own material instance; with a shared one, painting the second would
    // recolour the first.
    EXPECT_NE(&ownBall, &enemyBall);
}

TEST_F(Coloring, TheFirstEntryOfATeamWinsAndATeamWithoutColourIsReportedOnce) {
    // The table now starts with Blue for team 0, then black for team 0, then Red for team 1. A
    // lookup that let the last entry win would paint black.
    config.TeamColors.insert(config.TeamColors.begin() + 1, TeamColor({0, 0, 0, 1}, 0));
    Character("Player", 0, {0, 0, 0}, true);
    Start();
    EnterLoading();
    Material m;
    Paint(&m, 0);
    ExpectColour(m, Blue);

    // Only the main colour is set beforehand, so a Tint that is still absent afterwards proves
    // that nothing was written.
    Material untouched;
    untouched.SetColor(Material::MainColor, Green);
    // The table ends at team 3, so 7 has no entry. Two paints for it and one with a null material
    // must leave exactly one error in the log.
    Paint(&untouched, 7);
    Paint(&untouched, 7);
    Paint(nullptr, 0);
    EXPECT_EQ(untouched.GetColor(Material::MainColor), Green) << "no guessed colour";
    EXPECT_FALSE(untouched.HasColor(Material::Tint));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("team 7"), std::string::npos) << log.Errors()[0];
}

}  // namespace
}  // namespace BallsTest
