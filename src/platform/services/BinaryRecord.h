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
// Records that hold text, other records or lists of records (an inventory
// of items) add three kinds of entry to the same node layout:
//     0x27, string name, string value       text
//     0x33, string name, then a node body   one nested record
//     0x34, string name, int32 count, then count unnamed nodes (0x02 ...)
// A node body is the type entry, the object number, the entries and 0x05.
// Type numbers count the classes in order of first appearance (the outer
// record's class is 0; a class keeps its number everywhere in the record);
// object numbers count every node in the order written (the outer record is
// 0). Flat records are unchanged by this: their bytes are the layout above.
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
#include <functional>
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
inline constexpr std::uint8_t String = 0x27;
inline constexpr std::uint8_t Nested = 0x33;
inline constexpr std::uint8_t List = 0x34;
}  // namespace RecordTag

// Where the class name string starts: after 0x02, 0x2F and the type number.
inline constexpr std::size_t RecordClassNameOffset = 6;

// Nested nodes deeper than this are refused on reading, so that damaged or
// hostile bytes cannot recurse the reader off the stack.
inline constexpr int MaxRecordDepth = 32;

// Builds one record. Call BeginObject, the fields, End, then Bytes. Nested
// records go between BeginNested and End; a list is BeginList with its
// count, then that many BeginElement ... End. Calls out of that order are
// programmer errors and throw std::logic_error.
class BinaryRecordWriter {
public:
    void BeginObject(std::string_view className);
    void Int(std::string_view name, std::int32_t value);
    void Float(std::string_view name, float value);
    void Bool(std::string_view name, bool value);
    void String(std::string_view name, std::string_view value);
    void BeginNested(std::string_view name, std::string_view className);
    void BeginList(std::string_view name, std::size_t count);
    void BeginElement(std::string_view className);
    void End();
    const std::vector<std::uint8_t>& Bytes() const;

private:
    enum class Stage { Empty, Fields, Done };
    struct Open {
        bool list = false;
        std::size_t remaining = 0;  // elements still to come (lists)
    };
    void BeginField(std::uint8_t tag, std::string_view name);
    void NodeBody(std::string_view className);
    void PutInt32(std::int32_t value);
    void PutString(std::string_view utf8);

    Stage stage = Stage::Empty;
    std::vector<Open> open;            // the nodes and lists being written, outermost first
    std::vector<std::string> classes;  // by type number
    std::int32_t objects = 0;
    std::vector<std::uint8_t> bytes;
};

struct BinaryRecord;

// The records held by a nested entry (exactly one) or a list entry (any
// number, in stored order).
struct RecordNodes {
    bool list = false;
    std::vector<BinaryRecord> records;
};

// One named entry of a parsed record.
struct RecordEntry {
    std::string name;
    std::variant<std::int32_t, float, bool, std::string, RecordNodes> value;
    std::size_t offset = 0;  // byte offset of the entry's tag
};

struct BinaryRecord {
    std::string className;
    std::vector<RecordEntry> entries;  // in stored order

    // The entry named `name`, or nullptr.
    const RecordEntry* Find(std::string_view name) const;
};

// Parses exactly one record that fills all of `bytes`; throws RecordError for
// truncated input, wrong start or end bytes, type or object numbers out of
// sequence, unknown tags, bad string markers or counts, malformed UTF-16, a
// bool byte other than 0 or 1, a field name stored twice, a list count
// beyond what the bytes can hold, nesting deeper than MaxRecordDepth and
// trailing bytes.
BinaryRecord ReadBinaryRecord(std::span<const std::uint8_t> bytes);

class RecordVisitor;

// A class whose fields are saved: `RecordName` is the class name stored in
// the type entry (the same text on save and load), VisitRecord lists them.
template <class T>
concept RecordFields = std::default_initializable<T> && requires(T& value, RecordVisitor& visitor) {
    { T::RecordName } -> std::convertible_to<std::string_view>;
    value.VisitRecord(visitor);
};

// A list field of records, as the visitors see it.
struct RecordListSlot {
    std::string_view className;
    std::function<std::size_t()> size;
    std::function<void(std::size_t)> resize;
    std::function<void(std::size_t, RecordVisitor&)> visitElement;
};

// The field list of a record class. Field is called once per stored field,
// in declaration order; the writer reads the values, the reader assigns them.
// A field may be a number, a bool, text, another record class or a list of
// one record class.
class RecordVisitor {
public:
    virtual ~RecordVisitor() = default;
    virtual void Field(std::string_view name, std::int32_t& value) = 0;
    virtual void Field(std::string_view name, float& value) = 0;
    virtual void Field(std::string_view name, bool& value) = 0;
    virtual void Field(std::string_view name, std::string& value) = 0;
    virtual void Nested(std::string_view name, std::string_view className,
                        const std::function<void(RecordVisitor&)>& visit) = 0;
    virtual void List(std::string_view name, RecordListSlot& slot) = 0;

    template <RecordFields T>
    void Field(std::string_view name, T& value) {
        Nested(name, T::RecordName, [&value](RecordVisitor& v) { value.VisitRecord(v); });
    }
    template <RecordFields T>
    void Field(std::string_view name, std::vector<T>& values) {
        RecordListSlot slot{
            T::RecordName, [&values] { return values.size(); },
            [&values](std::size_t n) { values.resize(n); },
            [&values](std::size_t i, RecordVisitor& v) { values[i].VisitRecord(v); }};
        List(name, slot);
    }
};

// Writes every listed field of a record.
class RecordWriteVisitor final : public RecordVisitor {
public:
    explicit RecordWriteVisitor(BinaryRecordWriter& writer) : writer(writer) {}
    using RecordVisitor::Field;
    void Field(std::string_view name, std::int32_t& value) override { writer.Int(name, value); }
    void Field(std::string_view name, float& value) override { writer.Float(name, value); }
    void Field(std::string_view name, bool& value) override { writer.Bool(name, value); }
    void Field(std::string_view name, std::string& value) override { writer.String(name, value); }
    void Nested(std::string_view name, std::string_view className,
                const std::function<void(RecordVisitor&)>& visit) override;
    void List(std::string_view name, RecordListSlot& slot) override;

private:
    BinaryRecordWriter& writer;
};

// Reads the record back in the layout it was written in: the stored entries
// must be exactly the listed fields, one each, in declaration order, each
// with its declared type (and nested records of the declared class). A
// record in any other shape (entries reordered, one missing, an unknown one
// added) is not this class's record: it throws RecordError naming the first
// difference, so it is treated as damaged rather than half-read (and then
// silently cut down by the next save). Call Finish after the field list to
// check that nothing is left over.
class RecordReadVisitor final : public RecordVisitor {
public:
    explicit RecordReadVisitor(const BinaryRecord& record) : record(record) {}
    using RecordVisitor::Field;
    void Field(std::string_view name, std::int32_t& value) override;
    void Field(std::string_view name, float& value) override;
    void Field(std::string_view name, bool& value) override;
    void Field(std::string_view name, std::string& value) override;
    void Nested(std::string_view name, std::string_view className,
                const std::function<void(RecordVisitor&)>& visit) override;
    void List(std::string_view name, RecordListSlot& slot) override;
    // Throws RecordError when stored entries are left that no field took.
    void Finish() const;

private:
    template <class V>
    void Assign(std::string_view name, V& value);
    // The stored entry for the next listed field `name`; throws when the
    // record has no more entries or the next one is another field.
    const RecordEntry& Next(std::string_view name);

    const BinaryRecord& record;
    std::size_t next = 0;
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
// Throws RecordError for bad bytes, a record of another class, or entries
// that are not the class's fields in its order and types.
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
    visitor.Finish();
    return value;
}

}  // namespace Platform
