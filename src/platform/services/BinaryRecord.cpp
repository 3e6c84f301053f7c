/*
 * Turns objects into the tagged byte layout and back. On the way out, a write visitor drives the
 * writer, whose stack of open nodes and lists decides which call is allowed next. On the way in, a
 * cursor with bounds checks parses the bytes recursively into a tree of records, and only then
 * does a read visitor walk that tree in the class's field order. Writer and parser number classes
 * and objects by the same rule, so a change to one needs the matching change in the other.
 */
#include "platform/services/BinaryRecord.h"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "platform/services/TextEncoding.h"

namespace Platform {

// ---- writer ------------------------------------------------------------------

void BinaryRecordWriter::BeginObject(std::string_view className) {
    // A finished writer is refused too: its class and object numbers continue from the first
    // record, while a new record has to start at 0.
    if (stage != Stage::Empty) {
        throw std::logic_error(
            "BinaryRecordWriter::BeginObject: a writer holds one record; use a new writer");
    }
    bytes.push_back(RecordTag::ObjectStart);
    NodeBody(className);
    open.push_back({});
    stage = Stage::Fields;
}

// Writes the head that outer, nested and list nodes share. The start byte is left to the caller
// because a nested record has none; its tag and name stand there instead. The fields come from
// later calls and the end byte from End.
void BinaryRecordWriter::NodeBody(std::string_view className) {
    // A class keeps the number it got at its first appearance.
    std::size_t number = 0;
    while (number < classes.size() && classes[number] != className) ++number;
    // A class "Bag" holding two "Item" elements gets type numbers 0, 1, 1 and object numbers 0, 1,
    // 2.
    if (number == classes.size()) classes.emplace_back(className);
    bytes.push_back(RecordTag::TypeEntry);
    PutInt32(static_cast<std::int32_t>(number));
    PutString(className);
    PutInt32(objects++);
}

void BinaryRecordWriter::String(std::string_view name, std::string_view value) {
    BeginField(RecordTag::String, name);
    PutString(value);
}

void BinaryRecordWriter::BeginNested(std::string_view name, std::string_view className) {
    // BeginField has to run while the enclosing node is still on top of the stack, since it checks
    // that node; the new node is pushed only after its head is written.
    BeginField(RecordTag::Nested, name);
    NodeBody(className);
    open.push_back({});
}

void BinaryRecordWriter::BeginList(std::string_view name, std::size_t count) {
    // The count is stored as an int32. Checking it before BeginField means a refused list leaves
    // no bytes behind.
    if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::invalid_argument("BinaryRecordWriter: list too long");
    }
    BeginField(RecordTag::List, name);
    PutInt32(static_cast<std::int32_t>(count));
    // An empty list is complete as it stands; no element will close it.
    if (count > 0) open.push_back({true, count});
}

void BinaryRecordWriter::BeginElement(std::string_view className) {
    // While an element is being written, its own node is on top of the stack and not the list, so
    // a second BeginElement before End fails here as well.
    if (stage != Stage::Fields || open.empty() || !open.back().list || open.back().remaining == 0) {
        throw std::logic_error(
            "BinaryRecordWriter::BeginElement: only inside BeginList, as many times as its count");
    }
    // Counted when the element starts, so that the End closing the last element already finds 0
    // and can close the list with it.
    --open.back().remaining;
    bytes.push_back(RecordTag::ObjectStart);
    NodeBody(className);
    open.push_back({});
}

void BinaryRecordWriter::Int(std::string_view name, std::int32_t value) {
    BeginField(RecordTag::Int, name);
    PutInt32(value);
}

void BinaryRecordWriter::Float(std::string_view name, float value) {
    BeginField(RecordTag::Float, name);
    // The bit pattern goes out as an integer and so shares its byte order: 1.0f is 0x3F800000,
    // stored as 00 00 80 3F.
    PutInt32(std::bit_cast<std::int32_t>(value));
}

void BinaryRecordWriter::Bool(std::string_view name, bool value) {
    BeginField(RecordTag::Bool, name);
    bytes.push_back(value ? 1 : 0);
}

void BinaryRecordWriter::End() {
    if (stage != Stage::Fields) {
        throw std::logic_error("BinaryRecordWriter::End: call BeginObject first, and End once");
    }
    // The Fields stage implies that at least one node is open, so back() is valid here.
    if (open.back().list) {
        throw std::logic_error("BinaryRecordWriter::End: a list is closed by its last element");
    }
    bytes.push_back(RecordTag::ObjectEnd);
    // Once the last element is popped, its list is on top with nothing remaining and goes too, so
    // the node holding the list accepts fields again. If elements are still due, the list stays on
    // top and BeginField refuses fields until the next BeginElement.
    open.pop_back();
    // A list closes itself with its last element.
    while (!open.empty() && open.back().list && open.back().remaining == 0) open.pop_back();
    // The stack runs empty only when the outer node closes; from then on the writer accepts no
    // more calls that add bytes.
    if (open.empty()) stage = Stage::Done;
}

const std::vector<std::uint8_t>& BinaryRecordWriter::Bytes() const {
    if (stage != Stage::Done) {
        throw std::logic_error("BinaryRecordWriter::Bytes: the record is not finished; call End");
    }
    // The reference points into the writer and ends with it; WriteRecord returns a copy for that
    // reason.
    return bytes;
}

void BinaryRecordWriter::BeginField(std::uint8_t tag, std::string_view name) {
    // Before BeginObject the stack is empty, so the stage has to be tested before back() is
    // touched. A list on top means an element must be opened first, because list elements carry no
    // names.
    if (stage != Stage::Fields || open.back().list) {
        throw std::logic_error(fmt::format(
            "BinaryRecordWriter: field \"{}\" written outside BeginObject ... End", name));
    }
    bytes.push_back(tag);
    PutString(name);
}

void BinaryRecordWriter::PutInt32(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    // Lowest byte first: 258 is 0x102 and becomes 02 01 00 00. The unsigned copy makes the shifts
    // plain bit moves for negative values too, so -1 becomes four FF bytes.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back((bits >> shift) & 0xFF);
}

void BinaryRecordWriter::PutString(std::string_view utf8) {
    // The text is converted first because the count ahead of it is in UTF-16 units, which can
    // differ from the number of UTF-8 bytes: "é" is two bytes but one unit.
    std::u16string units;
    try {
        units = Utf8ToUtf16(utf8);
    } catch (const TextEncodingError& e) {
        throw std::invalid_argument(
            fmt::format("BinaryRecordWriter: text \"{}\": {}", utf8, e.what()));
    }
    if (units.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::invalid_argument("BinaryRecordWriter: text too long");
    }
    bytes.push_back(RecordTag::Utf16String);
    PutInt32(static_cast<std::int32_t>(units.size()));
    for (char16_t unit : units) {
        bytes.push_back(unit & 0xFF);
        bytes.push_back(unit >> 8);
    }
}

// ---- reader ------------------------------------------------------------------

namespace {

// Reads forward through the bytes; every read checks the remaining length
// first, so no input can make it read out of bounds.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : bytes(bytes) {}

    std::size_t Offset() const { return pos; }
    // pos moves only after a length check, so it never passes the end and this subtraction cannot
    // wrap.
    std::size_t Remaining() const { return bytes.size() - pos; }
    bool AtEnd() const { return pos == bytes.size(); }

    // Callers pass the offset where the faulty item began, since pos may already be past it. As it
    // never returns, String needs no return after its catch block.
    [[noreturn]] void Fail(std::size_t at, const std::string& what) const {
        throw RecordError(fmt::format("bad record at byte {}: {}", at, what), at);
    }

    void Need(std::size_t count, std::string_view what) const {
        // Compares with what is left instead of computing pos + count, which could overflow for a
        // huge count.
        if (bytes.size() - pos < count) {
            Fail(pos, fmt::format("the record is cut off in {}: {} bytes needed, {} left", what,
                                  count, bytes.size() - pos));
        }
    }

    std::uint8_t Byte(std::string_view what) {
        Need(1, what);
        return bytes[pos++];
    }

    void Expect(std::uint8_t expected, std::string_view what) {
        const std::size_t at = pos;
        const std::uint8_t found = Byte(what);
        if (found != expected) {
            Fail(at, fmt::format("expected 0x{:02X} ({}), found 0x{:02X}", expected, what, found));
        }
    }

    std::int32_t Int32(std::string_view what) {
        Need(4, what);
        std::uint32_t bits = 0;
        // Each byte is widened to unsigned before the shift; a plain int shifted by 24 could run
        // into its sign bit.
        for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(bytes[pos + i]) << (8 * i);
        pos += 4;
        return static_cast<std::int32_t>(bits);
    }

    void ExpectZero(std::string_view what) {
        const std::size_t at = pos;
        const std::int32_t value = Int32(what);
        if (value != 0) Fail(at, fmt::format("{} is {}; only 0 is used", what, value));
    }

    std::string String(std::string_view what) {
        const std::size_t at = pos;
        const std::uint8_t marker = Byte(what);
        if (marker != RecordTag::Utf16String) {
            Fail(at, fmt::format("{} starts with 0x{:02X}; only UTF-16 strings (0x01) are stored",
                                 what, marker));
        }
        const std::size_t countAt = pos;
        const std::int32_t count = Int32(what);
        // A negative count is ruled out before the cast, and the remainder is halved so that the
        // count need not be doubled. With 7 bytes left, at most 3 units pass. This must come
        // before the allocation below, or a damaged count could ask for gigabytes; it also covers
        // the unchecked reads in the loop.
        if (count < 0 || static_cast<std::size_t>(count) > (bytes.size() - pos) / 2) {
            Fail(countAt, fmt::format("{} claims {} UTF-16 units, but only {} bytes remain", what,
                                      count, bytes.size() - pos));
        }
        std::u16string units(static_cast<std::size_t>(count), u'\0');
        for (char16_t& unit : units) {
            unit = static_cast<char16_t>(bytes[pos] | (bytes[pos + 1] << 8));
            pos += 2;
        }
        try {
            return Utf16ToUtf8(units);
        } catch (const TextEncodingError& e) {
            // The units start 4 bytes after the count and take 2 bytes each: with the count at
            // byte 10, an error offset of 3 is reported as 10 + 4 + 6 = 20.
            Fail(countAt + 4 + 2 * e.Offset(), fmt::format("{}: {}", what, e.what()));
        }
    }

private:
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
};

// Type and object numbers as the reader meets them (see the header).
struct Numbering {
    // One instance is passed by reference through the whole recursion, so the numbers run across
    // the complete record and do not restart in each node.
    std::vector<std::string> classes;
    std::int32_t objects = 0;
};

// The smallest node: 0x02, the type entry with an empty name, the object
// number and 0x05. A list count beyond remaining / this is a lie.
constexpr std::size_t SmallestNodeBytes = 1 + (1 + 4 + 1 + 4) + 4 + 1;

// Declared ahead because ReadEntry and ReadNodeBody call each other: an entry can hold nodes, and
// a node holds entries.
BinaryRecord ReadNodeBody(Cursor& in, Numbering& numbering, int depth);

// The reading counterpart of NodeBody. The stored type number can be judged only after the class
// name that follows it is read, so its offset is kept for the error message.
void ReadTypeAndObject(Cursor& in, Numbering& numbering, BinaryRecord& record) {
    in.Expect(RecordTag::TypeEntry, "the tag of the type entry");
    const std::size_t typeAt = in.Offset();
    const std::int32_t type = in.Int32("the type number");
    // The outer record must carry 0 before its name is even read: that is the
    // flat layout every stored record starts with.
    if (numbering.classes.empty() && type != 0)
        in.Fail(typeAt, fmt::format("the type number is {}; only 0 is used", type));
    record.className = in.String("the class name");
    const auto known =
        std::find(numbering.classes.begin(), numbering.classes.end(), record.className);
    // For a new name the search stops at the end, which gives the next free number. With "Bag" and
    // "Item" known, "Item" must carry 1 and a first "Coin" must carry 2.
    const auto expected = static_cast<std::int32_t>(known - numbering.classes.begin());
    if (type != expected) {
        in.Fail(typeAt, fmt::format("the type number of class \"{}\" is {}; expected {}",
                                    record.className, type, expected));
    }
    if (known == numbering.classes.end()) numbering.classes.push_back(record.className);
    const std::size_t objectAt = in.Offset();
    const std::int32_t object = in.Int32("the object number");
    if (object != numbering.objects) {
        in.Fail(objectAt, numbering.objects == 0
                              ? fmt::format("the object number is {}; only 0 is used", object)
                              : fmt::format("the object number is {}; expected {}", object,
                                            numbering.objects));
    }
    // Counted before the node's entries are read, so a parent gets its number ahead of the records
    // inside it, as in the writer.
    ++numbering.objects;
}

// The caller has already consumed the tag, so its offset comes in as `at`; the name and the value
// are still to be read.
RecordEntry ReadEntry(Cursor& in, std::uint8_t tag, std::size_t at, Numbering& numbering,
                      int depth) {
    RecordEntry entry;
    entry.offset = at;
    entry.name = in.String("a field name");
    // There is no default case because ReadNodeBody lets only tags accepted by KnownTag through. A
    // new tag belongs in both switches: if it were only in KnownTag, the entry would come back as
    // integer 0 with its value bytes unread.
    switch (tag) {
        case RecordTag::Int:
            entry.value = in.Int32("an integer value");
            break;
        case RecordTag::Float:
            entry.value = std::bit_cast<float>(in.Int32("a float value"));
            break;
        case RecordTag::Bool: {
            const std::size_t valueAt = in.Offset();
            const std::uint8_t b = in.Byte("a bool value");
            if (b > 1) {
                in.Fail(valueAt, fmt::format("bool field \"{}\" holds 0x{:02X}; expected 0 or 1",
                                             entry.name, b));
            }
            entry.value = b == 1;
            break;
        }
        case RecordTag::String:
            entry.value = in.String("a text value");
            break;
        case RecordTag::Nested: {
            RecordNodes nodes;
            // No start byte is expected here, unlike for list elements. Exactly one record is
            // stored, which RecordReadVisitor::Nested relies on.
            nodes.records.push_back(ReadNodeBody(in, numbering, depth + 1));
            entry.value = std::move(nodes);
            break;
        }
        case RecordTag::List: {
            const std::size_t countAt = in.Offset();
            const std::int32_t count = in.Int32("a list count");
            // The smallest node takes 16 bytes, so 40 remaining bytes can hold at most 2 elements.
            // A false count is reported at once, at its own offset, and not as a cut-off somewhere
            // inside the list.
            if (count < 0 || static_cast<std::size_t>(count) > in.Remaining() / SmallestNodeBytes) {
                in.Fail(countAt,
                        fmt::format("list \"{}\" claims {} records, but only {} bytes remain",
                                    entry.name, count, in.Remaining()));
            }
            RecordNodes nodes;
            nodes.list = true;
            for (std::int32_t i = 0; i < count; ++i) {
                in.Expect(RecordTag::ObjectStart, "the start byte of a list element");
                nodes.records.push_back(ReadNodeBody(in, numbering, depth + 1));
            }
            entry.value = std::move(nodes);
            break;
        }
    }
    return entry;
}

bool KnownTag(std::uint8_t tag) {
    switch (tag) {
        case RecordTag::Int:
        case RecordTag::Float:
        case RecordTag::Bool:
        case RecordTag::String:
        case RecordTag::Nested:
        case RecordTag::List:
            return true;
        default:
            return false;
    }
}

// From the type entry to the end byte of one node.
BinaryRecord ReadNodeBody(Cursor& in, Numbering& numbering, int depth) {
    // The outer record has depth 0, so 32 levels below it are accepted and the 33rd is refused
    // before any of its bytes are read.
    if (depth > MaxRecordDepth) {
        in.Fail(in.Offset(), fmt::format("records nested deeper than {} levels", MaxRecordDepth));
    }
    BinaryRecord record;
    ReadTypeAndObject(in, numbering, record);
    // Local to this node: a nested record may use the same field names as the record around it.
    std::unordered_set<std::string> seen;
    for (;;) {
        const std::size_t at = in.Offset();
        const std::uint8_t tag = in.Byte("a field tag or the end of the node");
        if (tag == RecordTag::ObjectEnd) break;
        // Tested before the name is read, so a stray byte is reported as an unknown tag and not as
        // a broken string.
        if (!KnownTag(tag)) {
            in.Fail(at, fmt::format("unknown tag 0x{:02X}; expected 0x17 (integer), 0x1F (float), "
                                    "0x2B (bool), 0x27 (text), 0x33 (record), 0x34 (list) "
                                    "or 0x05 (end of node)",
                                    tag));
        }
        RecordEntry entry = ReadEntry(in, tag, at, numbering, depth);
        if (!seen.insert(entry.name).second) {
            in.Fail(at, fmt::format("field \"{}\" is stored twice", entry.name));
        }
        record.entries.push_back(std::move(entry));
    }
    return record;
}

}  // namespace

BinaryRecord ReadBinaryRecord(std::span<const std::uint8_t> bytes) {
    Cursor in(bytes);
    in.Expect(RecordTag::ObjectStart, "the start byte of the object node");
    Numbering numbering;
    BinaryRecord record = ReadNodeBody(in, numbering, 0);
    // The outer end byte must be the last one, so two records in a row are refused even if each is
    // well formed.
    if (!in.AtEnd()) {
        in.Fail(in.Offset(), fmt::format("{} trailing byte(s) after the end of the node",
                                         bytes.size() - in.Offset()));
    }
    return record;
}

const RecordEntry* BinaryRecord::Find(std::string_view name) const {
    // Parsed records have no duplicate names, so the first match is the only one. The pointer
    // leads into `entries` and is lost when that vector changes.
    for (const RecordEntry& entry : entries) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

// ---- reading into a class ------------------------------------------------------

namespace {

template <class V>
constexpr std::string_view KindName() {
    if constexpr (std::is_same_v<V, std::int32_t>) return "an integer";
    if constexpr (std::is_same_v<V, float>) return "a float";
    if constexpr (std::is_same_v<V, bool>) return "a bool";
    if constexpr (std::is_same_v<V, std::string>) return "a text";
    if constexpr (std::is_same_v<V, RecordNodes>) return "records";
}

std::string_view StoredKindName(const RecordEntry& entry) {
    // Nested records and lists share one variant type, so only the flag can tell them apart in a
    // message.
    if (const auto* nodes = std::get_if<RecordNodes>(&entry.value))
        return nodes->list ? "a list of records" : "a record";
    return std::visit([](const auto& v) { return KindName<std::decay_t<decltype(v)>>(); },
                      entry.value);
}

}  // namespace

template <class V>
void RecordReadVisitor::Assign(std::string_view name, V& value) {
    const RecordEntry& entry = Next(name);
    // The stored type has to match exactly, with no conversion: an integer entry does not fill a
    // float field. On a mismatch `value` keeps what it had.
    if (const V* stored = std::get_if<V>(&entry.value)) {
        value = *stored;
        return;
    }
    throw RecordError(
        fmt::format("bad record at byte {}: field \"{}\" of {} is stored as {}, but "
                    "the class declares {}",
                    entry.offset, name, record.className, StoredKindName(entry), KindName<V>()),
        entry.offset);
}

// Takes entries strictly in sequence and never searches ahead. If a class lists LevelIndex then
// Money but Money is stored first, the first call already throws and names both fields.
const RecordEntry& RecordReadVisitor::Next(std::string_view name) {
    if (next >= record.entries.size()) {
        // The end byte follows the last entry; a record without entries ends
        // right after its object number.
        throw RecordError(fmt::format("bad record: field \"{}\" of {} is missing (the record "
                                      "holds {} of the class's fields)",
                                      name, record.className, record.entries.size()),
                          0);
    }
    const RecordEntry& entry = record.entries[next];
    if (entry.name != name) {
        throw RecordError(
            fmt::format("bad record at byte {}: field \"{}\" of {} is stored where \"{}\" "
                        "belongs (fields are stored once each, in the class's order)",
                        entry.offset, entry.name, record.className, name),
            entry.offset);
    }
    ++next;
    return entry;
}

void RecordReadVisitor::Finish() const {
    if (next < record.entries.size()) {
        // Only the first leftover entry is named, even if several follow it.
        const RecordEntry& extra = record.entries[next];
        throw RecordError(fmt::format("bad record at byte {}: field \"{}\" is not a field of {}",
                                      extra.offset, extra.name, record.className),
                          extra.offset);
    }
}

void RecordReadVisitor::Field(std::string_view name, std::int32_t& value) {
    Assign(name, value);
}
void RecordReadVisitor::Field(std::string_view name, float& value) {
    // Read into a local so that the caller's field is left unchanged when the stored number is
    // refused below.
    float stored = value;
    Assign(name, stored);
    // No field of a stored record means infinity or "not a number"; such a
    // value only comes from damage, and would spread through every sum.
    if (!std::isfinite(stored)) {
        // Assign has already moved past the entry, so it is looked up again by name to get its
        // offset.
        const RecordEntry* entry = record.Find(name);
        const std::size_t at = entry ? entry->offset : 0;
        throw RecordError(fmt::format("bad record at byte {}: field \"{}\" of {} holds {}, not a "
                                      "finite number",
                                      at, name, record.className, stored),
                          at);
    }
    value = stored;
}
void RecordReadVisitor::Field(std::string_view name, bool& value) {
    Assign(name, value);
}
void RecordReadVisitor::Field(std::string_view name, std::string& value) {
    Assign(name, value);
}

namespace {

// The records of `entry`, which must be stored as a nested record (list =
// false) or a list, each of class `className`.
const RecordNodes& NodesOf(const BinaryRecord& record, const RecordEntry& entry, bool list,
                           std::string_view className) {
    const auto* nodes = std::get_if<RecordNodes>(&entry.value);
    // The flag is compared as well, because a list of one record and a nested record otherwise
    // look the same in memory.
    if (nodes == nullptr || nodes->list != list) {
        throw RecordError(
            fmt::format("bad record at byte {}: field \"{}\" of {} is stored as {}, "
                        "but the class declares {}",
                        entry.offset, entry.name, record.className, StoredKindName(entry),
                        list ? "a list of records" : "a record"),
            entry.offset);
    }
    // Every class name is checked before the caller reads any element. An empty list passes, as it
    // has no element to compare.
    for (const BinaryRecord& element : nodes->records) {
        if (element.className != className) {
            throw RecordError(
                fmt::format("bad record at byte {}: field \"{}\" of {} holds a record of class "
                            "\"{}\", expected \"{}\"",
                            entry.offset, entry.name, record.className, element.className,
                            className),
                entry.offset);
        }
    }
    return *nodes;
}

}  // namespace

void RecordReadVisitor::Nested(std::string_view name, std::string_view className,
                               const std::function<void(RecordVisitor&)>& visit) {
    const RecordNodes& nodes = NodesOf(record, Next(name), false, className);
    // The inner record needs its own reader, because the position in this one belongs to the outer
    // entries. For the same reason it needs its own Finish; the outer one does not look inside
    // nested records.
    RecordReadVisitor reader(nodes.records.front());
    visit(reader);
    reader.Finish();
}

void RecordReadVisitor::List(std::string_view name, RecordListSlot& slot) {
    const RecordNodes& nodes = NodesOf(record, Next(name), true, slot.className);
    // The target must have its final size before elements are visited by index. Resizing also
    // drops surplus elements, so the result has the stored length whatever the list held before.
    slot.resize(nodes.records.size());
    for (std::size_t i = 0; i < nodes.records.size(); ++i) {
        RecordReadVisitor reader(nodes.records[i]);
        slot.visitElement(i, reader);
        reader.Finish();
    }
}

// ---- writing a class ---------------------------------------------------------------

void RecordWriteVisitor::Nested(std::string_view name, std::string_view className,
                                const std::function<void(RecordVisitor&)>& visit) {
    writer.BeginNested(name, className);
    // The same visitor serves the inner record, since the writer's stack keeps track of the
    // nesting; reading needs a separate visitor for each record.
    visit(*this);
    writer.End();
}

void RecordWriteVisitor::List(std::string_view name, RecordListSlot& slot) {
    // Taken once, because the count is written ahead of the elements; the list must keep its size
    // while they are visited.
    const std::size_t count = slot.size();
    writer.BeginList(name, count);
    for (std::size_t i = 0; i < count; ++i) {
        writer.BeginElement(slot.className);
        slot.visitElement(i, *this);
        // Closes the element, and after the last one the list too, so no End follows the loop.
        // With a count of 0 the loop is skipped and BeginList has left nothing open.
        writer.End();
    }
}

}  // namespace Platform
