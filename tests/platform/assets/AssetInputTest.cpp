// Asset files that crashed the loader, slipped past it with a wrong value,
// or read outside the assets folder: each is one clear problem now.
#include <gtest/gtest.h>

#include <string>

#include "platform/assets/AssetCheck.h"
#include "platform/assets/InputLimits.h"
#include "platform/assets/TemplateBuilder.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/scene/Scene.h"
#include "support/TestSupport.h"

namespace Platform {

enum class ProbeKind { Near = 1, Far = 2 };
// The unnamed parameter just selects the overload for this enum; its value is not read. The table
// is static, so the returned span stays valid after the call, and its numbers must match the
// enumerators by hand.
std::span<const EnumName> EnumNames(ProbeKind) {
    static constexpr EnumName names[] = {{1, "Near"}, {2, "Far"}};
    return names;
}

class InputProbe : public Component {
public:
    // The 32-bit width sets the range that the expected messages quote, -2147483648 to 2147483647.
    std::int32_t TeamID = 0;
    float Speed = 0;
    glm::vec3 Offset{0};
    ProbeKind Kind = ProbeKind::Near;
    void VisitFields(FieldVisitor& v) override {
        // These strings are the JSON keys, and they reappear in the expected problem texts, so
        // renaming one means changing the test data too.
        v.Field("TeamID", TeamID);
        v.Field("Speed", Speed);
        v.Field("Offset", Offset);
        v.Field("Kind", Kind);
    }
};
PLATFORM_REGISTER_COMPONENT(InputProbe)

class ProbeSpeeds : public Asset {
public:
    // The spelling is part of the test's file format: the key in VisitFields and the JSON below
    // use it as well.
    float StandartSpeed = 0;
    void VisitFields(FieldVisitor& v) override { v.Field("StandartSpeed", StandartSpeed); }
};
PLATFORM_REGISTER_ASSET(ProbeSpeeds)

namespace {

class AssetInputTest : public ::testing::Test {
protected:
    // The problems of one template whose probe component has `fields`.
    std::vector<std::string> ProbeProblems(const std::string& fields) {
        // The text is pasted in raw, so a case can hold several members or the same key twice. A
        // comma precedes it, so it must not be empty.
        dir.Write("Templates/P.json",
                  R"({"name": "P", "components": [{"type": "InputProbe", )" + fields + "}]}");
        // Every call rewrites the same path, so anything cached from an earlier call has to go
        // before the check.
        Resources::Clear();
        return TemplateBuilder::Check("Templates/P");
    }

    // Declared before root, which takes its path. Destruction runs in reverse, so the scene goes
    // first and the folder last.
    TestSupport::TempDir dir;
    TestSupport::ScopedAssetsRoot root{dir.Path()};
    Scene scene;
};

// One table row: name becomes the test's suffix and so must be unique and made of letters and
// digits, fields goes to ProbeProblems, and expected is a part of the one problem.
struct BadValue {
    const char* name;
    std::string fields;
    const char* expected;
};

// Uses WithParamInterface because the fixture already derives from Test; TestWithParam would bring
// in a second Test base.
class AssetBadValueTest : public AssetInputTest, public ::testing::WithParamInterface<BadValue> {};

TEST_P(AssetBadValueTest, IsOneProblemNamingTheFieldAndTheRange) {
    auto problems = ProbeProblems(GetParam().fields);
    // Stops the test unless there is exactly one problem, so problems[0] below exists. The
    // conditional keeps the failure message itself from indexing an empty list.
    ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "" : problems[0]);
    EXPECT_NE(problems[0].find(GetParam().expected), std::string::npos) << problems[0];
}

// The numbers sit where a narrowing cast would give a plausible value: 18446744073709551615 is
// 2^64-1 and 4294967295 is 2^32-1, both -1 in 32 bits, while 18446744073709551617 is 2^64+1 and
// would wrap to 1, the number of Near. 1e39 fits a double but not a float; 1e400 fits neither, so
// its message names no field range.
INSTANTIATE_TEST_SUITE_P(
    Fields, AssetBadValueTest,
    ::testing::Values(
        // Unsigned numbers above 2^63 used to wrap to small negatives and load.
        BadValue{"MaxUnsignedIsNotMinusOne", R"("TeamID": 18446744073709551615)",
                 "TeamID: expected an integer from -2147483648 to 2147483647, found an integer "
                 "(18446744073709551615)"},
        BadValue{"MaxUnsignedMinusOne", R"("TeamID": 18446744073709551614)",
                 "found an integer (18446744073709551614)"},
        BadValue{"JustAbove32Bits", R"("TeamID": 4294967295)", "found an integer (4294967295)"},
        BadValue{"BelowInt32", R"("TeamID": -2147483649)", "found an integer (-2147483649)"},
        BadValue{"FloatBeyondFloat", R"("Speed": 1e39)",
                 "Speed: expected a number from -3.40282e+38 to 3.40282e+38"},
        BadValue{"VectorElementBeyondFloat", R"("Offset": [0, -1e300, 0])",
                 "Offset: expected a list of 3 numbers; element 1"},
        BadValue{"EnumNumberWrapped", R"("Kind": 18446744073709551617)",
                 "Kind: expected one of Near, Far"},
        BadValue{"EnumUnsignedWrapped", R"("Kind": 18446744073709551615)",
                 "is not the number of one of Near, Far"},
        BadValue{"DuplicateField", R"("TeamID": 1, "TeamID": 2)", "has the key \"TeamID\" twice"},
        BadValue{"NumberTooLargeForADouble", R"("Speed": 1e400)", "has a number out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AssetInputTest, LimitValuesLoad) {
    dir.Write("Templates/Edge.json",
              R"({"name": "E", "layer": 31, "components": [{"type": "InputProbe",
        "TeamID": -2147483648, "Speed": 3.4e38, "Offset": [1, 2, 3], "Kind": 2}]})");
    SceneObject& o = scene.Instantiate(*Resources::Load<Template>("Templates/Edge"));
    const auto* probe = o.GetComponent<InputProbe>();
    // Written as a subtraction because 2147483648 does not fit an int, so the minimum cannot be a
    // plain int literal.
    EXPECT_EQ(probe->TeamID, -2147483647 - 1);
    // The f suffix matters: the field was narrowed to float, and the double 3.4e38 would not
    // compare equal to it.
    EXPECT_EQ(probe->Speed, 3.4e38f);
    EXPECT_EQ(probe->Kind, ProbeKind::Far);
    EXPECT_EQ(o.Layer(), 31);
}

// Cut to a signed 32-bit value, 2^64-1 would become -1. The expected text starts with the object's
// name, L, then the field.
TEST_F(AssetInputTest, AHugeLayerIsRefusedNotWrapped) {
    dir.Write("Templates/L.json", R"({"name": "L", "layer": 18446744073709551615})");
    auto problems = TemplateBuilder::Check("Templates/L");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("L layer: expected an integer from 0 to 31"), std::string::npos)
        << problems[0];
}

TEST_F(AssetInputTest, AnAssetWithANumberTooLargeIsAProblemNotACrash) {
    dir.Write("Config/Speeds.json", R"({"type": "ProbeSpeeds", "StandartSpeed": 1e400})");
    AssetCheckResult result = CheckAllAssets();
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_NE(result.problems[0].find("[Config/Speeds.json] has a number out of range"),
              std::string::npos)
        << result.problems[0];
    // Starts after the check, so the single error counted below comes from the load alone.
    TestSupport::LogCapture log;
    EXPECT_EQ(Resources::Load<ProbeSpeeds>("Config/Speeds"), nullptr);
    EXPECT_EQ(log.Errors().size(), 1u);
}

// Children 30,000 deep killed the check by recursion, a scene 40,000 deep
// killed the game; memory grew with the square of the depth.
TEST_F(AssetInputTest, DeepTreesAreRefusedAtTheNestingLimit) {
    // Built by appending, so the test itself does not recurse. One round gives {"name": "D",
    // "children": [{"name": "D"}]}; every round adds two JSON levels, a list and an object, so the
    // limit of 100 is passed after about 50 rounds.
    std::string deep = R"({"name": "D")";
    for (int i = 0; i < 30000; ++i) deep += R"(, "children": [{"name": "D")";
    for (int i = 0; i < 30000; ++i) deep += "}]";
    deep += "}";
    dir.Write("Templates/Deep.json", deep);
    dir.Write("Scenes/Deep.json", R"({"objects": [)" + deep + "]}");
    for (const char* path : {"Templates/Deep", "Scenes/Deep"}) {
        auto problems = TemplateBuilder::Check(path);
        ASSERT_EQ(problems.size(), 1u) << path;
        EXPECT_NE(problems[0].find("is nested deeper than 100 levels"), std::string::npos)
            << problems[0];
    }
    EXPECT_THROW(TemplateBuilder::LoadScene("Scenes/Deep", scene), AssetError);
    // The refusal must come before any object joins the scene.
    EXPECT_TRUE(scene.Roots().empty());
}

TEST_F(AssetInputTest, AChainOfTemplatesStopsAtTheNestingLimit) {
    // Two more than the limit: with 16 that makes T0 to T17. Each file is shallow by itself, so
    // the JSON depth limit plays no part.
    const int chain = InputLimits::MaxTemplateNesting + 2;
    for (int i = 0; i < chain; ++i) {
        // Doubled braces are literal braces to fmt. The last file names no child, so the chain
        // does not end in a missing file.
        const std::string child =
            i + 1 < chain ? fmt::format(R"(, "children": [{{"template": "Templates/T{}"}}])", i + 1)
                          : "";
        dir.Write(fmt::format("Templates/T{}.json", i),
                  fmt::format(R"({{"name": "T{}"{}}})", i, child));
    }
    auto problems = TemplateBuilder::Check("Templates/T0");
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.back().find("templates deep; the limit is 16"), std::string::npos)
        << problems.back();
}

TEST_F(AssetInputTest, PathsStayInsideTheAssetsFolder) {
    // A real file one level above the assets folder, which a climbing path
    // would reach.
    TestSupport::TempDir outside;
    outside.Write("Secret.json", R"({"name": "Secret"})");
    // Reaches the file through the parent folder, which works when both temporary folders lie side
    // by side.
    const std::string climb = "../" + outside.Path().filename().string() + "/Secret";
    for (const std::string& path :
         {climb, std::string("Scenes/../../x"), std::string("/etc/passwd"),
          outside.Path().string() + "/Secret", std::string("")}) {
        // A try block instead of EXPECT_THROW, because the text of the error is examined too.
        // ADD_FAILURE lets the remaining paths run.
        try {
            Resources::RequireTemplate(path);
            ADD_FAILURE() << path << " was read";
        } catch (const AssetError& error) {
            EXPECT_TRUE(error.Problems()[0].find("assets folder") != std::string::npos ||
                        error.Problems()[0].find("empty") != std::string::npos)
                << error.Problems()[0];
        }
    }
    // The same from inside a file: a template reference and an asset reference.
    dir.Write("Templates/Climb.json",
              R"({"name": "C", "children": [{"template": ")" + climb + R"("}]})");
    auto problems = TemplateBuilder::Check("Templates/Climb");
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems[0].find("leads out of the assets folder"), std::string::npos) << problems[0];
    EXPECT_THROW(
        TemplateBuilder::LoadScene("../" + outside.Path().filename().string() + "/Secret", scene),
        AssetError);
    // "Scenes/./Game" and names with dots stay fine.
    dir.Write("Scenes/A..B.json", R"({"objects": []})");
    // A "." step stays in place, and the two dots in A..B are part of a name, not a step upwards;
    // a plain search for ".." would refuse this file.
    EXPECT_NO_THROW(TemplateBuilder::LoadScene("Scenes/./A..B", scene));
}

TEST_F(AssetInputTest, MessagesNameTheEntryAndNeverEchoAWholeValue) {
    // Two entries are wrong: the number 5 and the string "x". The empty object beside "x" is
    // accepted, and nameless entries are located by their zero-based index.
    dir.Write("Scenes/S.json", R"({"objects": [{"name": "A"}, 5, {"children": [{}, "x"]}]})");
    auto problems = TemplateBuilder::Check("Scenes/S");
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find(
                  "[Scenes/S.json] objects[1]: an object must be a JSON object, found number"),
              std::string::npos)
        << problems[0];
    EXPECT_NE(
        problems[1].find("[Scenes/S.json] objects[2]/children[1]: an object must be a JSON object"),
        std::string::npos)
        << problems[1];

    // A megabyte of name with a NUL inside: the message stays short and whole.
    const std::string huge = std::string("bad\\u0000") + std::string(1 << 20, 'x');
    // The same long text is used once as an enum value and once as an unknown key, hence two
    // problems. The JSON escape decodes to a real NUL, which the message must show as an escape
    // again.
    problems = ProbeProblems(R"("Kind": ")" + huge + R"(", ")" + huge + R"(": 1)");
    ASSERT_EQ(problems.size(), 2u);
    for (const std::string& p : problems) {
        EXPECT_LT(p.size(), 600u);
        EXPECT_NE(p.find("bad\\u0000xxx"), std::string::npos) << p;
        EXPECT_EQ(p.find('\0'), std::string::npos);
    }
}

}  // namespace
}  // namespace Platform
