// Records holding text, nested records and lists of records: the layout
// byte for byte, the round trip, and what damaged nesting is refused with.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/BinaryRecord.h"
#include "platform/services/Random.h"

namespace Platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// VisitRecord serves both directions: the writer takes the values from the fields and the reader
// fills them in. The order of the Field calls is the order in the bytes, and RecordName is stored
// with the record, so changing either breaks BagBytes.
struct Entry {
    static constexpr std::string_view RecordName = "E";
    std::string id;
    float count = 0;
    void VisitRecord(RecordVisitor& v) {
        v.Field("id", id);
        v.Field("count", count);
    }
};

struct Bag {
    static constexpr std::string_view RecordName = "B";
    std::int32_t version = 0;
    std::vector<Entry> entries;
    Entry best;
    void VisitRecord(RecordVisitor& v) {
        v.Field("version", version);
        v.Field("entries", entries);
        v.Field("best", best);
    }
};

// Hand-written from the layout: B{version 2, entries [E{"a", 1}], best E{"", 0}}.
// clang-format off
const Bytes BagBytes = {
    0x02, 0x2F, 0, 0, 0, 0, 0x01, 1, 0, 0, 0, 'B', 0, 0, 0, 0, 0,           // 0: B, type 0, object 0
    0x17, 0x01, 7, 0, 0, 0, 'v', 0, 'e', 0, 'r', 0, 's', 0, 'i', 0, 'o', 0, 'n', 0, 2, 0, 0, 0,
    0x34, 0x01, 7, 0, 0, 0, 'e', 0, 'n', 0, 't', 0, 'r', 0, 'i', 0, 'e', 0, 's', 0, 1, 0, 0, 0,
    0x02, 0x2F, 1, 0, 0, 0, 0x01, 1, 0, 0, 0, 'E', 0, 1, 0, 0, 0,           // E, type 1, object 1
    0x27, 0x01, 2, 0, 0, 0, 'i', 0, 'd', 0, 0x01, 1, 0, 0, 0, 'a', 0,
    0x1F, 0x01, 5, 0, 0, 0, 'c', 0, 'o', 0, 'u', 0, 'n', 0, 't', 0, 0x00, 0x00, 0x80, 0x3F,
    0x05,
    0x33, 0x01, 4, 0, 0, 0, 'b', 0, 'e', 0, 's', 0, 't', 0,
    0x2F, 1, 0, 0, 0, 0x01, 1, 0, 0, 0, 'E', 0, 2, 0, 0, 0,                 // E again: type 1, object 2
    0x27, 0x01, 2, 0, 0, 0, 'i', 0, 'd', 0, 0x01, 0, 0, 0, 0,
    0x1F, 0x01, 5, 0, 0, 0, 'c', 0, 'o', 0, 'u', 0, 'n', 0, 't', 0, 0, 0, 0, 0,
    0x05,
    0x05,
};
// clang-format on

Bag SmallBag() {
    Bag bag;
    bag.version = 2;
    bag.entries = {Entry{"a", 1.0f}};
    return bag;
}

TEST(NestedRecordTest, WriterProducesTheLayoutAndReaderGivesItBack) {
    EXPECT_EQ(WriteRecord(SmallBag()), BagBytes);
    const Bag back = ReadRecord<Bag>(BagBytes);
    EXPECT_EQ(back.version, 2);
    ASSERT_EQ(back.entries.size(), 1u);
    EXPECT_EQ(back.entries[0].id, "a");
    EXPECT_EQ(back.entries[0].count, 1.0f);
}

TEST(NestedRecordTest, TextAndListsRoundTrip) {
    Bag bag;
    // These ids use characters of one to four bytes in UTF-8, and the first has none at all.
    // Comparing by index checks the order of the list as well.
    for (const char* id : {"", "Stone", "ÄÖ ✓ 𝄞"}) bag.entries.push_back(Entry{id, 2.5f});
    bag.best = Entry{"wood", -1.0f};
    const Bag back = ReadRecord<Bag>(WriteRecord(bag));
    ASSERT_EQ(back.entries.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(back.entries[i].id, bag.entries[i].id);
    EXPECT_EQ(back.best.id, "wood");
    EXPECT_EQ(back.best.count, -1.0f);
    EXPECT_TRUE(ReadRecord<Bag>(WriteRecord(Bag{})).entries.empty());
}

struct Damage {
    const char* name;
    // Offset in BagBytes of the first overwritten byte. The whole replacement must fit inside
    // BagBytes, because bytes are overwritten in place and the size stays the same.
    std::size_t at;
    Bytes replacement;
    // A part of the expected error message, so that a refusal for some other reason fails the
    // case.
    const char* mention;
};

class DamagedNestingTest : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedNestingTest, IsRefusedWithAClearMessage) {
    Bytes bytes = BagBytes;
    const Damage& d = GetParam();
    for (std::size_t i = 0; i < d.replacement.size(); ++i) bytes[d.at + i] = d.replacement[i];
    try {
        ReadRecord<Bag>(bytes);
        FAIL() << "accepted";
    } catch (const RecordError& e) {
        EXPECT_NE(std::string(e.what()).find(d.mention), std::string::npos) << e.what();
        EXPECT_LE(e.Offset(), bytes.size());
    }
}

// Offsets refer to BagBytes and move when it changes: 61 is the count of entries, 67 the class
// number of the first E, 78 its object number and 135 the class number inside best.
// RecordOfAnotherClass takes the next free class number, 2, so the numbering stays right and only
// the name F is wrong. The case names become test names and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedNestingTest,
    ::testing::Values(
        Damage{"ListCountBeyondTheBytes", 61, {0xFF, 0xFF, 0, 0}, "claims 65535"},
        Damage{"NegativeListCount", 61, {0xFF, 0xFF, 0xFF, 0xFF}, "claims -1"},
        Damage{"ElementWithoutStartByte", 65, {0x03}, "list element"},
        Damage{"NewClassSkipsANumber", 67, {2}, "expected 1"},
        Damage{"ObjectNumberOutOfOrder", 78, {5}, "expected 1"},
        Damage{"RecordOfAnotherClass", 135, {2, 0, 0, 0, 0x01, 1, 0, 0, 0, 'F'}, "class \"F\""},
        Damage{"ListWhereARecordIsDeclared", 120, {0x34}, "list"}),
    [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

TEST(NestedRecordTest, NestingBeyondTheLimitIsRefusedNotRecursedInto) {
    // A list holding a list holding ... far deeper than any record of ours.
    Bytes bytes = {0x02, 0x2F, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0};
    std::int32_t object = 1;
    // Each round adds a nameless list of one nameless record, 25 bytes with its object number.
    // Object numbers run on from 1, and the 10001 closing bytes match the outer record and the
    // 10000 inner ones, so depth is the only thing to refuse.
    for (int depth = 0; depth < 10000; ++depth) {
        bytes.insert(bytes.end(), {0x34, 0x01, 0, 0, 0, 0,    1, 0, 0, 0, 0x02,
                                   0x2F, 0,    0, 0, 0, 0x01, 0, 0, 0, 0});
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(object >> (8 * i)));
        ++object;
    }
    bytes.resize(bytes.size() + 10001, 0x05);
    try {
        ReadBinaryRecord(bytes);
        FAIL() << "accepted";
    } catch (const RecordError& e) {
        EXPECT_NE(std::string(e.what()).find("deeper than"), std::string::npos) << e.what();
    }
}

TEST(NestedRecordTest, RandomDamageIsRefusedOrParsedButNeverReadOutOfBounds) {
    // Fixed seed values make every run damage the same bytes. Only RecordError is caught, so any
    // other exception fails the test.
    Pcg32 random(7, 3);
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = BagBytes;
        // The condition draws a new number before every pass, so one to four bytes are
        // overwritten.
        for (int e = 0; e < 1 + static_cast<int>(random.Next() % 4); ++e) {
            const std::size_t at = random.Next() % bytes.size();
            bytes[at] = static_cast<std::uint8_t>(random.Next());
        }
        try {
            ReadBinaryRecord(bytes);
        } catch (const RecordError& e) {
            ASSERT_LE(e.Offset(), bytes.size());
        }
    }
}

TEST(NestedRecordTest, WriterMisuseFailsLoudly) {
    BinaryRecordWriter writer;
    writer.BeginObject("B");
    writer.BeginList("l", 1);
    EXPECT_THROW(writer.Int("x", 1), std::logic_error) << "a list holds records only";
    // The list still lacks its element. A refused call must leave the writer as it was, because
    // writing goes on afterwards.
    EXPECT_THROW(writer.End(), std::logic_error);
    writer.BeginElement("E");
    writer.End();
    EXPECT_THROW(writer.BeginElement("E"), std::logic_error) << "more elements than counted";
    // This closes B. The list has its one promised element and needs no End of its own.
    writer.End();
    EXPECT_NO_THROW(writer.Bytes());
}

}  // namespace
}  // namespace Platform
