#pragma once
// CommandProcessor: runs commands and undoes them first in, first out: Undo
// takes back the oldest command still held, not the latest.
#include <deque>
#include <memory>

#include "framework/tools/ICommand.h"

namespace Vantor::Tools {

class CommandProcessor {
public:
    // `maxCount` is only a sizing hint; the queue is not bounded.
    explicit CommandProcessor(int maxCount = 16) { (void)maxCount; }

    // Queues the command, then executes it.
    void Process(std::shared_ptr<ICommand> command) {
        if (!command) return;
        commands.push_back(command);
        command->Execute();
    }
    // Removes the oldest command and undoes it; nothing when empty.
    void Undo() {
        if (commands.empty()) return;
        std::shared_ptr<ICommand> oldest = std::move(commands.front());
        commands.pop_front();
        oldest->Undo();
    }
    std::size_t Count() const { return commands.size(); }

private:
    std::deque<std::shared_ptr<ICommand>> commands;
};

}  // namespace Vantor::Tools
