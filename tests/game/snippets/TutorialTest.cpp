// The step tutorial: node order against the stored record, the last step,
// the sample steps in the frame loop, and damaged records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Resources.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/services/Preferences.h"
#include "snippets/tutorial/TestSteps.h"
#include "snippets/tutorial/TutorialDataController.h"
#include "snippets/tutorial/TutorialNode.h"
#include "snippets/tutorial/TutorialSystem.h"
#include "support/TestSupport.h"

namespace Snippets::Tutorial {
namespace {

using Platform::Input;
using Platform::Preferences;

constexpr float Frame60 = 1.0f / 60.0f;

// A step that completes when the test says so, and notes its hooks.
class ManualStep : public TutorialStep {
public:
    // Several steps share one journal, so a single list shows the order across steps. It must be
    // set before the step begins, as the hooks use the pointer unchecked.
    std::vector<std::string>* journal = nullptr;
    std::string name;
    void OnUpdate() override { journal->push_back(name + ".update"); }
    void OnBegin() override { journal->push_back(name + ".begin"); }
    void OnComplete() override { journal->push_back(name + ".complete"); }
};

// Nodes are loaded from files in a temporary assets folder, as the game does.
class TutorialTest : public ::testing::Test {
protected:
    TutorialTest() : assets(dir.Path()) {}
    void SetUp() override {
        Preferences::Open({});
        Preferences::DeleteAll();
        Input::Reset();
    }
    // The system lets go of its step when it goes: before the nodes do.
    void TearDown() override {
        scenePtr.reset();
        Preferences::DeleteAll();
        Input::Reset();
        Platform::Resources::Clear();
    }

    TutorialNode* Node(const std::string& key, const std::string& steps) {
        // The key becomes the file name and, once loaded, the node's Key. The steps text is
        // spliced in as it is, so a test can pass a faulty array; the load then returns null.
        dir.Write("Tutorial/" + key + ".json",
                  R"({"type": "TutorialNode", "steps": )" + steps + "}");
        return Platform::Resources::Load<TutorialNode>("Tutorial/" + key);
    }
    TutorialSystem& System(std::vector<TutorialNode*> nodes) {
        TutorialSystem& system = scene.CreateObject("Tutorial").AddComponent<TutorialSystem>();
        // The order of this list decides which node is played first. The nodes are borrowed and
        // have to outlive the running tutorial.
        system.nodes = std::move(nodes);
        // Class names are copied out instead of keeping pointers to the steps, so the lists stay
        // valid after the steps are gone.
        system.OnStepBegin.Subscribe([this](TutorialStep& s) { begun.push_back(s.ClassName()); });
        system.OnStepComplete.Subscribe(
            [this](TutorialStep& s) { completed.push_back(s.ClassName()); });
        return system;
    }
    // Gives an empty string while nothing is recorded, which is how a test sees that a node is
    // still unfinished.
    static std::string Stored() { return Preferences::GetString(TutorialDataController::Key); }

    // Declared before the assets root, which the constructor builds from this folder's path;
    // members are initialised in the order of their declaration.
    TestSupport::TempDir dir;
    TestSupport::ScopedAssetsRoot assets;
    TestSupport::LogCapture log;
    // Held by pointer so that TearDown can destroy the scene early. The reference below is dead
    // from then on.
    std::unique_ptr<Platform::Scene> scenePtr = std::make_unique<Platform::Scene>();
    Platform::Scene& scene = *scenePtr;
    std::vector<std::string> begun, completed;
};

TEST_F(TutorialTest, NodeFilesHoldStepsOfAnyClassByValue) {
    TutorialNode* node = Node("Mixed", R"([{"type": "TestStep3", "instruction": "Space"},
                                           {"type": "TestStep1"}])");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Key(), "Mixed");
    ASSERT_EQ(node->Steps().size(), 2u);
    EXPECT_EQ(node->Steps()[0]->ClassName(), "TestStep3");
    EXPECT_EQ(node->Steps()[0]->instruction, "Space");
    // The cast checks the real class of the object, where ClassName only tells what it reports.
    EXPECT_NE(dynamic_cast<TestStep1*>(node->Steps()[1].get()), nullptr);
}

TEST_F(TutorialTest, BadNodeFilesFailWithOneMessageNamingTheFault) {
    struct Case {
        const char* key;
        const char* steps;
        const char* message;
    };
    // The third text is a part of the expected error. In the Typo case the step class is known but
    // a field is misspelt, and that has to fail the whole node instead of being ignored.
    for (Case c :
         {Case{"Unknown", R"([{"type": "TestStep9"}])", "unknown step class \"TestStep9\""},
          Case{"Empty", "[]", "needs at least one step"},
          Case{"Typo", R"([{"type": "TestStep1", "instrction": "x"}])", "instrction"}}) {
        // A fresh capture for each case, so the count of one error belongs to this file alone.
        TestSupport::LogCapture errors;
        EXPECT_EQ(Node(c.key, c.steps), nullptr) << c.key;
        ASSERT_EQ(errors.Errors().size(), 1u) << c.key;
        EXPECT_NE(errors.Errors()[0].find(c.message), std::string::npos) << errors.Errors()[0];
        EXPECT_NE(errors.Errors()[0].find(std::string("Tutorial/") + c.key), std::string::npos)
            << errors.Errors()[0];
    }
}

TEST_F(TutorialTest, BeginStartsTheFirstNodeNotRecordedAtItsFirstStep) {
    TutorialNode* a = Node("A", R"([{"type": "TestStep1"}])");
    TutorialNode* b = Node("B", R"([{"type": "TestStep3"}, {"type": "TestStep2"}])");
    // Stored before the system is built, so that A counts as passed however early the record is
    // read.
    Preferences::SetString(TutorialDataController::Key, R"({"CompletedNodes": ["A"]})");
    TutorialSystem& system = System({a, b});
    system.Begin();
    // A is in the record and is skipped; B is not, so it is played from index 0, its TestStep3.
    EXPECT_EQ(system.node, b);
    EXPECT_EQ(system.stepIndex, 0);
    EXPECT_EQ(begun, std::vector<std::string>{"TestStep3"});
    EXPECT_TRUE(system.IsRunning());
}

TEST_F(TutorialTest, StepsRunInOrderAndTheLastRecordsItsNodeAndBeginsNothingMore) {
    std::vector<std::string> journal;
    auto node = std::make_unique<TutorialNode>();
    std::vector<ManualStep*> steps;
    for (const char* name : {"first", "second"}) {
        auto step = std::make_unique<ManualStep>();
        step->journal = &journal;
        step->name = name;
        // The plain pointer is taken before the step is moved into the node, which owns it from
        // then on; the test needs it to call Complete.
        steps.push_back(step.get());
        node->AddStep(std::move(step));
    }
    // A node built in code has no asset name; its key is "".
    TutorialSystem& system = System({node.get()});
    system.Begin();
    scene.Frame(Frame60);
    // Completed by hand between two frames. With one frame run for each step, the journal must
    // hold exactly one update of each, and "second" must begin before its update.
    steps[0]->Complete();
    scene.Frame(Frame60);
    EXPECT_EQ(Stored(), "") << "nothing is recorded half-way";
    // No frame follows before the checks, so this call itself has to record the node and stop the
    // system.
    steps[1]->Complete();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"first.begin", "first.update", "first.complete",
                                        "second.begin", "second.update", "second.complete"}));
    EXPECT_EQ(Stored(), R"({"CompletedNodes":[""]})");
    EXPECT_FALSE(system.IsRunning());
    EXPECT_EQ(completed.size(), 2u);
    EXPECT_EQ(begun.size(), 2u) << "nothing begins after the last step";
    journal.clear();
    scene.Frame(Frame60);
    EXPECT_TRUE(journal.empty()) << "no step is updated once the tutorial is passed";
    bool passedLogged = false;
    for (const std::string& line : log.Lines())
        passedLogged |= line.find("Tutorial passed") != std::string::npos;
    EXPECT_TRUE(passedLogged);
}

TEST_F(TutorialTest, CompleteNodeTwiceListsTheKeyTwiceAndResetForgetsOnlyInMemory) {
    {
        // The block ends this controller before the next one is made, so the second can know A
        // only from the preferences.
        TutorialDataController controller;
        controller.CompleteNode("A");
        controller.CompleteNode("A");
        EXPECT_EQ(Stored(), R"({"CompletedNodes":["A","A"]})");
        controller.Reset();
        // Reset empties the controller's own list but leaves the stored text alone, so a
        // controller made later finds A again.
        EXPECT_FALSE(controller.HasKey("A"));
        EXPECT_EQ(Stored(), R"({"CompletedNodes":["A","A"]})");
    }
    TutorialDataController reloaded;
    EXPECT_EQ(reloaded.CompletedNodes(), (std::vector<std::string>{"A", "A"}));
    EXPECT_TRUE(reloaded.HasKey("A"));
    bool logged = false;
    for (const std::string& line : log.Lines())
        logged |= line.find("Node with key: A completed") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(TutorialTest, TestStep1CompletesInTheFirstHeldFrameAndTheNextStepBeginsThen) {
    TutorialNode* node = Node("Pointer", R"([{"type": "TestStep1"}, {"type": "TestStep2"},
                                             {"type": "TestStep3"}])");
    TutorialSystem& system = System({node});
    system.Begin();
    // Three frames without input show that frames passing do not complete the step.
    for (int i = 0; i < 3; ++i) {
        Input::BeginFrame();
        scene.Frame(Frame60);
    }
    EXPECT_EQ(system.stepIndex, 0) << "nothing held yet";

    Input::BeginFrame();
    Input::PointerDown({10, 10});
    scene.Frame(Frame60);
    // One frame does both: TestStep1 sees the pointer held and completes, and TestStep2 begins.
    // The index stops at 1, as the pointer does not complete TestStep2.
    EXPECT_EQ(completed, std::vector<std::string>{"TestStep1"});
    EXPECT_EQ(begun, (std::vector<std::string>{"TestStep1", "TestStep2"}));
    EXPECT_EQ(system.stepIndex, 1);

    // The secondary button and then space finish the node, one frame each.
    Input::SecondaryPointer(true);
    // The button went down before BeginFrame and the step still completes, so the state it reads
    // has to outlast the start of a frame. The space key below is handled the same way.
    Input::BeginFrame();
    scene.Frame(Frame60);
    EXPECT_EQ(system.stepIndex, 2);
    Input::KeyDown(SDL_SCANCODE_SPACE);
    Input::BeginFrame();
    scene.Frame(Frame60);
    EXPECT_EQ(Stored(), R"({"CompletedNodes":["Pointer"]})");
    EXPECT_FALSE(system.IsRunning());
}

TEST_F(TutorialTest, ARecordThatIsNotOfTheStoredShapeIsKeptAsideAndTheTutorialStartsOver) {
    // In order: broken JSON, an array at the top, a missing list, a string in place of the list, a
    // list with one entry that is no string, and a valid object with text after it. The fifth
    // shows that one bad entry discards the whole list: the good "A" before it is not kept.
    for (const char* text :
         {"{not json", "[\"A\"]", R"({"Completed": []})", R"({"CompletedNodes": "A"})",
          R"({"CompletedNodes": ["A", 3]})", "{\"CompletedNodes\": [\"A\"]} x"}) {
        // Also removes the copy set aside in the previous round, so the check on the damaged key
        // proves this text was copied.
        Preferences::DeleteAll();
        Preferences::SetString(TutorialDataController::Key, text);
        TestSupport::LogCapture errors;
        TutorialDataController controller;
        EXPECT_TRUE(controller.CompletedNodes().empty()) << text;
        EXPECT_EQ(errors.Errors().size(), 1u) << text;
        EXPECT_EQ(Preferences::GetString("TutorialDataController.damaged"), text);
        // Writing works again after the damage: the new record replaces the bad text under the
        // main key, and the copy set aside is not touched.
        controller.CompleteNode("A");
        EXPECT_EQ(Preferences::GetString("TutorialDataController.damaged"), text) << "kept";
        EXPECT_EQ(Stored(), R"({"CompletedNodes":["A"]})");
    }
}

TEST_F(TutorialTest, ADebugNodePlaysOneStepAndRecordsNothing) {
    TutorialNode* node = Node("Keys", R"([{"type": "TestStep1"}, {"type": "TestStep3"}])");
    TutorialSystem& system = System({node});
    system.debugNode = node;
    // Counted from 0, so 1 selects TestStep3 and TestStep1 is passed over. Both debug fields are
    // set before Begin, which chooses the step.
    system.debugStep = 1;
    system.Begin();
    EXPECT_EQ(begun, std::vector<std::string>{"TestStep3"});
    Input::KeyDown(SDL_SCANCODE_SPACE);
    scene.Frame(Frame60);
    EXPECT_EQ(completed, std::vector<std::string>{"TestStep3"});
    EXPECT_FALSE(system.IsRunning());
    // TestStep3 is the node's last step, which in normal play would record "Keys". HasKey is asked
    // because even an empty record would be wrong here.
    EXPECT_FALSE(Preferences::HasKey(TutorialDataController::Key));
}

}  // namespace
}  // namespace Snippets::Tutorial
