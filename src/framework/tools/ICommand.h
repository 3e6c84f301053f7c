#pragma once
namespace Vantor::Tools {

// A change that can be done and undone.
class ICommand {
public:
    virtual ~ICommand() = default;
    virtual void Execute() = 0;
    virtual void Undo() = 0;
};

}  // namespace Vantor::Tools
