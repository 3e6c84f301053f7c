/*
 * Checks the binary record format from both ends: the writer's exact bytes, and what the reader
 * accepts, returns or refuses. A record built by hand anchors the layout, so that writer and
 * reader cannot drift together unnoticed. Tests of ReadBinaryRecord look at the generic list of
 * entries, while tests of ReadRecord also match that list against the fields a struct declares in
 * VisitRecord. Refusals are expected as RecordError with a byte offset or a telling message,
 * misuse of the writer as a standard logic error. A writer needs BeginObject, then the fields,
 * then End, before Bytes may be called.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/services/BinaryRecord.h"
#include "platform/services/Random.h"

namespace Platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The game's progress record, as it will be declared.
struct PlayerData {
    // This text is stored in the record as the class name and compared on reading. Its 16
    // characters also enter the offset expected in FieldStoredWithAnotherTypeIsAnError.
    static constexpr std::string_view RecordName = "Arena.PlayerData";
    int LevelIndex = 0;
    int FakeLevelIndex = 0;
    float Money = 0;
    bool FirstLaunchInGameForSDK = false;
    bool TutorialCompleted = false;
    // The one flag that starts as true, so the round-trip test saves false to tell a loaded value
    // from the default.
    bool Vibratto = true;
    bool LastGameIsWin = false;
    bool FirstLevelsCicle = false;

    // One list serves both WriteRecord and ReadRecord. The order of the calls is the stored order,
    // and the quoted names are what the record holds, so reordering or renaming here makes records
    // that are already written unreadable.
    void VisitRecord(RecordVisitor& v) {
        v.Field("LevelIndex", LevelIndex);
        v.Field("FakeLevelIndex", FakeLevelIndex);
        v.Field("Money", Money);
        v.Field("FirstLaunchInGameForSDK", FirstLaunchInGameForSDK);
        v.Field("TutorialCompleted", TutorialCompleted);
        v.Field("Vibratto", Vibratto);
        v.Field("LastGameIsWin", LastGameIsWin);
        v.Field("FirstLevelsCicle", FirstLevelsCicle);
    }
};
// Stops the build, before any test runs, if PlayerData no longer meets what the record functions
// ask of a class.
static_assert(RecordFields<PlayerData>);

// Class "P" with A = 0x01020304 (integer), M = 12.5 (float), V = true (bool),
// written out byte by byte from the layout.
// clang-format off
const Bytes SmallRecord = {
    0x02,                                // 0: start of an object node
    0x2F, 0x00, 0x00, 0x00, 0x00,        // 1: type entry, type number 0
    0x01, 0x01, 0x00, 0x00, 0x00,  'P', 0x00,  // 6: class name "P"
    0x00, 0x00, 0x00, 0x00,              // 13: object number 0
    0x17, 0x01, 0x01, 0x00, 0x00, 0x00, 'A', 0x00,  // 17: integer field "A"
    0x04, 0x03, 0x02, 0x01,              // 25: 0x01020304
    0x1F, 0x01, 0x01, 0x00, 0x00, 0x00, 'M', 0x00,  // 29: float field "M"
    0x00, 0x00, 0x48, 0x41,              // 37: 12.5f = 0x41480000
    0x2B, 0x01, 0x01, 0x00, 0x00, 0x00, 'V', 0x00,  // 41: bool field "V"
    0x01,                                // 49: true
    0x05,                                // 50: end of the node
};
// clang-format on

Bytes WriteSmallRecord() {
    // The calls mirror SmallRecord entry by entry; a change to one needs the same change in the
    // other.
    BinaryRecordWriter writer;
    writer.BeginObject("P");
    writer.Int("A", 0x01020304);
    writer.Float("M", 12.5f);
    writer.Bool("V", true);
    writer.End();
    return writer.Bytes();
}

TEST(BinaryRecordTest, WriterProducesTheLayoutByteForByte) {
    EXPECT_EQ(WriteSmallRecord(), SmallRecord);
}

TEST(BinaryRecordTest, ReaderParsesTheHandBuiltRecord) {
    const BinaryRecord record = ReadBinaryRecord(SmallRecord);
    EXPECT_EQ(record.className, "P");
    // An assertion that ends the test, because the lines below index the three entries without a
    // check.
    ASSERT_EQ(record.entries.size(), 3u);
    EXPECT_EQ(record.entries[0].name, "A");
    // std::get throws if the variant holds another type, so this checks the stored type as well as
    // the value.
    EXPECT_EQ(std::get<std::int32_t>(record.entries[0].value), 0x01020304);
    // An entry's offset is that of its tag: 1 start byte, 5 for the type entry, 7 for the class
    // name and 4 for the object number make 17.
    EXPECT_EQ(record.entries[0].offset, 17u);
    EXPECT_EQ(record.entries[1].name, "M");
    EXPECT_EQ(std::get<float>(record.entries[1].value), 12.5f);
    EXPECT_EQ(record.entries[2].name, "V");
    EXPECT_EQ(std::get<bool>(record.entries[2].value), true);
    // Find gives a pointer to the element inside entries, not to a copy, and null for an unknown
    // name.
    EXPECT_EQ(record.Find("M"), &record.entries[1]);
    EXPECT_EQ(record.Find("missing"), nullptr);
}

TEST(BinaryRecordTest, NegativeAndSpecialValuesRoundTrip) {
    BinaryRecordWriter writer;
    writer.BeginObject("Values");
    writer.Int("min", INT32_MIN);
    writer.Int("minusOne", -1);
    writer.Float("negativeZero", -0.0f);
    // Rounds to the smallest positive float, a subnormal, so any flushing to zero on the way would
    // show.
    writer.Float("tiny", 1e-45f);
    writer.Float("infinity", std::numeric_limits<float>::infinity());
    writer.Bool("off", false);
    writer.End();
    const BinaryRecord record = ReadBinaryRecord(writer.Bytes());
    EXPECT_EQ(std::get<std::int32_t>(record.Find("min")->value), INT32_MIN);
    EXPECT_EQ(std::get<std::int32_t>(record.Find("minusOne")->value), -1);
    // Negative zero compares equal to zero, so only the sign bit can prove that it survived.
    EXPECT_TRUE(std::signbit(std::get<float>(record.Find("negativeZero")->value)));
    EXPECT_EQ(std::get<float>(record.Find("tiny")->value), 1e-45f);
    EXPECT_EQ(std::get<float>(record.Find("infinity")->value),
              std::numeric_limits<float>::infinity());
    EXPECT_EQ(std::get<bool>(record.Find("off")->value), false);
}

TEST(BinaryRecordTest, NonAsciiNamesAreStoredAsUtf16) {
    // "Ü" is one unit (0x00DC); the emoji is a surrogate pair (D83C DFAE).
    BinaryRecordWriter writer;
    writer.BeginObject("\xC3\x9C");
    writer.Bool("\xF0\x9F\x8E\xAE", true);
    writer.End();
    const Bytes& bytes = writer.Bytes();
    // The class name starts at 6: marker, four bytes of count and one two-byte unit take 7 bytes,
    // which ends it at 13.
    const Bytes className(bytes.begin() + 6, bytes.begin() + 13);
    EXPECT_EQ(className, (Bytes{0x01, 0x01, 0x00, 0x00, 0x00, 0xDC, 0x00}));
    // The object number fills 13 to 16 and the tag is at 17, so the field name starts at 18. Its
    // count is 2 for a single character, because units are counted, and each unit is stored low
    // byte first.
    const Bytes fieldName(bytes.begin() + 18, bytes.begin() + 27);
    EXPECT_EQ(fieldName, (Bytes{0x01, 0x02, 0x00, 0x00, 0x00, 0x3C, 0xD8, 0xAE, 0xDF}));

    const BinaryRecord record = ReadBinaryRecord(bytes);
    EXPECT_EQ(record.className, "\xC3\x9C");
    EXPECT_EQ(record.entries.at(0).name, "\xF0\x9F\x8E\xAE");
}

TEST(BinaryRecordTest, PlayerDataRoundTripsThroughItsFieldList) {
    PlayerData saved;
    saved.Money = 12.5f;
    saved.LevelIndex = 3;
    saved.FakeLevelIndex = 17;
    saved.Vibratto = false;
    saved.TutorialCompleted = true;
    const Bytes bytes = WriteRecord(saved);

    const PlayerData loaded = ReadRecord<PlayerData>(bytes);
    EXPECT_EQ(loaded.Money, 12.5f);
    EXPECT_EQ(loaded.LevelIndex, 3);
    EXPECT_EQ(loaded.FakeLevelIndex, 17);
    EXPECT_FALSE(loaded.Vibratto);
    EXPECT_TRUE(loaded.TutorialCompleted);
    // Never set above, so this shows that an untouched field comes back unchanged too.
    EXPECT_FALSE(loaded.FirstLevelsCicle);

    // The entries are stored in declaration order under the class name.
    const BinaryRecord record = ReadBinaryRecord(bytes);
    EXPECT_EQ(record.className, "Arena.PlayerData");
    std::vector<std::string> names;
    for (const RecordEntry& entry : record.entries) names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"LevelIndex", "FakeLevelIndex", "Money",
                                               "FirstLaunchInGameForSDK", "TutorialCompleted",
                                               "Vibratto", "LastGameIsWin", "FirstLevelsCicle"}));
}

// A record is read back in the layout it is written in; any other shape is
// not this class's record.
struct P {
    // The same name as the hand-built class "P", so the shape tests get past the class name and
    // fail on the fields.
    static constexpr std::string_view RecordName = "P";
    int A = 0;
    float M = 0;
    bool V = false;
    void VisitRecord(RecordVisitor& v) {
        v.Field("A", A);
        v.Field("M", M);
        v.Field("V", V);
    }
};

struct ShapeCase {
    const char* name;
    // Writes just the fields; the test itself opens and closes the object, so each case differs
    // from a good record only in its entries.
    std::function<void(BinaryRecordWriter&)> entries;
    const char* expected;
    // GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes
    // of the struct.
    friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
};

class RecordShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(RecordShapeTest, AnyOtherShapeThanTheClassLayoutIsRefused) {
    BinaryRecordWriter writer;
    writer.BeginObject("P");
    GetParam().entries(writer);
    writer.End();
    try {
        ReadRecord<P>(writer.Bytes());
        FAIL() << "accepted";
    } catch (const RecordError& e) {
        // Looks for the text anywhere in the message, so wording around it may change without
        // breaking the cases.
        EXPECT_NE(std::string(e.what()).find(GetParam().expected), std::string::npos) << e.what();
    }
}

// Fields are matched by position. With M stored first, the fault is named at once as M standing
// where A belongs. A record that ends early reports the missing field, and one that goes on after
// V reports the extra one.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RecordShapeTest,
    ::testing::Values(ShapeCase{"Reordered",
                                [](BinaryRecordWriter& w) {
                                    w.Float("M", 1);
                                    w.Int("A", 1);
                                    w.Bool("V", true);
                                },
                                "field \"M\" of P is stored where \"A\" belongs"},
                      ShapeCase{"MissingLast",
                                [](BinaryRecordWriter& w) {
                                    w.Int("A", 1);
                                    w.Float("M", 1);
                                },
                                "field \"V\" of P is missing"},
                      ShapeCase{"MissingInTheMiddle",
                                [](BinaryRecordWriter& w) {
                                    w.Int("A", 1);
                                    w.Bool("V", true);
                                },
                                "field \"V\" of P is stored where \"M\" belongs"},
                      ShapeCase{"UnknownAdded",
                                [](BinaryRecordWriter& w) {
                                    w.Int("A", 1);
                                    w.Float("M", 1);
                                    w.Bool("V", true);
                                    w.Float("RemovedLongAgo", 1);
                                },
                                "field \"RemovedLongAgo\" is not a field of P"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BinaryRecordTest, FieldStoredWithAnotherTypeIsAnError) {
    BinaryRecordWriter writer;
    writer.BeginObject("Arena.PlayerData");
    writer.Int("LevelIndex", 4);
    writer.Int("FakeLevelIndex", 4);
    // The first two fields are right, so reading reaches Money, declared as a float but stored
    // here as an integer. The fields absent after it must not be reported first.
    writer.Int("Money", 12);
    writer.End();
    try {
        ReadRecord<PlayerData>(writer.Bytes());
        FAIL() << "accepted";
    } catch (const RecordError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("Money"), std::string::npos) << message;
        EXPECT_NE(message.find("an integer"), std::string::npos) << message;
        EXPECT_NE(message.find("a float"), std::string::npos) << message;
        // Start byte, type entry with its 16-unit class name, object number,
        // then the whole "LevelIndex" and "FakeLevelIndex" entries: the tag
        // of "Money" follows.
        EXPECT_EQ(e.Offset(), 1u + (1 + 4 + 1 + 4 + 2 * 16) + 4 + (1 + 1 + 4 + 2 * 10 + 4) +
                                  (1 + 1 + 4 + 2 * 14 + 4));
    }
}

TEST(BinaryRecordTest, RecordOfAnotherClassIsAnError) {
    try {
        ReadRecord<PlayerData>(SmallRecord);
        FAIL() << "accepted";
    } catch (const RecordError& e) {
        // The class name begins at byte 6 of SmallRecord, and the message must quote the name that
        // was found.
        EXPECT_EQ(e.Offset(), 6u);
        EXPECT_NE(std::string(e.what()).find("\"P\""), std::string::npos) << e.what();
    }
}

TEST(BinaryRecordTest, EveryTruncationIsRejected) {
    const Bytes full = WriteRecord(PlayerData{});
    // Stops one short of the full size, so the longest prefix lacks just the end byte; the full
    // record is read after the loop to prove the input was good.
    for (std::size_t length = 0; length < full.size(); ++length) {
        const Bytes prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        try {
            ReadBinaryRecord(prefix);
            // Records the failure without leaving the test, so one run lists every accepted
            // length.
            ADD_FAILURE() << "a prefix of " << length << " bytes was accepted";
        } catch (const RecordError& e) {
            // Equality is allowed, since a fault may be reported at the very end of the input.
            EXPECT_LE(e.Offset(), length);
        }
    }
    EXPECT_NO_THROW(ReadBinaryRecord(full));
}

struct Corruption {
    const char* name;
    std::size_t at;       // first byte replaced
    Bytes replacement;    // written over SmallRecord from `at` (appended past its end)
    std::size_t offset;   // where the reader must report the fault
    const char* mention;  // a word the message must contain
};

class CorruptRecordTest : public ::testing::TestWithParam<Corruption> {};

TEST_P(CorruptRecordTest, IsRejectedAtTheFaultWithAClearMessage) {
    Bytes bytes = SmallRecord;
    const Corruption& c = GetParam();
    for (std::size_t i = 0; i < c.replacement.size(); ++i) {
        // SmallRecord has 51 bytes, so a case at 51 appends. Each added byte moves the end along,
        // so further replacement bytes are appended as well.
        if (c.at + i < bytes.size()) {
            bytes[c.at + i] = c.replacement[i];
        } else {
            bytes.push_back(c.replacement[i]);
        }
    }
    try {
        ReadBinaryRecord(bytes);
        FAIL() << "accepted";
    } catch (const RecordError& e) {
        EXPECT_EQ(e.Offset(), c.offset) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
        // A plain text search, in which "byte 1" would also match "byte 13"; the exact position is
        // settled by the Offset check above.
        EXPECT_NE(std::string(e.what()).find("byte " + std::to_string(c.offset)), std::string::npos)
            << e.what();
    }
}

// The offset is the start of the faulty item, which need not be the changed byte:
// NonZeroObjectNumber alters byte 14 but is expected at 13. CountPastTheEnd claims 30 units, or 60
// bytes, where 40 bytes remain after the count; comparing 30 with 40 without doubling would let it
// through.
INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptRecordTest,
    ::testing::Values(Corruption{"WrongStartByte", 0, {0x03}, 0, "object node"},
                      Corruption{"WrongTypeEntryTag", 1, {0x2E}, 1, "type entry"},
                      Corruption{"NonZeroTypeNumber", 2, {0x01}, 2, "type number"},
                      Corruption{"EightBitString", 6, {0x00}, 6, "UTF-16"},
                      Corruption{"NegativeCount", 7, {0xFF, 0xFF, 0xFF, 0xFF}, 7, "-1"},
                      Corruption{"AbsurdCount", 7, {0xFF, 0xFF, 0xFF, 0x7F}, 7, "2147483647"},
                      Corruption{"CountPastTheEnd", 7, {0x1E, 0x00, 0x00, 0x00}, 7, "30"},
                      Corruption{"NonZeroObjectNumber", 13, {0x00, 0x01}, 13, "object number"},
                      Corruption{"UnknownTag", 17, {0x18}, 17, "0x18"},
                      Corruption{"ZeroTag", 29, {0x00}, 29, "unknown tag"},
                      Corruption{"BadFieldStringMarker", 18, {0x02}, 18, "field name"},
                      Corruption{"UnpairedSurrogateInName", 23, {0x00, 0xD8}, 23, "surrogate"},
                      Corruption{"BoolByteTwo", 49, {0x02}, 49, "0 or 1"},
                      Corruption{"MissingEnd", 50, {0x06}, 50, "0x06"},
                      Corruption{"TrailingByte", 51, {0x00}, 51, "trailing"},
                      Corruption{"SecondRecordAppended", 51, {0x02, 0x05}, 51, "trailing"}),
    [](const ::testing::TestParamInfo<Corruption>& info) { return info.param.name; });

TEST(BinaryRecordTest, FieldStoredTwiceIsRejected) {
    BinaryRecordWriter writer;
    writer.BeginObject("P");
    writer.Int("A", 1);
    // The second A has another type, so the name alone decides. The first entry takes 12 bytes
    // from 17, which puts the repeated one at 29. ReadBinaryRecord refuses it by itself, without
    // knowing any class.
    writer.Bool("A", true);
    writer.End();
    try {
        ReadBinaryRecord(writer.Bytes());
        FAIL() << "accepted";
    } catch (const RecordError& e) {
        EXPECT_EQ(e.Offset(), 29u);
        EXPECT_NE(std::string(e.what()).find("twice"), std::string::npos) << e.what();
    }
}

TEST(BinaryRecordTest, RandomDamageIsRejectedOrParsedButNeverReadOutOfBounds) {
    // Run under AddressSanitizer in CI: any read past the input shows there.
    const Bytes valid = WriteRecord(PlayerData{});
    // Constant arguments make the damage the same on each run, so a failing round can be repeated.
    Pcg32 random(99, 1);
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = valid;
        // One to four edits, each applied to the result of the one before.
        const int edits = 1 + static_cast<int>(random.Next() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random.Next() % bytes.size();
            switch (random.Next() % 3) {
                case 0:
                    bytes[at] = static_cast<std::uint8_t>(random.Next());
                    break;
                case 1:
                    // Keeps at least one byte, so the modulo by bytes.size() in the next edit
                    // never divides by zero.
                    bytes.resize(at + 1);
                    break;
                case 2:
                    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                 static_cast<std::uint8_t>(random.Next()));
                    break;
            }
        }
        try {
            // No failure is recorded on success, because damage may leave a valid record, for
            // instance when it only changes the value of an integer. An exception of another type
            // escapes the handler and fails the test.
            ReadBinaryRecord(bytes);
        } catch (const RecordError& e) {
            ASSERT_LE(e.Offset(), bytes.size());
        }
    }
}

TEST(BinaryRecordTest, WriterMisuseFailsLoudly) {
    {
        BinaryRecordWriter writer;
        EXPECT_THROW(writer.Int("A", 1), std::logic_error);
        EXPECT_THROW(writer.End(), std::logic_error);
        EXPECT_THROW(writer.Bytes(), std::logic_error);
    }
    {
        BinaryRecordWriter writer;
        writer.BeginObject("P");
        EXPECT_THROW(writer.BeginObject("Nested"), std::logic_error);
        EXPECT_THROW(writer.Bytes(), std::logic_error);
        // Must succeed after the two refused calls above, which shows that they left the open
        // object intact.
        writer.End();
        EXPECT_THROW(writer.End(), std::logic_error);
        // Once the object is ended, further fields are refused as well.
        EXPECT_THROW(writer.Bool("late", true), std::logic_error);
    }
    {
        BinaryRecordWriter writer;
        writer.BeginObject("P");
        // The byte FF cannot occur in UTF-8, so the name has no UTF-16 form. The fault lies in the
        // argument, not in the order of calls, hence the more specific exception type.
        EXPECT_THROW(writer.Int("\xFF", 1), std::invalid_argument);
    }
}

}  // namespace
}  // namespace Platform
