// The shop driven by keys frame by frame, as the field frame calls it:
// buying and selling with their prices and limits, the cursors, backing out
// window by window, the equipment marks of the buy list, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CDx_Gr.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "menus/Menu.h"
#include "tests/menus/QueuedQuads.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace {

using menutest::QueuedQuad;
using menutest::QueuedQuads;

constexpr int kZ = 1, kX = 2, kS = 8;
constexpr int kUp = 1, kDown = 2, kLeft = 4, kRight = 8;

// Items of the fixture: a herb (price 8), a salve (price 15), a sword, a
// better sword, a shield, a key item that cannot be sold, an item sold
// without a price shown, and one so dear that nine of it pass 2^31.
constexpr int kHerb = 1, kSalve = 5, kSword = 22, kGoodSword = 23, kShield = 61, kKeyItem = 300;
constexpr int kNoPriceShown = 20, kDear = 40, kTrailing = 301;

class Shop : public ::testing::Test {
 protected:
  void SetUp() override {
    g_game = new Game();
    g_game->dx_gr->system = g_game->system;
    CMenuIcDX::ResetShopLatches();
    MapSceneEntity& m = world();
    m.ResetForNewGame();
    m.State.PartyOrder.PartySize = 5;  // 40, 41, 42 present; 44, 43 absent
    m.State.SceneId = kSceneField;
    Item(kHerb, 2, 0, 1, 30, 8);
    Item(kSalve, 5, 0, 1, 0, 15);
    Item(kSword, 14, 2, 1, 8, 60);
    Item(kGoodSword, 14, 2, 1, 15, 240);
    Item(kShield, 15, 1, 1, 5, 50);
    Item(kKeyItem, 1, 0, 2, 0, 0);
    Item(kNoPriceShown, 1, 0, 0, 0, 500);
    Item(kDear, 14, 2, 1, 99, 400000000);
    Item(kTrailing, 1, 0, 2, 0, 0);
    m.Data.ItemRecords[kSword][ItemRecord::CannotEquip + 41] = 1;
    m.Data.ItemRecords[kGoodSword][ItemRecord::CannotEquip + 41] = 1;
  }
  void TearDown() override {
    g_game->map_scene->ReleaseLayerBuffer();
    g_game->DeleteObjects();
    delete g_game;
    g_game = nullptr;
  }

  // A new game again, for the next case of a table.
  void Fresh() {
    TearDown();
    SetUp();
  }
  void Item(int id, int type, int sub, int sale, int value, int price) {
    ItemRecord& r = world().Data.ItemRecords[id];
    r[ItemRecord::Type] = type;
    r[ItemRecord::SubKind] = sub;
    r[ItemRecord::SaleFlag] = sale;
    r[ItemRecord::Value] = value;
    r[ItemRecord::Price] = price;
  }
  void Carry(std::vector<std::pair<int, int>> items) {
    Inventory& inv = world().Data.Inventory;
    inv.Count = static_cast<int>(items.size());
    for (int k = 0; k < inv.Count; ++k) {
      inv.Entries[k] = {k, items[k].first};
      inv.Quantities[k] = items[k].second;
    }
  }
  int Quantity(int id) {
    const Inventory& inv = world().Data.Inventory;
    for (int k = 0; k < inv.Count; ++k)
      if (inv.Entries[k].ItemId == id) return inv.Quantities[k];
    return 0;
  }

  // What the event script does: the goods, then ShopOpen.
  void OpenShop(std::vector<int> goods) {
    WorldState& st = world().State;
    for (int j = 0; j < 15; ++j) st.ShopGoods[j] = j < static_cast<int>(goods.size()) ? goods[j] : 0;
    st.ShopGoodsCount = static_cast<int>(goods.size());
    st.ShopOpen = 1;
  }
  // One field frame of the shop with these keys held; like the script, a
  // shut shop ends the visit.
  void Frame(int buttons = 0, int directions = 0) {
    sys().Input.ButtonBits = buttons;
    sys().Input.DirectionBits = directions;
    g_game->dx_gr->ClearSprites();
    if (world().State.ShopOpen == 0) return;
    CMenuIcDX menu;
    menu.ShopInput();
    menu.ShopFrame();
    if (menu_().ShopState == kWindowClosedWaiting) world().State.ShopOpen = 0;
  }
  // A key pressed for one frame, then every key up for `rest` frames.
  void Tap(int buttons, int directions = 0, int rest = 12) {
    Frame(buttons, directions);
    for (int i = 0; i < rest; ++i) Frame();
  }
  // The shop open with the Buy/Sell choice taking keys.
  void OpenAndWait(std::vector<int> goods) {
    OpenShop(std::move(goods));
    for (int i = 0; i < 12; ++i) Frame();
    ASSERT_EQ(menu_().ShopState, kWindowActive);
  }
  // From the Buy/Sell choice to the yes/no box on list row `row` (column
  // `column` when selling) with the one (false) or ten/all (true) quantity.
  void ToConfirmBox(bool sell, bool many, int row, int column = 0) {
    if (sell) Tap(0, kRight);
    Tap(kZ);
    ASSERT_EQ(mode(), 1);
    if (many) Tap(0, kRight);
    Tap(kZ);
    ASSERT_EQ(mode(), 3);
    for (int r = 0; r < row; ++r) Tap(0, kDown, 1);
    for (int c = 0; c < column; ++c) Tap(0, kRight, 1);
    Tap(kZ);
  }

  MapSceneEntity& world() { return *g_game->map_scene; }
  MenuStateBlock& menu_() { return world().MenuStateBlock; }
  System& sys() { return *g_game->system; }
  int mode() { return world().State.ShopMode; }
};

// ---------------------------------------------------------------------------
// Prices, the ten-for-nine rule, the limits and the money.

TEST_F(Shop, BuyAndSellPricesLimitsAndMoney) {
  struct Case {
    const char* what;
    bool sell, many;
    int item, carried, money;  // before
    int quantity, moneyAfter;  // after
  };
  const Case cases[] = {
      {"one herb", false, false, kHerb, 0, 1000, 1, 992},
      {"ten herbs for nine", false, true, kHerb, 0, 1000, 10, 928},
      {"exactly the price", false, false, kHerb, 0, 8, 1, 0},
      {"one gold short", false, false, kHerb, 0, 7, 0, 7},
      {"ten, short of nine prices", false, true, kHerb, 0, 71, 0, 71},
      {"to 99 by one", false, false, kHerb, 98, 1000, 99, 992},
      {"99 carried", false, false, kHerb, 99, 1000, 99, 1000},
      {"past 99 carried", false, false, kHerb, 120, 1000, 120, 1000},
      {"to 99 by ten", false, true, kHerb, 89, 1000, 99, 928},
      {"ten with 90 carried", false, true, kHerb, 90, 1000, 90, 1000},
      {"nine prices past 2^31", false, true, kDear, 0, 1000, 0, 1000},
      {"sell one at half price", true, false, kSalve, 3, 0, 2, 7},
      {"sell a stack of 3", true, true, kSalve, 3, 0, 0, 22},
      {"sell one of an empty stack", true, false, kSalve, 0, 0, 0, 0},
      {"sale flag 0 sells", true, false, kNoPriceShown, 1, 0, 0, 250},
      {"cannot be sold", true, true, kKeyItem, 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    world().State.Money = c.money;
    // The item sits in the middle of the list when selling, so an entry
    // after it shows whether the list closes up.
    if (c.sell) Carry({{2, 4}, {c.item, c.carried}, {kTrailing, 1}});
    else if (c.carried) Carry({{c.item, c.carried}});
    else Carry({});
    OpenAndWait({kShield, c.item});
    ToConfirmBox(c.sell, c.many, c.sell ? 0 : 1, c.sell ? 1 : 0);
    ASSERT_EQ(mode(), 2);
    Tap(0, kRight, 2);
    Tap(kZ);
    EXPECT_EQ(Quantity(c.item), c.quantity);
    EXPECT_EQ(world().State.Money, c.moneyAfter);
    EXPECT_EQ(mode(), 3) << "the yes/no box closes and the list has the keys again";
    if (c.sell) {
      const Inventory& inv = world().Data.Inventory;
      const int expected = c.quantity == 0 ? 2 : 3;
      ASSERT_EQ(inv.Count, expected);
      EXPECT_EQ(inv.Entries[expected - 1].ItemId, kTrailing);
      if (c.quantity == 0) {
        EXPECT_EQ(inv.Entries[2].ItemId, 0) << "nothing stale past the list";
      }
    }
  }
}

// A new item joins the list at its sorted place; the slots follow.
TEST_F(Shop, BoughtItemTakesItsSortedPlace) {
  Carry({{kShield, 2}, {kHerb, 5}, {kGoodSword, 1}});
  OpenAndWait({kSword});
  ToConfirmBox(false, false, 0);
  Tap(0, kRight, 2);
  Tap(kZ);
  const Inventory& inv = world().Data.Inventory;
  ASSERT_EQ(inv.Count, 4);
  const int ids[] = {kHerb, kSword, kGoodSword, kShield}, quantities[] = {5, 1, 1, 2};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(inv.Entries[k].ItemId, ids[k]) << k;
    EXPECT_EQ(inv.Quantities[k], quantities[k]) << k;
    EXPECT_EQ(inv.Entries[k].Slot, k) << k;
  }
}

// ---------------------------------------------------------------------------
// Windows and cursors.

TEST_F(Shop, XBacksOutOneWindowAtATimeAndOnlyTheChoiceClosesTheShop) {
  Carry({{kHerb, 1}});
  OpenAndWait({kHerb, kSalve});
  EXPECT_EQ(menu_().TalkState, kWindowLocked);
  EXPECT_EQ(menu_().MainMenuState, kWindowLocked);
  ToConfirmBox(true, true, 0);
  ASSERT_EQ(mode(), 2);
  world().State.ItemListTop = 3;  // as if scrolled
  const std::pair<int, int> steps[] = {{2, 3}, {3, 1}, {1, 0}};
  for (const auto& [before, after] : steps) {
    ASSERT_EQ(mode(), before);
    Tap(kX);
    EXPECT_EQ(mode(), after) << "X in mode " << before;
    EXPECT_EQ(menu_().ShopState, kWindowActive);
  }
  EXPECT_EQ(menu_().ShopListState, 0);
  EXPECT_EQ(world().State.ItemListTop, 3) << "reopening the sell list keeps its place";
  EXPECT_EQ(menu_().BuySellCursor, 1);
  Tap(kX);
  EXPECT_EQ(menu_().ShopState, kWindowClosedWaiting);
  EXPECT_EQ(world().State.ShopOpen, 0);
  EXPECT_EQ(menu_().TalkState, 0);
  EXPECT_EQ(menu_().MainMenuState, 0);
  EXPECT_EQ(menu_().BuySellCursor, 0);
  EXPECT_EQ(world().State.ItemListTop, 0);
}

// The list row also serves the sell grid's 22 rows, past the 15 goods: the
// rows 15..21 below read nothing outside the goods.
TEST_F(Shop, ListCursorsWrapAndPageJumps) {
  struct Case {
    const char* what;
    bool sell;
    int top, row, column;
    int buttons, directions;
    int topAfter, rowAfter, columnAfter;
  };
  const Case cases[] = {
      {"buy: up from the first of 12", false, 0, 0, 0, 0, kUp, 0, 11, 0},
      {"buy: down from the last of 12", false, 0, 11, 0, 0, kDown, 0, 0, 0},
      {"buy: left does nothing", false, 0, 4, 0, 0, kLeft, 0, 4, 0},
      {"sell: down off the end wraps", true, 237, 21, 1, 0, kDown, 0, 0, 1},
      {"sell: up off the start wraps", true, 0, 0, 2, 0, kUp, 237, 21, 2},
      {"sell: down scrolls", true, 30, 21, 0, 0, kDown, 33, 21, 0},
      {"sell: up scrolls", true, 30, 0, 0, 0, kUp, 27, 0, 0},
      {"sell: left wraps the column", true, 0, 5, 0, 0, kLeft, 0, 5, 2},
      {"sell: S right from 171", true, 171, 3, 1, kS, kRight, 237, 3, 1},
      {"sell: S right from 100", true, 100, 3, 1, kS, kRight, 166, 3, 1},
      {"sell: S left from 60", true, 60, 3, 1, kS, kLeft, 0, 3, 1},
      {"sell: S left from 99", true, 99, 3, 1, kS, kLeft, 33, 3, 1},
      {"no move while Z is held", true, 30, 4, 1, kZ | kS, kRight, 30, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Carry({{kHerb, 1}});
    OpenAndWait({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    ToConfirmBox(c.sell, false, 0);  // Z on the first row: to the yes/no box,
    Tap(kX);                         // and back to the list
    ASSERT_EQ(mode(), 3);
    world().State.ItemListTop = c.top;
    menu_().TargetCursor = c.row;
    menu_().TargetColumn = c.column;
    Frame(c.buttons, c.directions);
    EXPECT_EQ(world().State.ItemListTop, c.topAfter);
    EXPECT_EQ(menu_().TargetCursor, c.rowAfter);
    EXPECT_EQ(menu_().TargetColumn, c.columnAfter);
  }
}

// ---------------------------------------------------------------------------
// The buy list's equipment row: who can wear the goods under the cursor and
// how they compare with what each member wears now.

class ShopMarks : public Shop {
 protected:
  void SetUp() override {
    Shop::SetUp();
    const std::pair<int, char16_t> marks[] = {{23, u'n'}, {24, u'+'}, {25, u'-'}, {26, u'='}, {27, u'E'}};
    for (const auto& [line, ch] : marks) Name(world().Data.SystemMessageTable, line, ch);
    const std::pair<int, char16_t> names[] = {{40, u'A'}, {41, u'B'}, {42, u'C'}, {43, u'D'}, {44, u'F'}};
    for (const auto& [id, ch] : names) Name(world().Data.CharacterNameTable, id, ch);
    world().Characters[40][CharacterRecord::Weapon] = kSword;
    world().Characters[42][CharacterRecord::Weapon] = kGoodSword;
  }
  template <class Table>
  void Name(Table& t, int k, char16_t ch) {
    t.Name(k)[0] = ch;
    t.Lengths[k] = 1;
  }
  // The glyph quad drawn at (x, y), if any.
  const QueuedQuad* At(const std::vector<QueuedQuad>& quads, int x, int y) {
    for (const QueuedQuad& q : quads)
      if (q.x == x && q.y == y && q.w == 25) return &q;
    return nullptr;
  }
  bool Shows(const QueuedQuad* q, char16_t ch) {
    CMenuIcDX::GlyphCell cell;
    CMenuIcDX().GetGlyphCell(ch, &cell);
    return q && q->sx == cell.SourceX && q->sy == cell.SourceY;
  }
};

TEST_F(ShopMarks, EquipRowGreysWhoCannotWearItAndMarksBetterWorseAndWorn) {
  struct Case {
    int row;
    std::uint32_t nameColour[3];
    char16_t mark[3];
    std::uint32_t markColour[3];
  };
  const std::uint32_t W = 0xFFFFFFFF, G = 0xFF9F9F9F, H = 0x00FFFFFF;
  const Case cases[] = {
      // The sword: 40 wears it, 41 cannot wear it, 42 wears a better one.
      {0, {W, G, W}, {u'E', u'+', u'-'}, {W, H, W}},
      // The better sword: better than 40's, 42 wears it.
      {1, {W, G, W}, {u'+', u'+', u'E'}, {W, H, W}},
      // A herb is not equipment: the first mark, never shown.
      {2, {W, W, W}, {u'n', u'n', u'n'}, {H, H, H}},
      // A shield against no shield at all (item 0, value 0).
      {3, {W, W, W}, {u'+', u'+', u'+'}, {W, W, W}},
  };
  OpenAndWait({kSword, kGoodSword, kHerb, kShield});
  ToConfirmBox(false, false, 0);
  Tap(kX);
  ASSERT_EQ(mode(), 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    menu_().TargetCursor = c.row;
    Frame();
    const std::vector<QueuedQuad> quads = QueuedQuads(*g_game->dx_gr);
    const char16_t names[] = {u'A', u'B', u'C'};
    for (int s = 0; s < 3; ++s) {
      const QueuedQuad* name = At(quads, 216 + 176 * s, 522);
      ASSERT_TRUE(Shows(name, names[s])) << s;
      EXPECT_EQ(name->colour, c.nameColour[s]) << s;
      const QueuedQuad* mark = At(quads, 326 + 176 * s, 522);
      ASSERT_TRUE(Shows(mark, c.mark[s])) << s;
      EXPECT_EQ(mark->colour, c.markColour[s]) << s;
    }
    // Absent members (slots 3 and 4) get neither name nor mark.
    for (int s = 3; s < 5; ++s) {
      EXPECT_EQ(At(quads, 216 + 176 * s, 522), nullptr) << s;
      EXPECT_EQ(At(quads, 326 + 176 * s, 522), nullptr) << s;
    }
  }
}

// The price column shows nine times the price while ten are chosen.
TEST_F(ShopMarks, PriceColumnShowsNinePricesForTen) {
  auto priceAt = [&](int y) {
    std::string s;
    for (const QueuedQuad& q : QueuedQuads(*g_game->dx_gr))
      if (q.y == y && q.x >= 798 && q.x < 878 && q.w == 16) s += static_cast<char>(q.sx / 16 + 16 * (q.sy / 32));
    return s;
  };
  for (const bool ten : {false, true}) {
    SCOPED_TRACE(ten);
    Fresh();
    OpenAndWait({kHerb, kGoodSword});
    ToConfirmBox(false, ten, 0);
    Tap(kX);
    Frame();
    EXPECT_EQ(priceAt(170), ten ? "      72" : "       8");
    EXPECT_EQ(priceAt(190), ten ? "    2160" : "     240");
    EXPECT_EQ(priceAt(128), "    1000") << "the gold";
  }
}

// ---------------------------------------------------------------------------
// Refusals: nothing is read outside the goods or the party's items, an empty
// shop does not open, and a press while a window closes does nothing.

TEST_F(Shop, ConfirmWhileTheBoxClosesBuysNothingMore) {
  OpenAndWait({kHerb});
  ToConfirmBox(false, false, 0);
  Tap(0, kRight, 2);
  Frame(kZ);
  ASSERT_EQ(Quantity(kHerb), 1);
  ASSERT_EQ(menu_().ShopConfirmState, kWindowClosing);
  Frame();
  Frame(kZ);  // a second press while the box shrinks
  for (int i = 0; i < 12; ++i) Frame();
  EXPECT_EQ(Quantity(kHerb), 1);
  EXPECT_EQ(world().State.Money, 992);
  EXPECT_EQ(mode(), 3);
}

// Selling a whole stack moves the next entry under the cursor: a second
// press while the box shrinks must not sell that one unasked.
TEST_F(Shop, ConfirmWhileTheBoxClosesSellsNothingThatMovedIn) {
  Carry({{kSalve, 3}, {kSword, 2}});
  world().State.Money = 0;
  OpenAndWait({kHerb});
  ToConfirmBox(true, true, 0);
  Tap(0, kRight, 2);
  Frame(kZ);
  ASSERT_EQ(Quantity(kSalve), 0);
  ASSERT_EQ(world().State.Money, 22);
  Frame();
  Frame(kZ);
  for (int i = 0; i < 12; ++i) Frame();
  EXPECT_EQ(Quantity(kSword), 2);
  EXPECT_EQ(world().State.Money, 22);
}

// A confirm made while the box still opens counts, and the box then shuts.
TEST_F(Shop, ConfirmWhileTheBoxOpensIsCarriedOut) {
  OpenAndWait({kHerb});
  ToConfirmBox(false, false, 0);
  Tap(kX);
  ASSERT_EQ(mode(), 3);
  Frame(kZ);
  Frame(0, kRight);
  Frame(kZ);
  EXPECT_EQ(menu_().ShopConfirmState, kWindowClosing);
  EXPECT_EQ(Quantity(kHerb), 1);
  for (int i = 0; i < 12; ++i) Frame();
  EXPECT_EQ(mode(), 3);
  EXPECT_EQ(world().State.Money, 992);
}

TEST_F(Shop, GoodsCountShrinkingUnderTheCursorBuysNothing) {
  OpenAndWait({kHerb, kHerb, kHerb, kHerb});
  ToConfirmBox(false, false, 3);
  ASSERT_EQ(mode(), 2);
  Tap(0, kRight, 2);
  ASSERT_EQ(menu_().ColumnCursor, 1);
  // The script rewrites a shorter list; the places past it are zero.
  world().State.ShopGoodsCount = 2;
  world().State.ShopGoods[2] = world().State.ShopGoods[3] = 0;
  Tap(kZ);
  EXPECT_EQ(world().Data.Inventory.Count, 0);
  EXPECT_EQ(world().State.Money, 1000);
}

TEST_F(Shop, EmptyPlacePastTheItemsOpensNoBoxEvenWithStaleData) {
  // Two items, and behind them what an earlier removal left in the arrays.
  Carry({{kHerb, 1}, {kSalve, 3}, {kShield, 4}});
  world().Data.Inventory.Count = 2;
  OpenAndWait({kHerb});
  ToConfirmBox(true, true, 0, 2);
  EXPECT_EQ(mode(), 3) << "Z on an empty place does not open the yes/no box";
  Tap(0, kRight, 2);
  Tap(kZ);
  EXPECT_EQ(world().State.Money, 1000);
  EXPECT_EQ(world().Data.Inventory.Count, 2);
}

TEST_F(Shop, ShopWithNoGoodsDoesNotOpen) {
  OpenShop({});
  Frame();
  EXPECT_EQ(menu_().ShopState, kWindowClosedWaiting);
  EXPECT_EQ(world().State.ShopOpen, 0) << "the script's end of the visit";
  EXPECT_EQ(menu_().MainMenuCounter, 0);
  EXPECT_EQ(menu_().TalkState, 0) << "the talk window is not locked";
  // Even forced into the buying list, the keys divide by nothing.
  world().State.ShopOpen = 2;
  menu_().ShopState = kWindowActive;
  menu_().ShopListState = kWindowActive;
  menu_().TargetWindowCounter = 8;
  world().State.ShopMode = 3;
  Frame();
  Frame(0, kDown);
  Frame();
  Frame(0, kUp);
  EXPECT_EQ(menu_().TargetCursor, 0);
}

}  // namespace
