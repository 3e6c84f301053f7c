#pragma once
// Builds stored-record bytes and Base64 text straight from the documented
// layout, independently of the code under test, so a test can tell whether
// the game writes (and reads) exactly that layout.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace TestSupport {

class LayoutBytes {
public:
    explicit LayoutBytes(const std::string& className) {
        bytes = {0x02, 0x2F};
        Int32(0);
        String(className);
        Int32(0);
    }
    LayoutBytes& Int(const std::string& name, std::int32_t value) {
        bytes.push_back(0x17);
        String(name);
        Int32(value);
        return *this;
    }
    LayoutBytes& Float(const std::string& name, float value) {
        bytes.push_back(0x1F);
        String(name);
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        Int32(static_cast<std::int32_t>(bits));
        return *this;
    }
    LayoutBytes& Bool(const std::string& name, bool value) {
        bytes.push_back(0x2B);
        String(name);
        bytes.push_back(value ? 1 : 0);
        return *this;
    }
    std::vector<std::uint8_t> End() const {
        auto out = bytes;
        out.push_back(0x05);
        return out;
    }

private:
    void Int32(std::int32_t value) {
        auto u = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    // ASCII names only: each character becomes one UTF-16 code unit.
    void String(const std::string& text) {
        bytes.push_back(0x01);
        Int32(static_cast<std::int32_t>(text.size()));
        for (char c : text) {
            bytes.push_back(static_cast<std::uint8_t>(c));
            bytes.push_back(0);
        }
    }
    std::vector<std::uint8_t> bytes;
};

inline std::string Base64Of(const std::vector<std::uint8_t>& data) {
    static const char* alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < data.size(); i += 3) {
        std::uint32_t n = static_cast<std::uint32_t>(data[i]) << 16;
        if (i + 1 < data.size()) n |= static_cast<std::uint32_t>(data[i + 1]) << 8;
        if (i + 2 < data.size()) n |= data[i + 2];
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < data.size() ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < data.size() ? alphabet[n & 63] : '=';
    }
    return out;
}

// The values of a PlayerData record, with the record's defaults.
struct ProgressValues {
    std::int32_t LevelIndex = 0, FakeLevelIndex = 0;
    float Money = 0;
    bool FirstLaunchInGameForSDK = false, TutorialCompleted = false, Vibratto = true,
         LastGameIsWin = false, FirstLevelsCicle = false;
};

// A PlayerData record in the stored layout: the eight entries in order.
inline std::vector<std::uint8_t> ProgressRecord(
    const ProgressValues& v, const std::string& className = "Arena.PlayerData, arena_data") {
    return LayoutBytes(className)
        .Int("LevelIndex", v.LevelIndex)
        .Int("FakeLevelIndex", v.FakeLevelIndex)
        .Float("Money", v.Money)
        .Bool("FirstLaunchInGameForSDK", v.FirstLaunchInGameForSDK)
        .Bool("TutorialCompleted", v.TutorialCompleted)
        .Bool("Vibratto", v.Vibratto)
        .Bool("LastGameIsWin", v.LastGameIsWin)
        .Bool("FirstLevelsCicle", v.FirstLevelsCicle)
        .End();
}

}  // namespace TestSupport
