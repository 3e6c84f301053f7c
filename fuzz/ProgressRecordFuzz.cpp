// The stored progress: Base64 text, then the binary record of PlayerData.
// Properties: no input crashes, leaks or hangs; damage is a RecordError or a
// Base64Error and nothing else; a record that reads writes back to a record
// that reads the same.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "data/PlayerData.h"
#include "platform/services/Base64.h"
#include "platform/services/BinaryRecord.h"

namespace {

void ReadRecord(const std::vector<std::uint8_t>& bytes) {
    Arena::PlayerData data;
    try {
        Platform::BinaryRecord record = Platform::ReadBinaryRecord(bytes);
        Platform::RecordReadVisitor reader(record);
        data.VisitRecord(reader);
    } catch (const Platform::RecordError&) {
        return;
    }
    const std::vector<std::uint8_t> written = Platform::WriteRecord(data);
    Arena::PlayerData again;
    try {
        Platform::BinaryRecord record = Platform::ReadBinaryRecord(written);
        Platform::RecordReadVisitor reader(record);
        again.VisitRecord(reader);
    } catch (const Platform::RecordError& error) {
        Fuzz::Fail(std::string("a record the game wrote does not read back: ") + error.what());
    }
    if (Platform::WriteRecord(again) != written) Fuzz::Fail("a record changed on its way back");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ReadRecord(std::vector<std::uint8_t>(data, data + size));
    try {
        ReadRecord(Platform::Base64::Decode(Fuzz::Text(data, size)));
    } catch (const Platform::Base64Error&) {
    }
    return 0;
}
