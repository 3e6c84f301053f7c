/*
 * Reads JSON into a material through its field visitor and checks what the getters then return,
 * with problems gathered in a list; the last test sets colours directly to check that a copy does
 * not share its values with the source.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/assets/JsonFieldReader.h"
#include "platform/render/Material.h"

using namespace Platform;

namespace {
std::vector<std::string> Read(Material& m, const char* json) {
    std::vector<std::string> problems;
    ReadContext ctx{"Test.json", &problems, nullptr};
    nlohmann::json j = nlohmann::json::parse(json);
    JsonFieldReader reader(j, ctx, "material");
    m.VisitFields(reader);
    // Runs after VisitFields, once the reader has seen which keys the material asks for.
    reader.ReportUnknownKeys({});
    return problems;
}
}  // namespace

TEST(MaterialTest, AuthoredPropertiesAreReadAndAbsentOnesStayAbsent) {
    Material m;
    EXPECT_TRUE(Read(m, R"({"_MainColor": [1, 0, 0, 1], "_Saturation": 1.2})").empty());
    EXPECT_EQ(m.GetColor("_MainColor"), Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(m.GetFloat("_Saturation"), 1.2f);
    EXPECT_FALSE(m.HasColor("_Tint"));
    EXPECT_EQ(m.GetColor("_Tint", Color(0.5f)), Color(0.5f));
}

TEST(MaterialTest, MisspeltPropertyIsReported) {
    Material m;
    auto problems = Read(m, R"({"_MainColour": [1, 0, 0, 1]})");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("_MainColour"), std::string::npos);
    EXPECT_FALSE(m.HasColor("_MainColor"));
}

TEST(MaterialTest, CopiesAreIndependentInstances) {
    Material a, b;
    a.SetColor("_MainColor", Color(1, 0, 0, 1));
    b.CopyFrom(a);
    // Written after the copy: if the two shared storage, this blue would show up in a as well.
    b.SetColor("_MainColor", Color(0, 0, 1, 1));
    EXPECT_EQ(a.GetColor("_MainColor"), Color(1, 0, 0, 1));
    EXPECT_EQ(b.GetColor("_MainColor"), Color(0, 0, 1, 1));
}
