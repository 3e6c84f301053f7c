#pragma once
// TutorialDataController: which tutorial nodes the player has completed.
//
// Construction loads the record from the preference key
// "TutorialDataController"; every CompleteNode stores it again. A stored
// text that is not a JSON object with a "CompletedNodes" list of strings is
// kept aside under "TutorialDataController.damaged" with one error, and the
// controller starts from an empty record.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "snippets/tutorial/TutorialData.h"

namespace Snippets::Tutorial {

class TutorialDataController {
public:
    static constexpr std::string_view Key = "TutorialDataController";

    TutorialDataController();

    // Appends `key` (even when already there) and stores the record.
    void CompleteNode(std::string_view key);
    bool HasKey(std::string_view key) const;
    // Forgets every completed node in memory; nothing is stored until the
    // next CompleteNode.
    void Reset();
    const std::vector<std::string>& CompletedNodes() const { return data.CompletedNodes; }

    // The record as stored: {"CompletedNodes":[...]}.
    static std::string ToJson(const TutorialData& data);
    // Throws std::invalid_argument naming the fault when `text` is not a
    // record of that shape.
    static TutorialData FromJson(std::string_view text);

private:
    TutorialData data;
    std::set<std::string, std::less<>> nodesMap;
};

}  // namespace Snippets::Tutorial
