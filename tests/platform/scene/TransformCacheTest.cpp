// The cached world values of a Transform against a from-scratch computation
// (parent * translate * rotate * scale up the whole chain) after every step
// of a sequence of tree changes, with reads in between so that parts of the
// tree are current when the next change comes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"

namespace Platform {
namespace {

// root ── a ── b ── c
//   └──── d
// other (a second root)
struct Tree {
    Scene scene{"TransformCache"};
    Transform& root = scene.CreateObject("Root").GetTransform();
    Transform& a = scene.CreateObject("A", &root).GetTransform();
    Transform& b = scene.CreateObject("B", &a).GetTransform();
    Transform& c = scene.CreateObject("C", &b).GetTransform();
    Transform& d = scene.CreateObject("D", &root).GetTransform();
    Transform& other = scene.CreateObject("Other").GetTransform();

    Tree() {
        root.SetLocalPosition({1, 2, 3});
        root.SetLocalEulerAngles({0, 30, 0});
        a.SetLocalPosition({0, 1, 0});
        a.SetLocalScale({2, 2, 2});
        b.SetLocalPosition({0.5f, 0, 0.25f});
        b.SetLocalEulerAngles({20, 0, 10});
        c.SetLocalPosition({0, -0.4f, 0});
        d.SetLocalPosition({-1, 0, 0});
        other.SetLocalPosition({5, 0, -5});
    }
    std::vector<Transform*> All() { return {&root, &a, &b, &c, &d, &other}; }
};

glm::mat4 ReferenceMatrix(const Transform& t) {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), t.LocalPosition()) *
                      glm::mat4_cast(t.LocalRotation()) *
                      glm::scale(glm::mat4(1.0f), t.LocalScale());
    return t.Parent() ? ReferenceMatrix(*t.Parent()) * local : local;
}
glm::quat ReferenceRotation(const Transform& t) {
    return t.Parent() ? glm::normalize(ReferenceRotation(*t.Parent()) * t.LocalRotation())
                      : t.LocalRotation();
}
glm::vec3 ReferenceScale(const Transform& t) {
    return t.Parent() ? ReferenceScale(*t.Parent()) * t.LocalScale() : t.LocalScale();
}

// Exact equality: the cache must give what the full computation gives, not
// something close to it.
void ExpectSameMatrix(const glm::mat4& got, const glm::mat4& want, const std::string& what) {
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(got[col][row], want[col][row]) << what << " [" << col << "][" << row << "]";
}

void ExpectMatchesReference(Tree& tree, const std::string& step) {
    for (Transform* t : tree.All()) {
        std::string what = step + ", " + t->GetSceneObject().Name();
        ExpectSameMatrix(t->LocalToWorld(), ReferenceMatrix(*t), what + " LocalToWorld");
        ExpectSameMatrix(t->WorldToLocal(), glm::inverse(ReferenceMatrix(*t)),
                         what + " WorldToLocal");
        glm::quat rotation = t->Rotation(), wantRotation = ReferenceRotation(*t);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(rotation[i], wantRotation[i]) << what << " Rotation";
        glm::vec3 scale = t->LossyScale(), wantScale = ReferenceScale(*t);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(scale[i], wantScale[i]) << what << " LossyScale";
        glm::vec3 position = t->Position();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(position[i], ReferenceMatrix(*t)[3][i]) << what << " Position";
    }
}

struct Step {
    const char* name;
    std::function<void(Tree&)> change;
    // Read only these before the next step (empty: read the whole tree), so
    // that the next change finds some nodes clean and others dirty.
    std::function<void(Tree&)> read = nullptr;
};
struct CacheCase {
    const char* name;
    std::vector<Step> steps;
};
void PrintTo(const CacheCase& c, std::ostream* os) {
    *os << c.name;
}

class TransformCache : public ::testing::TestWithParam<CacheCase> {};

TEST_P(TransformCache, WorldValuesMatchAFullComputationAfterEveryStep) {
    Tree tree;
    for (const Step& step : GetParam().steps) {
        step.change(tree);
        if (step.read)
            step.read(tree);
        else
            ExpectMatchesReference(tree, step.name);
    }
    ExpectMatchesReference(tree, "at the end");
}

const CacheCase Cases[] = {
    {"RootMovesAfterEverythingWasRead",
     {{"read", [](Tree&) {}},
      {"move root",
       [](Tree& t) {
           t.root.SetLocalPosition({-3, 0, 7});
       }},
      {"turn root",
       [](Tree& t) {
           t.root.SetLocalEulerAngles({10, 200, 5});
       }}}},
    {"ChangesAtEveryDepth",
     {{"scale a",
       [](Tree& t) {
           t.a.SetLocalScale({1, 3, 0.5f});
       }},
      {"turn b", [](Tree& t) { t.b.SetLocalRotation(glm::angleAxis(1.0f, glm::vec3(0, 0, 1))); }},
      {"move c",
       [](Tree& t) {
           t.c.SetLocalPosition({0.1f, 0.2f, 0.3f});
       }},
      {"scale c",
       [](Tree& t) {
           t.c.SetLocalScale({-1, 1, 1});
       }}}},
    // A read of a deep node makes its ancestors clean while a sibling branch
    // stays dirty; the next change above must reach both.
    {"ReadDeepThenChangeAbove",
     {{"move root, read only c",
       [](Tree& t) {
           t.root.SetLocalPosition({0, 5, 0});
       },
       [](Tree& t) { t.c.LocalToWorld(); }},
      {"turn a, read only b",
       [](Tree& t) {
           t.a.SetLocalEulerAngles({0, 0, 45});
       },
       [](Tree& t) { t.b.Rotation(); }},
      {"scale root",
       [](Tree& t) {
           t.root.SetLocalScale({0.5f, 0.5f, 0.5f});
       }}}},
    {"WriteBelowADirtyParent",
     {{"move root, then c before any read",
       [](Tree& t) {
           t.root.SetLocalPosition({2, 0, 2});
           t.c.SetLocalPosition({0, -1, 0});
       }},
      {"turn b after reading c only",
       [](Tree& t) {
           t.c.Position();
           t.b.SetLocalEulerAngles({0, 90, 0});
       }}}},
    {"ReparentKeepingTheWorldPose",
     {{"c under d", [](Tree& t) { t.c.SetParent(&t.d); }},
      {"b to the roots", [](Tree& t) { t.b.SetParent(nullptr); }},
      {"other under c", [](Tree& t) { t.other.SetParent(&t.c); }},
      {"move root after the moves",
       [](Tree& t) {
           t.root.SetLocalPosition({9, 9, 9});
       }}}},
    {"ReparentKeepingTheLocalPose",
     {{"b under other", [](Tree& t) { t.b.SetParent(&t.other, false); }},
      {"move other",
       [](Tree& t) {
           t.other.SetLocalPosition({0, 0, 1});
       }},
      {"back under a, read nothing", [](Tree& t) { t.b.SetParent(&t.a, false); }, [](Tree&) {}},
      {"move a",
       [](Tree& t) {
           t.a.SetLocalPosition({0, 2, 0});
       }}}},
    // The new parent's chain has seen as many changes as the old one: the
    // moved branch must still take the new parent's pose.
    {"ReparentUnderAParentOfTheSameChangeCount",
     {{"turn d once more",
       [](Tree& t) {
           t.d.SetLocalEulerAngles({0, 0, 90});
       }},
      {"b under d, keeping the local pose", [](Tree& t) { t.b.SetParent(&t.d, false); }},
      {"b back under a, read only c", [](Tree& t) { t.b.SetParent(&t.a, false); },
       [](Tree& t) { t.c.LocalToWorld(); }},
      {"c to the roots and back under b",
       [](Tree& t) {
           t.c.SetParent(nullptr, false);
           t.c.LocalToWorld();
           t.c.SetParent(&t.b, false);
       }}}},
    // Positions read while the rotations above change: a rotation asked for
    // later must be the one of the latest pose.
    {"RotationAskedAfterPositionsOnly",
     {{"turn b, read only c's position",
       [](Tree& t) {
           t.b.SetLocalEulerAngles({0, 45, 0});
       },
       [](Tree& t) { t.c.Position(); }},
      {"turn root, read only c's rotation",
       [](Tree& t) {
           t.root.SetLocalEulerAngles({5, 10, 15});
       },
       [](Tree& t) { t.c.Rotation(); }},
      {"turn a, read only b's position",
       [](Tree& t) {
           t.a.SetLocalEulerAngles({0, 0, 30});
       },
       [](Tree& t) { t.b.Position(); }}}},
    // World setters below a parent that moved since its inverse was last used.
    {"WorldSettersAfterTheParentMoved",
     {{"place c",
       [](Tree& t) {
           t.c.SetPosition({1, 1, 1});
       }},
      {"move b, place c again",
       [](Tree& t) {
           t.b.SetLocalPosition({3, 0, 0});
           t.c.SetPosition({1, 1, 1});
       }},
      {"turn a, set c's rotation",
       [](Tree& t) {
           t.a.SetLocalEulerAngles({0, 60, 0});
           t.c.SetRotation(glm::angleAxis(0.5f, glm::vec3(1, 0, 0)));
       }},
      {"both at once after root moved",
       [](Tree& t) {
           t.root.SetLocalPosition({0, 0, 0});
           t.d.SetPositionAndRotation({4, 4, 4}, glm::quat(1, 0, 0, 0));
       }}}},
    {"SameValuesWrittenAgain",
     {{"write the held values",
       [](Tree& t) {
           for (Transform* n : t.All()) {
               n->SetLocalPosition(n->LocalPosition());
               n->SetLocalRotation(n->LocalRotation());
               n->SetLocalScale(n->LocalScale());
           }
       }},
      {"then a real change",
       [](Tree& t) {
           t.a.SetLocalPosition({0, 1.5f, 0});
       }}}},
};

INSTANTIATE_TEST_SUITE_P(Changes, TransformCache, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The stamp a caller keeps to tell that a world pose is still the one it
// read: it must move whenever the pose can have moved, whoever moved it.
struct StampCase {
    const char* name;
    std::function<void(Tree&)> change;
    bool moves;  // c's world values changed
};
void PrintTo(const StampCase& c, std::ostream* os) {
    *os << c.name;
}

class TransformStamp : public ::testing::TestWithParam<StampCase> {};

TEST_P(TransformStamp, ChangesWhenTheWorldPoseCanHaveChanged) {
    Tree tree;
    const std::uint64_t before = tree.c.WorldStamp();
    const glm::mat4 matrix = tree.c.LocalToWorld();
    GetParam().change(tree);
    const std::uint64_t after = tree.c.WorldStamp();
    if (GetParam().moves) {
        EXPECT_NE(after, before);
    } else {
        EXPECT_EQ(after, before);
        ExpectSameMatrix(tree.c.LocalToWorld(), matrix, "unchanged stamp, same pose");
    }
    EXPECT_EQ(tree.c.WorldStamp(), after) << "a second read finds the same stamp";
}

const StampCase StampCases[] = {
    {"NothingWritten", [](Tree&) {}, false},
    {"HeldValuesWrittenAbove",
     [](Tree& t) {
         t.a.SetLocalPosition(t.a.LocalPosition());
         t.b.SetLocalRotation(t.b.LocalRotation());
     },
     false},
    {"ASiblingBranchMoved",
     [](Tree& t) {
         t.d.SetLocalPosition({7, 7, 7});
     },
     false},
    {"ItsOwnMove",
     [](Tree& t) {
         t.c.SetLocalPosition({0, -0.5f, 0});
     },
     true},
    {"TheParentMoved",
     [](Tree& t) {
         t.b.SetLocalPosition({0.5f, 1, 0.25f});
     },
     true},
    {"TheRootTurned",
     [](Tree& t) {
         t.root.SetLocalEulerAngles({0, 31, 0});
     },
     true},
    {"AScaleAbove",
     [](Tree& t) {
         t.a.SetLocalScale({2, 2, 3});
     },
     true},
    {"MovedUnderAnotherRoot", [](Tree& t) { t.c.SetParent(&t.other, false); }, true},
    {"AnAncestorMovedUnderAnotherRoot",
     [](Tree& t) {
         // Both chains are read first, so both are current when it moves.
         t.other.Position();
         t.a.SetParent(&t.other, false);
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Changes, TransformStamp, ::testing::ValuesIn(StampCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TransformCacheWorldSetters, PlaceTheObjectWhereAskedAfterTheParentMoves) {
    Tree tree;
    const glm::vec3 target(1, 1, 1);
    for (glm::vec3 parentPosition : {glm::vec3(0), glm::vec3(3, 0, 0), glm::vec3(-2, 5, 1)}) {
        tree.b.SetLocalPosition(parentPosition);
        tree.c.SetPosition(target);
        glm::vec3 got = tree.c.Position();
        EXPECT_NEAR(got.x, target.x, 1e-5f);
        EXPECT_NEAR(got.y, target.y, 1e-5f);
        EXPECT_NEAR(got.z, target.z, 1e-5f);
        glm::vec3 local = tree.c.InverseTransformPoint(target);
        EXPECT_NEAR(glm::length(local), 0.0f, 1e-5f);
    }
}

TEST(TransformCacheCombinedWrite, GivesWhatTheTwoSeparateWritesGive) {
    Tree one, two;
    glm::vec3 position(0.3f, -0.2f, 0.1f);
    glm::quat rotation(0.9f, 0.1f, 0.3f, 0.2f);  // not normalized: both normalize
    one.b.SetLocalRotation(rotation);
    one.b.SetLocalPosition(position);
    two.b.SetLocalPositionAndRotation(position, rotation);
    EXPECT_EQ(one.b.LocalPosition(), two.b.LocalPosition());
    EXPECT_EQ(one.b.LocalRotation(), two.b.LocalRotation());
    ExpectSameMatrix(two.c.LocalToWorld(), one.c.LocalToWorld(), "c below the written node");
}

}  // namespace
}  // namespace Platform
