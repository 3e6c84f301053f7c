#pragma once
// TutorialData: the stored record of the step tutorial, the keys of the
// completed nodes in completion order. Stored as the JSON text
// {"CompletedNodes": ["Intro", "Keys"]} under "TutorialDataController".
#include <string>
#include <vector>

namespace Snippets::Tutorial {

struct TutorialData {
    std::vector<std::string> CompletedNodes;
};

}  // namespace Snippets::Tutorial
