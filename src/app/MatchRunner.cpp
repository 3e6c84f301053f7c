/*
 * Plays matches back to back without a window, prints progress and a summary, and can write a JSON
 * line per match. A scene load marks the border between matches: the load callback sets the
 * current watch aside and makes a new one, and the main loop notices the change after the frame. A
 * watch begins its record once the bootstrap has started and completes it when GameEndEvent fires,
 * so that event must come before the reload. A match over the time limit, a reload without the
 * event or an asset error stops the run with status 1.
 */
#include "app/MatchRunner.h"

#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/Autopilot.h"
#include "characters/UnitBase.h"
#include "characters/UnitStateMachine.h"
#include "flow/LevelLoadingSystem.h"
#include "framework/bootstrap/Bootstrap.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneList.h"
#include "platform/scene/SceneObject.h"
#include "teams/SwapTeamSystem.h"

namespace Arena::App {
namespace {

constexpr float FrameTime = 1.0f / 60.0f;

// What one finished match reports. The outcome fields keep these defaults until the game's end
// event fills them in, so a record is written out only after its match has ended.
struct MatchRecord {
    int match = 0;
    std::string level;
    bool hard = false;
    bool tutorial = false;
    bool win = false;
    double gameSeconds = 0.0;
    int conversions = 0;
    float moneyBefore = 0.0f;
    float moneyAfter = 0.0f;
    int levelIndexAfter = 0;

    nlohmann::ordered_json Json() const {
        return {{"match", match},
                {"level", level},
                {"hard", hard},
                {"tutorial", tutorial},
                {"outcome", win ? "win" : "loss"},
                {"game_seconds", gameSeconds},
                {"conversions", conversions},
                {"money_before", moneyBefore},
                {"money_after", moneyAfter},
                {"level_index_after", levelIndexAfter}};
    }
};

// One match as it plays: what it started from, and the taps it owes.
class MatchWatch {
public:
    explicit MatchWatch(int number) { record.match = number; }

    // After every frame of the match's scene.
    void AfterFrame() {
        // Counted even before the bootstrap has started, so the game time runs from the scene load
        // and a match that fails to start can still reach the time limit.
        frames += 1;
        auto* bootstrap = Vantor::Bootstrap::Instance();
        if (!bootstrap || !bootstrap->Started()) return;
        if (!started) Begin(*bootstrap);
        CheckTeams(*bootstrap->GameData());
    }

    // Milliseconds are plenty, and keep the report free of float noise.
    double GameSeconds() const {
        // Rounds to a thousandth of a second: 100 frames are 1666.67 ms, which round to 1667 and
        // give 1.667.
        return std::round(static_cast<double>(frames) * 1000.0 / 60.0) / 1000.0;
    }
    bool Ended() const { return ended; }
    const MatchRecord& Record() const { return record; }

private:
    // Runs once, on the first frame that finds the bootstrap started, to read the money before the
    // match's reward changes it. The subscription keeps a pointer to this watch, so the watch must
    // stay at one address; moving the unique_ptr that holds it does not change that.
    void Begin(Vantor::Bootstrap& bootstrap) {
        started = true;
        record.tutorial = !bootstrap.PlayerData()->TutorialCompleted;
        record.moneyBefore = bootstrap.PlayerData()->Money;
        // The end of a match is its restart: GameRestart raises this just
        // before the scene goes, with the outcome and the reward in place.
        bootstrap.GameEndEvent.Subscribe([this] { End(); });
    }

    void End() {
        auto* bootstrap = Vantor::Bootstrap::Instance();
        // Only the first end event counts, so a second one cannot overwrite the record. Without a
        // bootstrap there is nothing to read, and the match stays marked as not ended.
        if (ended || !bootstrap) return;
        ended = true;
        const Arena::GameData& game = *bootstrap->GameData();
        const Arena::PlayerData& progress = *bootstrap->PlayerData();
        record.win = game.PlayerWin;
        record.hard = game.HardMode;
        record.level = LevelPath();
        record.gameSeconds = GameSeconds();
        if (auto* swap = bootstrap->TryGetSystem<SwapTeamSystem>())
            record.conversions = swap->Conversions();
        record.moneyAfter = progress.Money;
        record.levelIndexAfter = progress.LevelIndex;
    }

    // Every character stands in exactly one team list, the one of its team:
    // a conversion that lost or doubled someone would show here first.
    void CheckTeams(const Arena::GameData& game) {
        // A unit of team 2 found in lists 1 and 2 gives lists 2 and own true, which is an error;
        // one found only in list 1 gives lists 1 and own false, an error too.
        for (const auto& unitRef : game.UnitBases) {
            const UnitBase* unit = unitRef.Get();
            if (!unit) continue;
            int lists = 0;
            bool own = false;
            for (const auto& [team, members] : game.UnitsInTeam)
                for (const auto& member : members)
                    if (member.Get() == unit) {
                        ++lists;
                        own = own || team == unit->TeamID();
                    }
            // The flag limits this to one error a match; a unit in the wrong list would otherwise
            // be logged again in each frame.
            if ((lists != 1 || !own) && !reportedTeams) {
                reportedTeams = true;
                Platform::Log::Error("matches",
                                     "match {} at {:.2f} s: [{}] of team {} is in {} team lists{}",
                                     record.match, GameSeconds(), unit->GetSceneObject().Path(),
                                     unit->TeamID(), lists, own ? "" : ", not in its own");
            }
        }
    }

    static std::string LevelPath() {
        auto* loading = LevelLoadingSystem::Find();
        return loading ? loading->LevelName() : std::string();
    }

    MatchRecord record;
    long long frames = 0;
    bool started = false;
    bool ended = false;
    bool reportedTeams = false;
};

struct Totals {
    int wins = 0;
    int losses = 0;
    double gameSeconds = 0.0;
};

void PrintProgress(bool terminal, const MatchRecord& r, int total, const Totals& totals) {
    if (!terminal) {
        std::printf("match %d/%d: %s%s%s %s in %.1f s, %d conversions, money %g -> %g\n", r.match,
                    total, r.level.c_str(), r.hard ? " (hard)" : "",
                    r.tutorial ? " (tutorial)" : "", r.win ? "won" : "lost", r.gameSeconds,
                    r.conversions, r.moneyBefore, r.moneyAfter);
        std::fflush(stdout);
        return;
    }
    constexpr int Width = 30;
    // Whole-number division rounds down: match 3 of 8 gives 3 * 30 / 8 = 11 marks and 19 dots. A
    // total of 0 shows a full bar instead of dividing by zero.
    const int filled = total > 0 ? r.match * Width / total : Width;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(Width - filled), '.');
    std::printf("\r[%s] %d/%d matches, %d won, %d lost", bar.c_str(), r.match, total, totals.wins,
                totals.losses);
    // The carriage return redraws one line in place, so the line is broken only after the last
    // match, leaving the summary a line of its own.
    if (r.match == total) std::printf("\n");
    std::fflush(stdout);
}

// What every character was doing when a match ran out of time, one
// information line each (shown with -v), so a stuck battle can be told
// apart: who is left standing, in which state, walking where.
void LogField(Platform::Scene& scene) {
    for (UnitBase* unit : scene.FindAll<UnitBase>()) {
        glm::vec3 at = unit->GetTransform().Position();
        std::string state = "none";
        if (UnitStateMachine* brain = unit->UnitStateMachine.Get())
            state = Platform::NameOf(brain->currentState);
        std::string walk = "no agent";
        if (Platform::NavMeshAgent* agent = unit->NavMeshAgent.Get()) {
            glm::vec3 to = agent->destination();
            walk =
                fmt::format("agent {}{}, {}, speed {:.2f}, to ({:.2f}, {:.2f}), {:.2f} left",
                            agent->IsActiveAndEnabled() ? "on" : "off",
                            agent->isOnNavMesh() ? "" : " (off the mesh)",
                            agent->pathPending() ? "planning"
                            : agent->hasPath()   ? "on a path"
                                                 : "no path",
                            glm::length(agent->velocity()), to.x, to.z, agent->remainingDistance());
        }
        Platform::Log::Info("matches", "  {}: team {}, {}{}, at ({:.2f}, {:.2f}), {}",
                            unit->GetSceneObject().Path(), unit->TeamID(), state,
                            unit->Fallen ? ", fallen" : "", at.x, at.z, walk);
    }
}

}  // namespace

int RunMatches(const MatchOptions& options) {
    std::ofstream report;
    if (!options.reportPath.empty()) {
        // Opened before the first match, so a path that cannot be written ends the run at once
        // with 2 rather than after the play. Truncating drops what the file held before.
        report.open(options.reportPath, std::ios::out | std::ios::trunc);
        if (!report) {
            std::fprintf(stderr, "arena: --report %s: cannot write the file\n",
                         options.reportPath.c_str());
            return 2;
        }
    }
    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    const auto wallStart = std::chrono::steady_clock::now();

    Platform::SceneList scenes(options.scenes);
    std::unique_ptr<MatchWatch> watch;
    // Nothing is drawn: effects that only show are not simulated.
    Platform::EffectsUndrawn undrawn;
    Autopilot autopilot;
    int number = 0;
    // The match that just ended stays readable until its record is written.
    std::unique_ptr<MatchWatch> ended;
    scenes.OnSceneLoaded = [&](Platform::Scene&) {
        // Keeps the old watch alive past the load, since the loop still holds a plain pointer to
        // it and reads its record after the frame. On the first load there is no old watch and
        // ended stays null.
        ended = std::move(watch);
        watch = std::make_unique<MatchWatch>(++number);
    };

    Totals totals;
    float firstMoney = 0.0f;
    std::optional<MatchRecord> last;
    int exitCode = 0;
    try {
        scenes.Load(0);
        while (true) {
            // Taken before the frame so that a load inside it shows as a different pointer
            // afterwards. The old watch is still held by ended, so the new one cannot be given the
            // same address.
            MatchWatch* playing = watch.get();
            Platform::Input::BeginFrame();
            autopilot.Step(*scenes.Current());
            scenes.Frame(FrameTime);
            if (watch.get() == playing) {
                playing->AfterFrame();
                if (playing->GameSeconds() > options.maxMatchSeconds) {
                    Platform::Log::Error(
                        "matches",
                        "match {} did not end within {} s of game time (-v lists the characters)",
                        number, options.maxMatchSeconds);
                    LogField(*scenes.Current());
                    exitCode = 1;
                    break;
                }
                continue;
            }
            // The scene was reloaded: the match before has ended.
            if (!playing->Ended()) {
                Platform::Log::Error("matches", "match {} ended without the game's restart",
                                     playing->Record().match);
                exitCode = 1;
                break;
            }
            const MatchRecord& r = playing->Record();
            if (r.match == 1) firstMoney = r.moneyBefore;
            (r.win ? totals.wins : totals.losses) += 1;
            totals.gameSeconds += r.gameSeconds;
            // Flushed per match: a run that is stopped keeps what it played.
            if (report) report << r.Json().dump() << std::endl;
            PrintProgress(terminal, r, options.matches, totals);
            // Copied, because the watch that owns the record is freed at the next scene load.
            last = r;
            // By now the next match's scene has been loaded; it is left unplayed.
            if (r.match >= options.matches) break;
        }
    } catch (const Platform::AssetError& error) {
        for (const auto& problem : error.Problems()) Platform::Log::Error("scenes", "{}", problem);
        exitCode = 1;
    }
    // The watch outlives this call, so an end event raised while quitting still finds the object
    // its subscription points to.
    scenes.NotifyApplicationQuit();
    watch.reset();

    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // A match cut off by the time limit is in neither total, so it counts as not played, and the
    // money shown is that of the last match that ended.
    const int played = totals.wins + totals.losses;
    std::printf(
        "matches: %d played, %d won, %d lost; money %g -> %g; level index %d; game time %.1f s, "
        "wall "
        "time %.1f s, real-time factor %.1f\n",
        played, totals.wins, totals.losses, firstMoney, last ? last->moneyAfter : firstMoney,
        last ? last->levelIndexAfter : 0, totals.gameSeconds, wall,
        wall > 0 ? totals.gameSeconds / wall : 0.0);
    // An error logged without stopping the run, such as a unit in the wrong team list, still makes
    // the status 1.
    if (Platform::Log::ErrorCount() > 0) exitCode = 1;
    return exitCode;
}

}  // namespace Arena::App
