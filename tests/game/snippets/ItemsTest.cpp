// Items and the inventory: arithmetic within a kind, errors across kinds,
// kinds renamed between runs, the demo's crafting and the stored layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/tools/SaveExtension.h"
#include "platform/assets/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/services/Base64.h"
#include "platform/services/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "snippets/items/Item.h"
#include "snippets/items/ItemConfig.h"
#include "snippets/items/ItemsDemo.h"
#include "snippets/items/ItemsInventory.h"
#include "support/TestSupport.h"

namespace Snippets::Items {
namespace {

using Platform::Preferences;
using Vantor::Extensions::SaveExtension;

// Tests items from single amounts up to a stored crafting demo. Kinds are JSON assets written into
// a temporary folder, items pair a kind with a count, and an inventory gets its kinds through Init
// and its counts from additions or from a saved record. InventoryBytes builds that record
// independently of the save code, which lets the tests check the exact stored text and also feed
// in old or damaged data. The demo tests then press real buttons and look at what destroying the
// demo leaves in the preferences.
constexpr float Frame60 = 1.0f / 60.0f;
// These names are written into the stored record, so the byte comparison fails if the saved type
// names change.
constexpr const char* InventoryClass = "Snippets.Items.ItemsInventory, arena_game";
constexpr const char* ItemClass = "Snippets.Items.Item, arena_game";

// The maximum is written even when hasMax is false, so a kind without a limit also shows that the
// number is then ignored.
std::string Kind(bool hasMax, float max) {
    return std::string(R"({"type": "ItemConfig", "icon": {"shape": "circle"}, "hasMaxValue": )") +
           (hasMax ? "true" : "false") + ", \"maxValue\": " + std::to_string(max) + "}";
}

// An assets folder with item kinds under ItemsDemo/ and fresh preferences.
class ItemsTest : public ::testing::Test {
protected:
    // The assets root takes its path from dir, so dir has to be declared before assets.
    // Destruction runs in reverse and ends the use of the folder before the folder object goes.
    ItemsTest() : assets(dir.Path()) {}
    void SetUp() override {
        Preferences::Open({});
        Preferences::DeleteAll();
        WriteKind("Stone", true, 10);
        WriteKind("Wood", false, 0);
        WriteKind("Pickaxe", false, 0);
    }
    void TearDown() override {
        Preferences::DeleteAll();
        // Loaded kinds are cached by name. Without this the next test could get this test's Stone
        // instead of the one it wrote.
        Platform::Resources::Clear();
    }

    void WriteKind(const std::string& id, bool hasMax, float max) {
        dir.Write("ItemsDemo/" + id + ".json", Kind(hasMax, max));
    }
    // Loading the same id again gives the same object until the cache is cleared, so kinds can be
    // compared by pointer.
    static ItemConfig* Config(const std::string& id) {
        return Platform::Resources::Load<ItemConfig>("ItemsDemo/" + id);
    }

    TestSupport::TempDir dir;
    TestSupport::ScopedAssetsRoot assets;
    TestSupport::LogCapture log;
};

TEST_F(ItemsTest, KindIdIsTheAssetsOwnName) {
    ASSERT_NE(Config("Stone"), nullptr);
    EXPECT_EQ(Config("Stone")->Id(), "Stone");
    // A kind that was not loaded from an asset has no name to use as its id.
    EXPECT_EQ(ItemConfig().Id(), "");
    std::vector<std::string> ids;
    for (ItemConfig* c : LoadItemConfigs("ItemsDemo")) ids.push_back(c->Id());
    // The kinds come sorted by name, although SetUp writes Stone, Wood and then Pickaxe.
    EXPECT_EQ(ids, (std::vector<std::string>{"Pickaxe", "Stone", "Wood"}));
}

TEST_F(ItemsTest, AddKeepsAKindWithAMaximumWithinRange) {
    struct Case {
        const char* kind;
        std::vector<float> adds;
        float expected;
    };
    // Stone is limited to 0 to 10: 7 + 7 = 14 becomes 10, and 10 - 20 = -10 becomes 0. Wood has no
    // maximum and no lower limit either, so 7 + 7 - 20 stays at -6.
    for (const Case& c : {Case{"Stone", {7, 7}, 10}, Case{"Stone", {7, 7, -20}, 0},
                          Case{"Stone", {-3}, 0}, Case{"Wood", {7, 7, -20}, -6}}) {
        Item item(Config(c.kind));
        std::vector<float> notified;
        item.OnValueChanged.Subscribe([&](float v) { notified.push_back(v); });
        for (float amount : c.adds) item.Add(amount);
        EXPECT_EQ(item.Count(), c.expected) << c.kind;
        // One notification per Add, even when the limit leaves the count as it was, as with Stone
        // at 0 and -3.
        EXPECT_EQ(notified.size(), c.adds.size()) << c.kind;
        EXPECT_EQ(notified.back(), c.expected) << c.kind;
    }
}

TEST_F(ItemsTest, SubtractingExactlyTheHeldAmountLeavesZeroAndNotifies) {
    Item wood(Config("Wood"), 2.5f);
    std::vector<float> notified;
    wood.OnValueChanged.Subscribe([&](float v) { notified.push_back(v); });
    // Taking exactly what is held is allowed; the refusal starts above it. 2.5 is exact in binary,
    // so the result can be compared with 0 directly.
    wood.Subtract(Item(Config("Wood"), 2.5f));
    EXPECT_EQ(wood.Count(), 0.0f);
    EXPECT_EQ(notified, std::vector<float>{0.0f});
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ItemsTest, RefusedOperationsLogOneErrorAndChangeNothing) {
    struct Case {
        const char* name;
        // A plain function pointer takes lambdas without captures, so the held item and both kinds
        // are passed in as arguments.
        void (*operation)(Item& held, ItemConfig* stone, ItemConfig* wood);
        const char* error;
    };
    // The text is matched character for character, spelling included, so a correction to the
    // message has to be made in both places.
    const char* tooMuch =
        "You are trying to Subtract count that is bigger than count of this item. Consider using "
        "CompareCount() method before any Subtract operations. This ussue adressed to the item "
        "with id: <color=orange>Stone</color>";
    const char* mixed =
        "You are trying to make math operation between two items with different "
        "type.<color=orange>Stone</color> and <color=orange>Wood</color>";
    const Case cases[] = {
        {"SubtractTooMuch", [](Item& h, ItemConfig*, ItemConfig*) { h.Subtract(4.0f); }, tooMuch},
        {"SubtractTooMuchItem",
         [](Item& h, ItemConfig* s, ItemConfig*) { h.Subtract(Item(s, 3.5f)); }, tooMuch},
        {"AddOtherKind", [](Item& h, ItemConfig*, ItemConfig* w) { h.Add(Item(w, 1.0f)); }, mixed},
        {"SubtractOtherKind",
         [](Item& h, ItemConfig*, ItemConfig* w) { h.Subtract(Item(w, 1.0f)); }, mixed},
        {"CompareOtherKind",
         [](Item& h, ItemConfig*, ItemConfig* w) { EXPECT_FALSE(h.CompareCount(Item(w, 1.0f))); },
         mixed},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the count of one error from including the errors of
        // earlier cases.
        TestSupport::LogCapture errors;
        // Three are held, so both 4.0 and 3.5 ask for too much.
        Item held(Config("Stone"), 3.0f);
        int notified = 0;
        held.OnValueChanged.Subscribe([&](float) { ++notified; });
        c.operation(held, Config("Stone"), Config("Wood"));
        EXPECT_EQ(held.Count(), 3.0f) << c.name;
        EXPECT_EQ(notified, 0) << c.name;
        ASSERT_EQ(errors.Errors().size(), 1u) << c.name;
        // Searches within the logged line, so text added around the message does not matter.
        EXPECT_NE(errors.Errors()[0].find(c.error), std::string::npos)
            << c.name << ": " << errors.Errors()[0];
    }
}

TEST_F(ItemsTest, InventoryLookupsBeforeInitOrOfUnknownKindsDoNothing) {
    ItemsInventory inventory;
    // Before Init a lookup returns null and logs an error, so callers have to check the pointer.
    EXPECT_EQ(inventory["Stone"], nullptr);
    EXPECT_TRUE(log.HasErrorContaining("Inventory was not initialized"));
    inventory.Init({Config("Stone")});
    inventory.Add(Item(Config("Wood"), 1.0f));
    EXPECT_TRUE(log.HasErrorContaining("Item with ID: Wood not found. Check your init function"));
    // An unknown kind is never enough, even when the amount asked for is zero.
    EXPECT_FALSE(inventory.IsEnough(Item(Config("Wood"), 0.0f)));
    // The refused Add must not have created an entry for Wood; Stone from Init is the one item.
    EXPECT_EQ(inventory.ItemsToSave().size(), 1u);
}

TEST_F(ItemsTest, IsEnoughListsEveryMissingItem) {
    ItemsInventory inventory;
    inventory.Init(LoadItemConfigs("ItemsDemo"));
    inventory.Add(Item(Config("Stone"), 3.0f));
    const std::vector<Item> cost = {Item(Config("Stone"), 3.0f), Item(Config("Wood"), 2.0f),
                                    Item(Config("Pickaxe"), 1.0f)};
    // Starts with a leftover entry to show that the call clears the list before filling it.
    std::vector<Item> missing = {Item(Config("Stone"))};
    EXPECT_FALSE(inventory.IsEnough(cost, missing));
    // Stone is met exactly, 3 of 3, so Wood (0 of 2) and Pickaxe (0 of 1) remain, in the order of
    // the cost list.
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0].Id(), "Wood");
    EXPECT_EQ(missing[1].Id(), "Pickaxe");
    EXPECT_FALSE(inventory.IsEnough(cost));
    EXPECT_TRUE(inventory.IsEnough(std::vector<Item>{cost[0]}));
}

// The stored bytes of an inventory, written out from the layout by hand.
class InventoryBytes {
public:
    // Writes the opening of the outer record. The closing byte is left to Base64, so Items can add
    // its part in between.
    InventoryBytes() {
        bytes = {0x02, 0x2F};
        Int32(0);
        String(InventoryClass);
        Int32(0);
    }
    InventoryBytes& Items(std::vector<std::pair<std::string, float>> items) {
        bytes.push_back(0x34);
        String("itemsToSave");
        // The number of items goes before them, so an empty list is still written as a zero.
        Int32(static_cast<std::int32_t>(items.size()));
        // Numbering starts at 1 because the constructor gave 0 to the inventory itself; two items
        // get 1 and 2.
        std::int32_t object = 1;
        for (const auto& [id, count] : items) {
            bytes.insert(bytes.end(), {0x02, 0x2F});
            Int32(1);
            String(ItemClass);
            Int32(object++);
            bytes.push_back(0x27);
            String("id");
            String(id);
            bytes.push_back(0x1F);
            String("count");
            std::uint32_t bits;
            // Copies the float's bit pattern unchanged. 3.0f is 0x40400000 and is stored low byte
            // first as 00 00 40 40.
            std::memcpy(&bits, &count, 4);
            Int32(static_cast<std::int32_t>(bits));
            bytes.push_back(0x05);
        }
        return *this;
    }
    std::string Base64() const {
        // Works on a copy, so the closing byte is not added to the member and the method can be
        // called again.
        auto out = bytes;
        out.push_back(0x05);
        return Platform::Base64::Encode(out);
    }

private:
    void Int32(std::int32_t value) {
        // Unsigned, so that the shifts below are well defined for negative values too. The lowest
        // byte goes first: 1 becomes 01 00 00 00.
        auto u = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    // The length counts characters, not bytes, and each character takes two bytes with a zero high
    // byte. "id" becomes 01, 02 00 00 00, 69 00 64 00. This holds for ASCII text alone.
    void String(const std::string& ascii) {
        bytes.push_back(0x01);
        Int32(static_cast<std::int32_t>(ascii.size()));
        for (char c : ascii) bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c), 0});
    }
    std::vector<std::uint8_t> bytes;
};

TEST_F(ItemsTest, StoredInventoryIsTheDocumentedBytesAndReadsBack) {
    ItemsInventory inventory;
    inventory.Init({Config("Stone"), Config("Wood")});
    inventory.Add(Item(Config("Stone"), 3.0f));
    inventory.Add(Item(Config("Wood"), 0.5f));
    SaveExtension::Save(inventory, "items.demo");
    // Items are listed in the order given to Init; another order would give different text.
    const std::string expected = InventoryBytes().Items({{"Stone", 3.0f}, {"Wood", 0.5f}}).Base64();
    EXPECT_EQ(Preferences::GetString("items.demo"), expected);

    // Loaded without Init, to show what the record itself brings back: ids and counts, but no
    // kinds.
    ItemsInventory loaded = SaveExtension::Load("items.demo", ItemsInventory{});
    ASSERT_EQ(loaded.ItemsToSave().size(), 2u);
    EXPECT_EQ(loaded.ItemsToSave()[0].Id(), "Stone");
    EXPECT_EQ(loaded.ItemsToSave()[0].Count(), 3.0f);
    EXPECT_EQ(loaded.ItemsToSave()[1].Id(), "Wood");
    EXPECT_EQ(loaded.ItemsToSave()[1].Count(), 0.5f);
    EXPECT_EQ(loaded.ItemsToSave()[0].Config(), nullptr) << "kinds come from Init";
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ItemsTest, AKindRenamedSinceSavingKeepsTheOldItemAndGainsAZeroOne) {
    Preferences::SetString("items.demo", InventoryBytes().Items({{"Stone", 4.0f}}).Base64());
    std::filesystem::remove(dir.Path() / "ItemsDemo/Stone.json");
    WriteKind("Rock", false, 0);
    // Drops the cached Stone, so the next load sees the folder as it is after the renaming, like a
    // new run of the game.
    Platform::Resources::Clear();

    ItemsInventory inventory = SaveExtension::Load("items.demo", ItemsInventory{});
    inventory.Init(LoadItemConfigs("ItemsDemo"));
    // The stored Stone comes first, and Init then adds Pickaxe, Rock and Wood, giving four.
    ASSERT_EQ(inventory.ItemsToSave().size(), 4u);
    EXPECT_EQ(inventory.ItemsToSave()[0].Id(), "Stone");
    EXPECT_EQ(inventory.ItemsToSave()[0].Count(), 4.0f);
    // No asset has this id any more, so the item keeps its count without a kind. Code that uses
    // Config() has to allow for null.
    EXPECT_EQ(inventory.ItemsToSave()[0].Config(), nullptr);
    ASSERT_NE(inventory["Rock"], nullptr);
    EXPECT_EQ(inventory["Rock"]->Count(), 0.0f);
    EXPECT_EQ(inventory["Rock"]->Config(), Config("Rock"));
    EXPECT_EQ(inventory["Stone"]->Count(), 4.0f) << "the old item is still reachable by its id";
}

// The demo scene in code: three buttons, the items and the cost of a pickaxe.
class ItemsDemoTest : public ItemsTest {
protected:
    // The demo stores its inventory when it goes: before the kinds do.
    void TearDown() override {
        // If the scene outlived the base TearDown, its save would come after the preferences were
        // wiped and would reach the next test.
        scenePtr.reset();
        ItemsTest::TearDown();
    }
    ItemsDemo& Build() {
        Platform::SceneObject& root = scene.CreateObject("Demo");
        auto button = [&](const char* name) {
            Platform::SceneObject& o = scene.CreateObject(name, &root.GetTransform());
            o.AddComponent<Platform::Image>();
            return &o.AddComponent<Platform::Button>();
        };
        Platform::SceneObject& label = scene.CreateObject("StoneCount", &root.GetTransform());
        stoneLabel = &label.AddComponent<Platform::Text>();
        // The component's fields are filled in after it is added and before the first frame, which
        // is when the demo initializes itself.
        ItemsDemo& demo = root.AddComponent<ItemsDemo>();
        demo.getStoneButton = button("GetStone");
        demo.getWoodButton = button("GetWood");
        demo.craftPickaxeButton = button("Craft");
        // The amounts one press adds: one stone, one wood or one pickaxe.
        demo.stone = Item(Config("Stone"), 1.0f);
        demo.wood = Item(Config("Wood"), 1.0f);
        demo.pick = Item(Config("Pickaxe"), 1.0f);
        demo.requiredToGetPick = {Item(Config("Stone"), 3.0f), Item(Config("Wood"), 2.0f)};
        // Ties the Stone kind to the label, which makes the label follow the count of that item.
        demo.views.push_back({Config("Stone"), {}, stoneLabel});
        return demo;
    }

    std::unique_ptr<Platform::Scene> scenePtr = std::make_unique<Platform::Scene>();
    // Bound once to the scene that scenePtr owns, so it must not be used after TearDown has reset
    // the pointer.
    Platform::Scene& scene = *scenePtr;
    Platform::Text* stoneLabel = nullptr;
};

TEST_F(ItemsDemoTest, CraftingWithExactlyTheCostUsesItUpAndIsStored) {
    ItemsDemo& demo = Build();
    scene.Frame(Frame60);
    ASSERT_TRUE(demo.isInited);
    // Three stones meet the cost exactly, while one wood is short of two, so the button has to
    // stay off.
    for (int i = 0; i < 3; ++i) demo.getStoneButton->Press();
    demo.getWoodButton->Press();
    scene.Frame(Frame60);
    EXPECT_FALSE(demo.craftPickaxeButton->interactable) << "one wood short";
    EXPECT_EQ(stoneLabel->text, "3");
    demo.getWoodButton->Press();
    // The button's state is refreshed by a frame, not by the press that changed the counts.
    scene.Frame(Frame60);
    ASSERT_TRUE(demo.craftPickaxeButton->interactable);

    ASSERT_TRUE(demo.craftPickaxeButton->Press());
    EXPECT_EQ(demo.inventory["Stone"]->Count(), 0.0f);
    EXPECT_EQ(demo.inventory["Wood"]->Count(), 0.0f);
    EXPECT_EQ(demo.inventory["Pickaxe"]->Count(), 1.0f);
    // No frame has run since the press, so the label is updated by the change of count itself.
    EXPECT_EQ(stoneLabel->text, "0");
    scene.Frame(Frame60);
    EXPECT_FALSE(demo.craftPickaxeButton->interactable);
    demo.CraftPickaxe();  // a click from code with nothing held takes nothing
    EXPECT_EQ(demo.inventory["Pickaxe"]->Count(), 1.0f);

    // Destroying the demo is what saves it, so the record is read back after this line.
    scene.DestroyNow(demo.GetSceneObject());
    ItemsInventory stored = SaveExtension::Load("items.demo", ItemsInventory{});
    stored.Init(LoadItemConfigs("ItemsDemo"));
    EXPECT_EQ(stored["Pickaxe"]->Count(), 1.0f);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ItemsDemoTest, AStoredInventoryWithOneKindTwiceIsKeptAsideAndTheDemoStartsEmpty) {
    // Two entries with one id leave no clear count for Stone. The demo takes neither 5 nor 7 and
    // starts it at 0.
    const std::string damaged = InventoryBytes().Items({{"Stone", 5.0f}, {"Stone", 7.0f}}).Base64();
    Preferences::SetString("items.demo", damaged);
    ItemsDemo& demo = Build();
    scene.Frame(Frame60);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("Stone"), std::string::npos) << log.Errors()[0];
    EXPECT_EQ(Preferences::GetString("items.demo.damaged"), damaged);
    EXPECT_EQ(demo.inventory["Stone"]->Count(), 0.0f);
    // One zero item for each of the three kinds in the folder, with nothing taken from the damaged
    // record.
    EXPECT_EQ(demo.inventory.ItemsToSave().size(), 3u);

    demo.getStoneButton->Press();
    // Saves the new inventory under the main key. The copy under the other key has to survive this
    // save.
    scene.DestroyNow(demo.GetSceneObject());
    EXPECT_EQ(Preferences::GetString("items.demo.damaged"), damaged) << "never overwritten";
    EXPECT_NE(Preferences::GetString("items.demo"), damaged);
}

TEST_F(ItemsDemoTest, AnUnreadableStoredInventoryIsKeptAsideToo) {
    // The text contains spaces and is no encoded record at all, so reading fails earlier than with
    // the duplicate kind, yet the text must be kept unchanged in the same way.
    Preferences::SetString("items.demo", "not a record");
    ItemsDemo& demo = Build();
    scene.Frame(Frame60);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(Preferences::GetString("items.demo.damaged"), "not a record");
    EXPECT_EQ(demo.inventory["Wood"]->Count(), 0.0f);
}

}  // namespace
}  // namespace Snippets::Items
