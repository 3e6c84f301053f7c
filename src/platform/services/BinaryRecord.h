#pragma once
// Binary records: the stored form of flat objects such as the player's
// progress (saved as Base64 text of these bytes under a preference key).
//
// Layout of one record, all numbers little-endian:
//   0x02                                   start of an unnamed object node
//   0x2F, int32 0, string className        the type entry (type number 0)
//   int32 0                                the object number
//   per field, in declaration order:
//     0x17, string name, int32 value       integer
//     0x1F, string name, float32 value     IEEE single
//     0x2B, string name, one byte 0 or 1   bool
//   0x05                                   end of the node
// A string is the byte 0x01, an int32 count of UTF-16 code units, then the
// code units (two bytes each). Names are UTF-8 on the C++ side.
//
// Three ways in:
// - BinaryRecordWriter builds the bytes by hand;
// - ReadBinaryRecord parses bytes into a BinaryRecord (class name + entries);
// - a class that lists its fields once (RecordFields below) is saved with
//   WriteRecord and loaded with ReadRecord:
//
//     struct PlayerData {
//         static constexpr std::string_view RecordName = "Arena.PlayerData";
//         int LevelIndex = 0;
//         float Money = 0;
//         bool Vibratto = true;
//         void VisitRecord(Platform::RecordVisitor& v) {
//             v.Field("LevelIndex", LevelIndex);
//             v.Field("Money", Money);
//             v.Field("Vibratto", Vibratto);
//         }
//     };
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Platform {

// Thrown when bytes are not a valid record (or do not fit the class they are
// read into). The message says what is wrong and at which byte offset.
class RecordError : public std::runtime_error {
public:
    RecordError(const std::string& message, std::size_t offset)
        : std::runtime_error(message), offset(offset) {}
    std::size_t Offset() const { return offset; }

private:
    std::size_t offset;
};

namespace RecordTag {
inline constexpr std::uint8_t ObjectStart = 0x02;
inline constexpr std::uint8_t ObjectEnd = 0x05;
inline constexpr std::uint8_t TypeEntry = 0x2F;
inline constexpr std::uint8_t Int = 0x17;
inline constexpr std::uint8_t Float = 0x1F;
inline constexpr std::uint8_t Bool = 0x2B;
inline constexpr std::uint8_t Utf16String = 0x01;
}  // namespace RecordTag

// Where the class name string starts: after 0x02, 0x2F and the type number.
inline constexpr std::size_t RecordClassNameOffset = 6;

// Builds one record. Call BeginObject, the fields, End, then Bytes. Calls out
// of that order are programmer errors and throw std::logic_error.
class BinaryRecordWriter {
public:
    void BeginObject(std::string_view className);
    void Int(std::string_view name, std::int32_t value);
    void Float(std::string_view name, float value);
    void Bool(std::string_view name, bool value);
    void End();
    const std::vector<std::uint8_t>& Bytes() const;

private:
    enum class Stage { Empty, Fields, Done };
    void BeginField(std::uint8_t tag, std::string_view name);
    void PutInt32(std::int32_t value);
    void PutString(std::string_view utf8);

    Stage stage = Stage::Empty;
    std::vector<std::uint8_t> bytes;
};

// One named entry of a parsed record.
struct RecordEntry {
    std::string name;
    std::variant<std::int32_t, float, bool> value;
    std::size_t offset = 0;  // byte offset of the entry's tag
};

struct BinaryRecord {
    std::string className;
    std::vector<RecordEntry> entries;  // in stored order

    // The entry named `name`, or nullptr.
    const RecordEntry* Find(std::string_view name) const;
};

// Parses exactly one record that fills all of `bytes`; throws RecordError for
// truncated input, wrong start or end bytes, a non-zero type or object
// number, unknown tags, bad string markers or counts, malformed UTF-16, a
// bool byte other than 0 or 1, a field name stored twice and trailing bytes.
BinaryRecord ReadBinaryRecord(std::span<const std::uint8_t> bytes);

// The field list of a record class. Field is called once per stored field,
// in declaration order; the writer reads the values, the reader assigns them.
class RecordVisitor {
public:
    virtual ~RecordVisitor() = default;
    virtual void Field(std::string_view name, std::int32_t& value) = 0;
    virtual void Field(std::string_view name, float& value) = 0;
    virtual void Field(std::string_view name, bool& value) = 0;
};

// A class whose fields are saved: `RecordName` is the class name stored in
// the type entry (the same text on save and load), VisitRecord lists them.
template <class T>
concept RecordFields = std::default_initializable<T> && requires(T& value, RecordVisitor& visitor) {
    { T::RecordName } -> std::convertible_to<std::string_view>;
    value.VisitRecord(visitor);
};

// Writes every listed field of a record.
class RecordWriteVisitor final : public RecordVisitor {
public:
    explicit RecordWriteVisitor(BinaryRecordWriter& writer) : writer(writer) {}
    void Field(std::string_view name, std::int32_t& value) override { writer.Int(name, value); }
    void Field(std::string_view name, float& value) override { writer.Float(name, value); }
    void Field(std::string_view name, bool& value) override { writer.Bool(name, value); }

private:
    BinaryRecordWriter& writer;
};

// Assigns each listed field from the stored entry of the same name. A field
// with no stored entry keeps its value (a record saved before the field
// existed loads with the default); a stored entry of another type throws
// RecordError; stored entries no field asks for are ignored.
class RecordReadVisitor final : public RecordVisitor {
public:
    explicit RecordReadVisitor(const BinaryRecord& record) : record(record) {}
    void Field(std::string_view name, std::int32_t& value) override;
    void Field(std::string_view name, float& value) override;
    void Field(std::string_view name, bool& value) override;

private:
    template <class V>
    void Assign(std::string_view name, V& value);

    const BinaryRecord& record;
};

template <RecordFields T>
std::vector<std::uint8_t> WriteRecord(const T& value) {
    BinaryRecordWriter writer;
    writer.BeginObject(T::RecordName);
    RecordWriteVisitor visitor(writer);
    // VisitRecord takes a mutable object because the reader assigns through
    // the same list; the write visitor only reads.
    const_cast<T&>(value).VisitRecord(visitor);
    writer.End();
    return writer.Bytes();
}

// Reads a record of class T: a default T with the stored fields assigned.
// Throws RecordError for bad bytes, a record of another class, or a field
// stored with another type.
template <RecordFields T>
T ReadRecord(std::span<const std::uint8_t> bytes) {
    const BinaryRecord record = ReadBinaryRecord(bytes);
    if (record.className != std::string_view(T::RecordName)) {
        throw RecordError("bad record at byte " + std::to_string(RecordClassNameOffset) +
                              ": it holds class \"" + record.className + "\", expected \"" +
                              std::string(T::RecordName) + "\"",
                          RecordClassNameOffset);
    }
    T value{};
    RecordReadVisitor visitor(record);
    value.VisitRecord(visitor);
    return value;
}

}  // namespace Platform
