#pragma once
// FSMProcessor<TKey, TState>: a keyed state processor. It owns its states,
// knows the current one and announces every exit and entry with the key;
// the states themselves listen and act on their own key.
//
// ChangeState(key): raises OnStateExit(current key) if there is a current
// state, makes the state under `key` current, then raises OnStateEnter(key).
// A key that was never added throws std::out_of_range after the exit went
// out; the current state then stays what it was.
#include <fmt/format.h>

#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/tools/LogExtensions.h"
#include "platform/core/EnumNames.h"
#include "platform/services/Event.h"

namespace Vantor {

template <class TKey, class TState>
class FSMProcessor {
public:
    Platform::Event<TKey> OnStateEnter;
    Platform::Event<TKey> OnStateExit;

    // Adds the pair unless the key is present already (a second state under
    // the same key is ignored). Returns whether it was added.
    bool AddState(TKey key, std::shared_ptr<TState> state) {
        if (states.count(key)) return false;
        states.emplace(key, state);
        order.push_back(std::move(state));
        return true;
    }

    // The state under `key`; throws std::out_of_range when there is none.
    TState& GetState(TKey key) const {
        auto it = states.find(key);
        if (it == states.end()) throw std::out_of_range(MissingKey(key));
        return *it->second;
    }
    TState* TryGetState(TKey key) const {
        auto it = states.find(key);
        return it == states.end() ? nullptr : it->second.get();
    }
    // Every state, in the order added.
    std::vector<TState*> GetAllStates() const {
        std::vector<TState*> all;
        for (const auto& state : order) all.push_back(state.get());
        return all;
    }

    void ChangeState(TKey key) {
        if (currentState) OnStateExit.Raise(currentStateKey);
        LogChange(key);
        auto it = states.find(key);
        if (it == states.end()) throw std::out_of_range(MissingKey(key));
        currentState = it->second.get();
        currentStateKey = key;
        OnStateEnter.Raise(key);
    }

    TKey CurrentStateKey() const { return currentStateKey; }
    // nullptr until the first change.
    TState* CurrentState() const { return currentState; }

private:
    // The line is built on the stack: a state change in the middle of a
    // battle (the player's character passing to a team mate) allocates
    // nothing, however long the state's name.
    static void LogChange(const TKey& key) {
        fmt::memory_buffer line;
        fmt::format_to(std::back_inserter(line), "State changed to <color=orange>");
        AppendName(line, key);
        fmt::format_to(std::back_inserter(line), "</color>");
        Extensions::LogExtensions::Log(std::string_view(line.data(), line.size()));
    }
    // What NameOf gives, written into `out`.
    static void AppendName(fmt::memory_buffer& out, const TKey& key) {
        if constexpr (std::is_enum_v<TKey>) {
            Platform::NumberText spare;
            const std::string_view name = Platform::NameOrNumber(key, spare);
            out.append(name.data(), name.data() + name.size());
        } else {
            fmt::format_to(std::back_inserter(out), "{}", key);
        }
    }
    static std::string NameOf(const TKey& key) {
        if constexpr (std::is_enum_v<TKey>) {
            return Platform::NameOf(key);
        } else {
            return fmt::format("{}", key);
        }
    }
    static std::string MissingKey(const TKey& key) {
        return "FSMProcessor: no state under the key " + NameOf(key);
    }

    std::map<TKey, std::shared_ptr<TState>> states;
    std::vector<std::shared_ptr<TState>> order;
    TState* currentState = nullptr;
    TKey currentStateKey{};
};

}  // namespace Vantor
