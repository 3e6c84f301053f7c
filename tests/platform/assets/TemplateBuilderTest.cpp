// Templates, scene files, references and the error messages of bad files.
#include <gtest/gtest.h>

#include "platform/assets/AssetCheck.h"
#include "platform/assets/TemplateBuilder.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/scene/Scene.h"
#include "support/TestSupport.h"

namespace Platform {

// Test-only classes, registered for files like any other.
struct TeamTint {
    // The default is seen when a list entry leaves out Color.
    glm::vec4 Color{1, 1, 1, 1};
    std::int32_t ID = 0;
    // Not an override, since TeamTint has no base class; list elements such as those of Tints need
    // just this method.
    void VisitFields(FieldVisitor& v) {
        v.Field("Color", Color);
        v.Field("ID", ID);
    }
};

class TestSettings : public Asset {
public:
    float Speed = 0;
    // In a file this is a list of objects, each with the keys TeamTint visits.
    std::vector<TeamTint> Tints;
    void VisitFields(FieldVisitor& v) override {
        v.Field("Speed", Speed);
        v.Field("Tints", Tints);
    }
};
PLATFORM_REGISTER_ASSET(TestSettings)

enum class Mood { Calm = 0, Angry = 3 };

// The numbers have a gap, so 2 lies between two valid values and can be tested as a refusal. Mood
// has no name table here, and the files give it as a plain number.
enum class Weather { Sun = 1, Rain = 5 };
std::span<const EnumName> EnumNames(Weather) {
    // Static storage keeps the returned span valid. The numbers must be kept equal to the
    // enumerators by hand.
    static constexpr EnumName names[] = {{1, "Sun"}, {5, "Rain"}};
    return names;
}

// Gathers the kinds of field a file can fill: a number, enums with and without names, references
// within the object tree, a list of references, and pointers to other assets. Most of the bad
// files below break one of these.
class Holder : public Component {
public:
    std::int32_t TeamID = 0;
    Mood mood = Mood::Calm;
    Weather weather = Weather::Sun;
    // Written in a file as a path, such as {"ref": "Body/Hand"}, and resolved separately for every
    // instance.
    Ref<Transform> Hand;
    Ref<Holder> Buddy;
    std::vector<Ref<Transform>> Points;
    // Not owned: Holder does not delete it, and two instances of a template point to the same
    // asset.
    TestSettings* Settings = nullptr;
    Template* Spawn = nullptr;
    // Left out of VisitFields, so a file cannot set it. It counts OnCreate calls, which shows both
    // a missing and a repeated hook.
    int created = 0;
    void OnCreate() override { ++created; }
    void VisitFields(FieldVisitor& v) override {
        // The keys are case-sensitive: the UnknownField case below writes TeamId and is refused.
        v.Field("TeamID", TeamID);
        v.Field("mood", mood);
        v.Field("weather", weather);
        v.Field("Hand", Hand);
        v.Field("Buddy", Buddy);
        v.Field("Points", Points);
        v.Field("Settings", Settings);
        v.Field("Spawn", Spawn);
    }
};
PLATFORM_REGISTER_COMPONENT(Holder)

namespace {

class TemplateBuilderTest : public ::testing::Test {
protected:
    TestSupport::TempDir dir;
    // Needs the path of dir, so it must stay declared after it.
    TestSupport::ScopedAssetsRoot root{dir.Path()};
    Scene scene;
};

// References are relative to the object that holds the component: "." is Unit itself, and
// Body/Hand leaves out Unit's own name. Rotation is in degrees. Body has no transform, so it adds
// nothing to the position of Hand.
const char* UnitJson = R"({
  "name": "Unit", "layer": 8,
  "transform": {"position": [1, 0, 2], "rotation": [0, 90, 0]},
  "components": [{"type": "Holder", "TeamID": 4, "mood": 3, "Hand": {"ref": "Body/Hand"},
                  "Buddy": {"ref": "."}, "Points": [{"ref": "Body"}, {"ref": "Body/Hand"}],
                  "Settings": {"asset": "Config/Settings"}}],
  "children": [{"name": "Body", "children": [{"name": "Hand", "transform": {"position": [0.3, 1.2, 0]}}]}]
})";

TEST_F(TemplateBuilderTest, EachInstanceGetsItsOwnObjectsAndInternalReferences) {
    // Written before Unit is loaded, because Unit's Holder refers to it.
    dir.Write(
        "Config/Settings.json",
        R"({"type": "TestSettings", "Speed": 12.5, "Tints": [{"Color": [1, 0, 0, 1], "ID": 2}]})");
    dir.Write("Templates/Unit.json", UnitJson);
    Template* unit = Resources::Load<Template>("Templates/Unit");
    ASSERT_NE(unit, nullptr);

    // The quaternion takes w first, so this is no rotation. The second instance passes no pose and
    // keeps the one in the file.
    SceneObject& a = scene.Instantiate(*unit, {5, 0, 0}, glm::quat(1, 0, 0, 0));
    SceneObject& b = scene.Instantiate(*unit);
    Holder* ha = a.GetComponent<Holder>();
    Holder* hb = b.GetComponent<Holder>();
    ASSERT_TRUE(ha && hb);
    // Each reference is compared with the object found in its own instance. The inequality after
    // it catches references that both lead into one shared tree.
    EXPECT_EQ(ha->Hand.Get(), a.GetTransform().Find("Body/Hand"));
    EXPECT_EQ(hb->Hand.Get(), b.GetTransform().Find("Body/Hand"));
    EXPECT_NE(ha->Hand.Get(), hb->Hand.Get());
    EXPECT_EQ(ha->Buddy.Get(), ha);
    ASSERT_EQ(hb->Points.size(), 2u);
    EXPECT_EQ(hb->Points[1].Get(), hb->Hand.Get());
    EXPECT_EQ(ha->TeamID, 4);
    EXPECT_EQ(ha->mood, Mood::Angry);
    EXPECT_EQ(a.Layer(), 8);
    // Exactly one hook call, although the instance is first built and then joined to the scene.
    EXPECT_EQ(ha->created, 1);

    ASSERT_NE(ha->Settings, nullptr);
    EXPECT_EQ(ha->Settings, hb->Settings) << "assets are shared, loaded once";
    EXPECT_FLOAT_EQ(ha->Settings->Speed, 12.5f);
    ASSERT_EQ(ha->Settings->Tints.size(), 1u);
    EXPECT_EQ(ha->Settings->Tints[0].ID, 2);

    // The template says x = 1, so 5 can only come from the pose passed in.
    EXPECT_NEAR(a.GetTransform().Position().x, 5, 1e-5)
        << "an explicit pose replaces the template's";
    EXPECT_NEAR(b.GetTransform().Position().z, 2, 1e-5);
    // Forward is +z before turning, and 90 degrees about y carries it to +x.
    EXPECT_NEAR(b.GetTransform().Forward().x, 1, 1e-5);
    // Hand at local (0.3, 1.2, 0) of a root turned 90 degrees: world x is 1 + 0, z is 2 - 0.3.
    glm::vec3 hand = hb->Hand->Position();
    // The turn maps (0.3, 1.2, 0) to (0, 1.2, -0.3), and adding the root's (1, 0, 2) gives (1,
    // 1.2, 1.7).
    EXPECT_NEAR(hand.x, 1.0, 1e-4);
    EXPECT_NEAR(hand.y, 1.2, 1e-4);
    EXPECT_NEAR(hand.z, 1.7, 1e-4);
}

TEST_F(TemplateBuilderTest, TemplateInstancesInsideFilesTakeOverrides) {
    dir.Write("Config/Settings.json", R"({"type": "TestSettings"})");
    dir.Write("Templates/Unit.json", UnitJson);
    // Player refers to Enemy, which comes later in the list, so references can be resolved only
    // once both objects exist. The key "component" names the class wanted on the target.
    dir.Write("Scenes/Arena.json", R"({"objects": [
        {"name": "Player", "template": "Templates/Unit", "transform": {"position": [9, 0, 9]},
         "components": [{"type": "Holder", "Buddy": {"ref": "Enemy", "component": "Holder"}}]},
        {"name": "Enemy", "template": "Templates/Unit", "active": false}]})");
    TemplateBuilder::LoadScene("Scenes/Arena", scene);
    SceneObject* player = scene.Find("Player");
    // Enemy is inactive, and Find must still return it.
    SceneObject* enemy = scene.Find("Enemy");
    ASSERT_TRUE(player && enemy);
    EXPECT_NEAR(player->GetTransform().Position().x, 9, 1e-5);
    EXPECT_FALSE(enemy->ActiveSelf());
    auto holders = player->GetComponents<Holder>();
    // Components listed beside a template are added, not merged: the first Holder comes from Unit
    // and keeps its inner references, the second comes from the scene file and holds the Buddy.
    ASSERT_EQ(holders.size(), 2u);
    EXPECT_EQ(holders[0]->Hand.Get(), player->GetTransform().Find("Body/Hand"));
    EXPECT_EQ(holders[1]->Buddy.Get(), enemy->GetComponent<Holder>());
}

struct BadFile {
    const char* name;
    const char* json;
    const char* expected;  // a part of the message
    // Makes GoogleTest print the case name for the parameter instead of its raw bytes.
    friend void PrintTo(const BadFile& f, std::ostream* os) { *os << f.name; }
};

class BadTemplateTest : public TemplateBuilderTest,
                        public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadTemplateTest, NamesTheFileTheObjectAndTheField) {
    // Speed is wrong on purpose, for the BadAssetInside case. The other cases do not refer to this
    // file, so it adds nothing to their problems.
    dir.Write("Config/Settings.json", R"({"type": "TestSettings", "Speed": "fast"})");
    dir.Write("Templates/Bad.json", GetParam().json);
    std::vector<std::string> problems = TemplateBuilder::Check("Templates/Bad");
    ASSERT_FALSE(problems.empty());
    // One fault can yield several problems, for instance when it lies in a used file, so the
    // expected text may be in any of them.
    bool found = false;
    for (auto& p : problems) found = found || p.find(GetParam().expected) != std::string::npos;
    EXPECT_TRUE(found) << "got: " << problems.front();
    bool namesFile = false;
    for (auto& p : problems)
        namesFile = namesFile || p.find("[Templates/Bad.json]") != std::string::npos;
    EXPECT_TRUE(namesFile)
        << "the file being loaded is named even when the fault is in a file it uses";

    // Keeps the errors provoked from here on inside the test.
    TestSupport::LogCapture log;
    Template* t = Resources::Load<Template>("Templates/Bad");
    // The bad files are well-formed JSON, so loading the template succeeds; the fault comes up
    // when an instance is built.
    ASSERT_NE(t, nullptr);
    EXPECT_THROW(scene.Instantiate(*t), AssetError);
    // Objects built before the fault was met must not stay in the scene.
    EXPECT_TRUE(scene.Roots().empty()) << "a failed build leaves nothing behind";
}

// Indices in the messages start at zero, so parts[1] is the second part. Mesh names depend on the
// class: "box" is valid for MeshRenderer but not for MeshCollider, while SkinnedMeshRenderer
// refuses "cube", which MeshCollider knows. Several expected texts stop partway through a list of
// names, so names added at its end do not break them. SelfInstance relies on the test writing its
// JSON to Templates/Bad.
INSTANTIATE_TEST_SUITE_P(
    Files, BadTemplateTest,
    ::testing::Values(
        BadFile{
            "WrongType",
            R"({"name": "U", "children": [{"name": "Body", "components": [{"type": "Holder", "TeamID": "red"}]}]})",
            "U/Body Holder.TeamID: expected an integer from -2147483648 to 2147483647, found a "
            "string"},
        BadFile{"UnknownClass", R"({"name": "U", "components": [{"type": "Holdr"}]})",
                "U components[0]: unknown component class \"Holdr\""},
        BadFile{"UnknownField", R"({"name": "U", "components": [{"type": "Holder", "TeamId": 1}]})",
                "U Holder.TeamId: unknown field"},
        BadFile{
            "DanglingRef",
            R"({"name": "U", "components": [{"type": "Holder", "Hand": {"ref": "Body/Hand"}}]})",
            "U Holder.Hand: no object at \"Body/Hand\""},
        BadFile{
            "WrongComponent",
            R"({"name": "U", "components": [{"type": "Holder", "Buddy": {"ref": "B"}}], "children": [{"name": "B"}]})",
            "U Holder.Buddy: \"B\" has no Holder"},
        BadFile{
            "MissingTemplate",
            R"({"name": "U", "components": [{"type": "Holder", "Spawn": {"template": "Templates/Nope"}}]})",
            "Templates/Nope.json] file not found"},
        BadFile{
            "BadAssetInside",
            R"({"name": "U", "components": [{"type": "Holder", "Settings": {"asset": "Config/Settings"}}]})",
            "[Config/Settings.json] Speed: expected a number"},
        BadFile{"BadListElement",
                R"({"name": "U", "components": [{"type": "Holder", "Points": [{"ref": "."}, 3]}]})",
                "U Holder.Points[1]: expected {\"ref\""},
        BadFile{"BadLayer", R"({"name": "U", "layer": 40})",
                "U layer: expected an integer from 0 to 31"},
        BadFile{"MisspeltMesh",
                R"({"name": "U", "components": [{"type": "MeshRenderer", "mesh": "plnae"}]})",
                "U MeshRenderer.mesh: unknown mesh \"plnae\" (box, sphere"},
        BadFile{
            "MisspeltPartMesh",
            R"({"name": "U", "components": [{"type": "SkinnedMeshRenderer", "parts": [{"mesh": "capsule"}, {"mesh": "cube"}]}]})",
            "U SkinnedMeshRenderer.parts[1].mesh: unknown mesh \"cube\""},
        BadFile{"MisspeltColliderMesh",
                R"({"name": "U", "components": [{"type": "MeshCollider", "mesh": "box"}]})",
                "U MeshCollider.mesh: unknown primitive \"box\" (cube"},
        BadFile{"MisspeltSprite",
                R"({"name": "U", "components": [{"type": "Image", "sprite": "coins"}]})",
                "U Image.sprite: unknown sprite \"coins\" (rect, circle, coin"},
        BadFile{
            "MisspeltBoneRole",
            R"({"name": "U", "components": [{"type": "Animator", "BoneMap": [{"Bone": "Hand.L"}]}]})",
            "U Animator.BoneMap[0].Bone: \"Hand.L\" is not a bone role (Hips, Spine"},
        BadFile{
            "IgnoredPairOutOfRange",
            R"({"name": "U", "components": [{"type": "PhysicsLayerSettings", "IgnoredPairs": [[12, 8], [12, 40]]}]})",
            "U PhysicsLayerSettings.IgnoredPairs[1]: 40 is not a layer (whole numbers 0 to 31)"},
        BadFile{"BadTextAlignment",
                R"({"name": "U", "components": [{"type": "Text", "alignment": "Middle"}]})",
                "U Text.alignment: \"Middle\" is not one of UpperLeft, UpperCenter"},
        BadFile{
            "MisspelledRefKey",
            R"({"name": "U", "components": [{"type": "Holder", "Buddy": {"ref": ".", "componnent": "Holder"}}]})",
            "U Holder.Buddy: unknown key \"componnent\" in a reference"},
        BadFile{"SelfInstance", R"({"name": "U", "children": [{"template": "Templates/Bad"}]})",
                "contains itself"}),
    [](const auto& info) { return std::string(info.param.name); });

// A template saved inactive and instantiated active from another file: no
// hook runs while the tree is built, and the whole tree comes to life when
// it joins the scene.
TEST_F(TemplateBuilderTest, AnInactiveTemplateInstancedActiveComesToLifeWhole) {
    // The child has a Holder of its own, so the test can see whether the hooks reach below the
    // object that was switched on.
    dir.Write("Templates/Hidden.json", R"({"name": "Hidden", "active": false,
        "components": [{"type": "Holder"}],
        "children": [{"name": "Child", "components": [{"type": "Holder"}]}]})");
    dir.Write(
        "Templates/Shown.json",
        R"({"name": "Shown", "children": [{"template": "Templates/Hidden", "active": true}]})");
    const Template& shown = *Resources::Load<Template>("Templates/Shown");
    // Build returns a tree owned by the caller that has not joined the scene; Instantiate below
    // does both steps.
    std::unique_ptr<SceneObject> built = TemplateBuilder::Build(shown, scene);
    SceneObject* hidden = built->Find("Hidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->GetComponent<Holder>()->created, 0) << "a tree being built runs no hooks";
    // The file that uses the template sets active to true, yet nothing counts as active in the
    // hierarchy until the tree is in the scene.
    EXPECT_FALSE(hidden->ActiveInHierarchy());
    // Drops the unjoined tree, so the counts below belong to a fresh instance.
    built.reset();

    SceneObject& o = scene.Instantiate(shown);
    // The path starts below Shown, the object Find is called on.
    SceneObject* child = o.Find("Hidden/Child");
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->ActiveInHierarchy());
    // One means that the hook ran on joining and did not run again for the change from inactive to
    // active.
    EXPECT_EQ(o.Find("Hidden")->GetComponent<Holder>()->created, 1);
    EXPECT_EQ(child->GetComponent<Holder>()->created, 1);
}

TEST_F(TemplateBuilderTest, NamedEnumsReadNamesAndTheirNumbers) {
    dir.Write("Templates/A.json",
              R"({"name": "A", "components": [{"type": "Holder", "weather": "Rain"}]})");
    dir.Write("Templates/B.json",
              R"({"name": "B", "components": [{"type": "Holder", "weather": 5}]})");
    // The name "Rain" and its number 5 must give the same value.
    for (const char* path : {"Templates/A", "Templates/B"}) {
        SceneObject& o = scene.Instantiate(*Resources::Load<Template>(path));
        EXPECT_EQ(o.GetComponent<Holder>()->weather, Weather::Rain) << path;
    }
    struct Bad {
        const char* value;
        const char* expected;
    };
    // Values are pasted into the JSON raw, so a string brings its own quotes while 2 and true stay
    // bare. Together they cover an unknown name, an unlisted number and a wrong type.
    for (Bad bad : {Bad{"\"Snow\"", "\"Snow\" is not one of Sun, Rain"},
                    Bad{"2", "2 is not the number of one of Sun, Rain"},
                    Bad{"true", "expected one of Sun, Rain, found a bool"}}) {
        dir.Write("Templates/C.json",
                  std::string(R"({"name": "C", "components": [{"type": "Holder", "weather": )") +
                      bad.value + "}]}");
        // Templates/C is rewritten on each round, so the cached copy of the last round must be
        // dropped.
        Resources::Clear();
        auto problems = TemplateBuilder::Check("Templates/C");
        ASSERT_EQ(problems.size(), 1u) << bad.value;
        EXPECT_NE(problems[0].find(bad.expected), std::string::npos) << problems[0];
    }
}

TEST_F(TemplateBuilderTest, BrokenJsonAndMissingFilesAreReportedOnce) {
    dir.Write("Templates/Broken.json", "{\"name\": ");
    TestSupport::LogCapture log;
    EXPECT_EQ(Resources::Load<Template>("Templates/Broken"), nullptr);
    EXPECT_EQ(Resources::Load<Template>("Templates/Broken"), nullptr);
    EXPECT_EQ(Resources::Load<Template>("Templates/Missing"), nullptr);
    // Three loads but two errors: the second try at Broken returns null again without logging
    // again, so a failed load is remembered.
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_NE(log.Errors()[0].find("[Templates/Broken.json] is not valid JSON"), std::string::npos);
    EXPECT_NE(log.Errors()[1].find("[Templates/Missing.json] file not found"), std::string::npos);
}

TEST_F(TemplateBuilderTest, CheckAllReportsEveryBrokenFile) {
    dir.Write("Config/Settings.json", R"({"type": "TestSettings", "Speed": 1})");
    dir.Write("Config/Wrong.json", R"({"type": "NoSuchAsset"})");
    dir.Write("Templates/Unit.json", UnitJson);
    // 1.5 is a valid JSON number but not an integer, so the fault lies in the field and not in the
    // syntax.
    dir.Write("Templates/Bad.json",
              R"({"name": "B", "components": [{"type": "Holder", "TeamID": 1.5}]})");
    AssetCheckResult result = CheckAllAssets();
    // Two Config files and two Templates files; the sound ones count as checked too.
    EXPECT_EQ(result.filesChecked, 4);
    ASSERT_EQ(result.problems.size(), 2u);
    // The indices rely on the problem from Config being listed before the one from Templates.
    EXPECT_NE(result.problems[0].find("[Config/Wrong.json] type: unknown asset class"),
              std::string::npos);
    EXPECT_NE(result.problems[1].find("[Templates/Bad.json] B Holder.TeamID"), std::string::npos);
}

}  // namespace
}  // namespace Platform
