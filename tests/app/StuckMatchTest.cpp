// A match that runs out of game time is reported as stuck, with what every
// character was doing, so the cause can be found without a debugger.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/MatchRunner.h"
#include "data/PlayerData.h"
#include "framework/bootstrap/PlayerDataInstaller.h"
#include "platform/services/Preferences.h"
#include "support/TestSupport.h"

namespace {

TEST(StuckMatch, RunningOutOfTimeIsAnErrorThatListsEveryCharacter) {
    TestSupport::TempDir dir;
    Platform::Preferences::Open(dir.Path() / "prefs.json");
    Arena::PlayerData data;
    data.TutorialCompleted = true;  // Level 1: a battle of several seconds
    Vantor::PlayerDataInstaller::Save(data);

    TestSupport::LogCapture log;
    Arena::App::MatchOptions options;
    options.maxMatchSeconds = 4.0;  // the lobby and countdown take about 3
    EXPECT_EQ(Arena::App::RunMatches(options), 1);

    ASSERT_TRUE(log.HasErrorContaining("match 1 did not end within 4 s of game time"));
    auto listed = std::count_if(log.Lines().begin(), log.Lines().end(), [](const std::string& l) {
        return l.find("matches:   ") == 0 && l.find(": team ") != std::string::npos &&
               l.find(", at (") != std::string::npos && l.find("agent ") != std::string::npos;
    });
    EXPECT_GE(listed, 2) << "the player's character and the others";
    Platform::Preferences::Open({});  // memory only again before the folder goes
}

}  // namespace
