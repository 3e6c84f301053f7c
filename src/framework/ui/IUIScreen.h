#pragma once
namespace Vantor {

// A piece of user interface that can be shown and hidden.
class IUIScreen {
public:
    virtual ~IUIScreen() = default;
    virtual void Open() = 0;
    virtual void Close() = 0;
};

}  // namespace Vantor
