#pragma once
// SaveExtension: a value stored under a preference key as one string: the
// Base64 text (RFC 4648, "=" padding, no line breaks) of its binary record
// (see platform/services/BinaryRecord.h for the byte layout).
//
// The record is read back in the layout it is written in (the class's
// fields, once each, in declaration order). A stored value that cannot be
// read so (an integer, not Base64, not a record, a record of another class,
// entries reordered, missing or unknown) is never lost: it is copied aside under
// "<key>.damaged" (or "<key>.damaged-2", ... when that one is taken by other
// text), one error naming the key and the fault is logged, and the caller's
// default is used. The damaged entry under `key` itself is replaced by the
// next Save.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/services/BinaryRecord.h"

namespace Vantor::Extensions {

class SaveExtension {
public:
    SaveExtension() = delete;

    enum class LoadResult { Loaded, Missing, Damaged };

    template <Platform::RecordFields T>
    static void Save(const T& value, std::string_view key) {
        StoreBytes(Platform::WriteRecord(value), key);
    }

    // The stored value, or `defaultValue` when the key is missing or its
    // record is damaged. The default is never written.
    template <Platform::RecordFields T>
    static T Load(std::string_view key, T defaultValue) {
        T loaded{};
        if (LoadInto(key, loaded) == LoadResult::Loaded) return loaded;
        return defaultValue;
    }

    // Fills `target` from the stored record. On Missing or Damaged `target`
    // is left as it was, also when the record fails half-way. For classes that cannot be moved
    // (shared records such as PlayerData).
    template <Platform::RecordFields T>
    static LoadResult LoadInto(std::string_view key, T& target) {
        std::string fault;
        LoadResult result = Peek(key, target, fault);
        if (result == LoadResult::Damaged) KeepAside(key, fault);
        return result;
    }

    // As LoadInto, but changes nothing in the store: a damaged record is
    // only described in `fault`. For tools that inspect a save.
    template <Platform::RecordFields T>
    static LoadResult Peek(std::string_view key, T& target, std::string& fault) {
        std::vector<std::uint8_t> bytes;
        LoadResult found = ReadBytes(key, bytes, fault);
        if (found != LoadResult::Loaded) return found;
        try {
            Platform::BinaryRecord record = Platform::ReadBinaryRecord(bytes);
            if (record.className != std::string_view(T::RecordName))
                throw Platform::RecordError("it holds a record of class \"" + record.className +
                                                "\", expected \"" + std::string(T::RecordName) +
                                                "\"",
                                            Platform::RecordClassNameOffset);
            // A trial read first, so a type fault half-way leaves `target` whole.
            T trial{};
            Platform::RecordReadVisitor trialReader(record);
            trial.VisitRecord(trialReader);
            trialReader.Finish();
            Platform::RecordReadVisitor reader(record);
            target.VisitRecord(reader);
        } catch (const Platform::RecordError& error) {
            fault = error.what();
            return LoadResult::Damaged;
        }
        return LoadResult::Loaded;
    }

    // Copies the text under `key` aside (see above) and logs one error with
    // `fault`. Returns the key it was kept under.
    static std::string KeepAside(std::string_view key, std::string_view fault);

    // The key a damaged text of `key` was (or would be) kept under.
    static std::string AsideKeyFor(std::string_view key);

private:
    static void StoreBytes(const std::vector<std::uint8_t>& bytes, std::string_view key);
    // Missing, Loaded (bytes filled) or Damaged (not Base64; `fault` says why).
    static LoadResult ReadBytes(std::string_view key, std::vector<std::uint8_t>& bytes,
                                std::string& fault);
};

}  // namespace Vantor::Extensions
