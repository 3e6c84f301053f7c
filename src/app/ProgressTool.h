#pragma once
// `arena progress`: the support tool for the player's stored progress (the
// PlayerData record under "saveKey"), for a developer or a player with a
// broken save.
//
//   arena progress show              the record as JSON, all eight fields,
//                                    plus "default": true when none is stored
//   arena progress set Money=120 Vibratto=false ...
//                                    changes fields and stores the record
//                                    exactly as the game does
//   arena progress reset             deletes the record (a damaged one is
//                                    kept aside first)
//
// All take --prefs FILE to pick the preference file (the game's own by
// default). A damaged record is never overwritten: show reports it, set
// refuses, reset keeps its text aside.
#include <string>
#include <vector>

namespace CLI {
class App;
}
namespace Arena {
class PlayerData;
}

namespace Arena::App {

struct ProgressCommand {
    CLI::App* show = nullptr;
    CLI::App* set = nullptr;
    CLI::App* reset = nullptr;
    std::vector<std::string> assignments;  // FIELD=VALUE for set

    bool Parsed() const;
};

// Adds `progress` and its three subcommands to the command line; `command`
// receives the parse and must outlive it.
void AddProgressCommands(CLI::App& app, ProgressCommand& command);

// Runs the parsed subcommand; the preference file is already open. Output
// goes to stdout, problems to the log; returns the process exit code.
int RunProgressCommand(const ProgressCommand& command);

// The pieces, for tests: the stored record as JSON text (empty when it is
// damaged), and one FIELD=VALUE change of a record (the error text, empty
// when the change was made).
std::string ProgressAsJson();
std::string ApplyProgressAssignment(Arena::PlayerData& data, const std::string& assignment);

}  // namespace Arena::App
