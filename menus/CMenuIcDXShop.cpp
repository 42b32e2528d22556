// The shop: the top window with Buy/Sell and the gold, the quantity choice
// (one; ten for the price of nine when buying, the whole stack when
// selling), the goods or the party's items as a list, and the yes/no box.
// The event script opens it by filling the goods and setting ShopOpen, and
// ends it once the top window has shut (ShopState 16).
#include <cstdint>
#include <cstdio>
#include <limits>

#include "engine/CDx_Gr.h"
#include "engine/CObjectIcDX.h"
#include "engine/CXa2.h"
#include "engine/System.h"
#include "engine/TextureSlots.h"
#include "menus/ItemIcons.h"
#include "menus/Menu.h"
#include "world/MapSceneEntity.h"
#include "world/TextFormats.h"

namespace {

constexpr std::int32_t kButtonZ = 1, kButtonX = 2, kButtonS = 8;
constexpr std::int32_t kDirUp = 1, kDirDown = 2, kDirLeft = 4, kDirRight = 8;
// A separate bit in ButtonLatch, not in ButtonBits: ShopFrame sets it once a Z press has been
// answered and clears it when Z is up.
constexpr std::int32_t kZLatchBit = 1;

constexpr int kGoodsMax = 15;
constexpr int kSellRows = 22;
// ItemListTop starts at 0 and moves by 3 or 66, or is set to 0 or 237, so it stays a multiple of
// this and a row begins in column 0.
constexpr int kSellColumns = 3;
constexpr int kSellTopLast = 237;  // 22 rows of 3 from here end at entry 302
constexpr int kSellPageJump = 66;
constexpr int kCarryLimit = 99;
constexpr int kTenAmount = 10;
constexpr int kTenPriceFactor = 9;
constexpr int kItemIdNoCount = 299;  // key items above this show no count
constexpr int kLoadedItems = 304;

// System messages.
constexpr int kMsgGold = 11;
constexpr int kMsgBuy = 13, kMsgSell = 14;
constexpr int kMsgNo = 15, kMsgYes = 16;
constexpr int kMsgConfirm = 17, kMsgCannotSell = 18, kMsgShortOfGold = 19, kMsgCannotCarry = 20;
constexpr int kMsgCompareNone = 23, kMsgBetter = 24, kMsgWorse = 25, kMsgSame = 26, kMsgEquipped = 27;

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
// White with the top (alpha) byte at zero: the sprites are still submitted but do not show.
constexpr std::uint32_t kHidden = 0x00FFFFFF;
constexpr std::uint32_t kGrey = 0xFF9F9F9F;

// The five types from 14 to 18 stand in the same order as the Equipment fields of a character
// record; ShopFrame subtracts the first type to find the field, so the two must stay in step.
constexpr int kFirstEquipmentType = 14, kLastEquipmentType = 18;

bool InWindow(std::int32_t state) { return state >= 1 && state <= 16; }

// Brings a 64-bit sum back into the 32-bit range by saturating instead of wrapping. With
// 2147483000 gold, a sale worth 1000 ends at 2147483647, not at a negative amount.
std::int32_t Clamp32(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// The item record of an id; an id outside the table is the empty item 0.
const ItemRecord& Item(const MapSceneEntity& m, std::int32_t id) {
  // Index 0 doubles as the fallback, so the returned reference is valid for an id of 0 from LookUp
  // as well as for a bad id in a character's equipment.
  if (id < 0 || id >= kLoadedItems) id = 0;
  return m.Data.ItemRecords[id];
}

bool IsEquipment(const ItemRecord& r) {
  return r[ItemRecord::Type] >= kFirstEquipmentType && r[ItemRecord::Type] <= kLastEquipmentType;
}

// The goods on sale: the script's count, never more than the list holds.
int GoodsCount(const WorldState& st) {
  // A negative count is read as an empty shop, which ShopInput then refuses to open.
  if (st.ShopGoodsCount < 0) return 0;
  return st.ShopGoodsCount > kGoodsMax ? kGoodsMax : st.ShopGoodsCount;
}

// Limits the stored count to the array's capacity for loops and index checks. The stored value
// itself is left alone.
int InventoryCount(const Inventory& inv) {
  if (inv.Count < 0) return 0;
  return inv.Count > kListCapacity ? kListCapacity : inv.Count;
}

// What the cursors point at. The goods row is read only inside the goods
// (the list row also serves the sell grid, 22 rows), and the sell entry
// only inside the party's items: past the count lies the empty place.
struct ShopTarget {
  bool buying = true;
  std::int32_t goods = 0;        // item id of the goods under the cursor, 0 none
  int sellEntry = 0;             // inventory entry under the sell cursor
  std::int32_t sellItem = 0;     // its item id, 0 for an empty place
  std::int32_t sellQuantity = 0;
  int carried = -1;              // earliest inventory entry holding the goods
};

// Takes a snapshot of the buying and the selling side alike, whichever is active. Its entry
// numbers hold only until the inventory is sorted or changed, so ShopFrame calls it after the sort
// and again after a deal.
ShopTarget LookUp(const MapSceneEntity& m) {
  const MenuStateBlock& s = m.MenuStateBlock;
  const Inventory& inv = m.Data.Inventory;
  ShopTarget t;
  t.buying = s.BuySellCursor == 0;
  const int n = GoodsCount(m.State);
  if (s.TargetCursor >= 0 && s.TargetCursor < n) t.goods = m.State.ShopGoods[s.TargetCursor];
  // The top is an entry number, not a row number: with top 66, row 2 and column 1 this gives 3 * 2
  // + 66 + 1 = 73.
  t.sellEntry = kSellColumns * s.TargetCursor + m.State.ItemListTop + s.TargetColumn;
  const int count = InventoryCount(inv);
  if (t.sellEntry >= 0 && t.sellEntry < count) {
    t.sellItem = inv.Entries[t.sellEntry].ItemId;
    t.sellQuantity = inv.Quantities[t.sellEntry];
  }
  // The search stops at the first match, so when an id occurs twice, a purchase adds to the
  // earlier entry and the carry limit is judged on that entry alone.
  for (int k = 0; k < count; ++k)
    if (inv.Entries[k].ItemId == t.goods) {
      t.carried = k;
      break;
    }
  return t;
}

// The purchase the quantity cursor chooses: how many, for how much.
struct Purchase {
  int amount = 1;
  std::int64_t cost = 0;
};
// Cursor 1 means ten pieces at nine times the price, so goods at 50 cost 450; any other cursor
// value means a single piece. The product is formed in 64 bits.
Purchase PurchaseOf(const MapSceneEntity& m, const ShopTarget& t) {
  const std::int64_t p = Item(m, t.goods)[ItemRecord::Price];
  if (m.MenuStateBlock.QuantityCursor == 1) return {kTenAmount, kTenPriceFactor * p};
  return {1, p};
}

// The stack would pass 99 (a stack already at 99 or more takes nothing).
bool AtCarryLimit(const MapSceneEntity& m, const ShopTarget& t, const Purchase& buy) {
  // Goods not yet carried cannot hit the limit, since one purchase adds ten at most. For a carried
  // stack, 89 + 10 = 99 still passes and 90 + 10 = 100 is refused.
  if (t.carried < 0) return false;
  return static_cast<std::int64_t>(m.Data.Inventory.Quantities[t.carried]) + buy.amount > kCarryLimit;
}

bool CanAfford(const MapSceneEntity& m, const Purchase& buy) { return m.State.Money >= buy.cost; }


// Puts the description back to number 1 and restarts its typewriter. ShopInput calls it when the
// top window or a sub-window has finished closing and the keys it waits for are up.
void ResetDescription(CMenuIcDX& menu) {
  TalkTextState& talk = menu.map_scene->Data.TalkTextState;
  talk.DescriptionNumber = 1;
  talk.PreviousDescriptionNumber = 0;
  menu.ResetTypewriter();
}

// The drawing helpers: glyph runs 20 px apart, ASCII runs 10 px apart.
class ShopPainter {
 public:
  // Keeps references to the menu and its map scene, so a painter must not outlive them; ShopFrame
  // makes one on the stack for each frame.
  explicit ShopPainter(CMenuIcDX& menu) : menu_(menu), m_(*menu.map_scene) {}

  // The cells are 25 px wide but only 20 px apart, so neighbouring quads overlap by 5 px.
  void Glyphs(const char16_t* text, int length, int x, int y, std::uint32_t colour) {
    for (int k = 0; k < length; ++k) {
      CMenuIcDX::GlyphCell cell;
      menu_.GetGlyphCell(text[k], &cell);
      Put(cell.Slot, x + 20 * k, y, 25, 25, cell.SourceX, cell.SourceY, 25, 25, colour);
    }
  }
  void Message(int line, int x, int y, std::uint32_t colour = kWhite) {
    const SystemMessageNames& t = m_.Data.SystemMessageTable;
    Glyphs(t.Name(line), TextLineLength(t.Lengths, line, SystemMessageNames::kWidth), x, y, colour);
  }
  void ItemName(std::int32_t id, int x, int y, std::uint32_t colour) {
    // An id without a name draws nothing, unlike Item(), which falls back to record 0.
    if (id < 0 || id > kItemNameLast) return;
    const ItemNames& t = m_.Data.ItemNameTable;
    Glyphs(t.Name(id), TextLineLength(t.Lengths, id, ItemNames::kWidth), x, y, colour);
  }
  int CharacterNameLength(int c) const {
    const CharacterNames& t = m_.Data.CharacterNameTable;
    return TextLineLength(t.Lengths, c, CharacterNames::kWidth);
  }
  void CharacterName(int c, int x, int y, std::uint32_t colour) {
    Glyphs(m_.Data.CharacterNameTable.Name(c), CharacterNameLength(c), x, y, colour);
  }
  void Ascii(const char* text, int count, int x, int y) {
    for (int k = 0; k < count; ++k) {
      // The sheet has 16 characters to a row, in cells of 16 by 32: 'A' (65) lies in column 1, row
      // 4, at source (16, 128). The unsigned cast keeps bytes above 127 from giving negative
      // coordinates.
      const unsigned char ch = static_cast<unsigned char>(text[k]);
      Put(kSlotAsciiPlain, x + 10 * k, y, 16, 32, 16 * (ch % 16), 32 * (ch / 16), 16, 32, kWhite);
    }
  }
  // The format must hold exactly one conversion for a long long, because the value is passed as
  // that type.
  void Number(const char* format, std::int64_t v, int x, int y) {
    char text[32];
    const int n = std::snprintf(text, sizeof text, format, static_cast<long long>(v));
    // snprintf returns the length the full text would have had, so the count is cut to the 31
    // characters that fit in the buffer. A negative result means failure and draws nothing.
    if (n > 0) Ascii(text, n < static_cast<int>(sizeof text) ? n : static_cast<int>(sizeof text) - 1, x, y);
  }
  void Icon(std::int32_t id, int x, int y, std::uint32_t colour) {
    Put(kSlotInterface, x, y, 16, 16, ItemIconSourceX(Item(m_, id)[ItemRecord::Type], Item(m_, id)[ItemRecord::SubKind]), 16, 16, 16, colour);
  }

 private:
  void Put(int slot, int x, int y, int w, int h, int sx, int sy, int sw, int sh, std::uint32_t colour) {
    SpriteParams p = CObjectIcDX::Quad(slot, x, y, w, h, sx, sy, sw, sh, colour);
    menu_.dx_gr->SetSprite(&p);
  }
  CMenuIcDX& menu_;
  const MapSceneEntity& m_;
};

// Sorts the party's items by item id (a Shell sort with the gaps 1, 4, 13,
// ...), numbering the slots in entry order first; equal ids keep no order.
void SortInventory(Inventory& inv) {
  const int count = InventoryCount(inv);
  // Done before anything moves, so after the sort Slot tells where the entry stood before it.
  for (int k = 0; k < count; ++k) inv.Entries[k].Slot = k;
  int h = 1;
  while (h < count / 3) h = 3 * h + 1;
  // For 40 entries the gaps run 13, 4, 1: the loop above stops at 13 because 40 / 3 is 13, and
  // dividing by 3 leads back down the same series to the final pass with gap 1.
  for (; h >= 1; h /= 3) {
    for (int i = h; i < count; ++i) {
      // The entry and its quantity live in two parallel arrays and must be lifted, shifted and put
      // back together, or the counts would end up with the wrong items.
      const InventoryEntry e = inv.Entries[i];
      const std::int32_t q = inv.Quantities[i];
      int j = i;
      while (j >= h && inv.Entries[j - h].ItemId > e.ItemId) {
        inv.Entries[j] = inv.Entries[j - h];
        inv.Quantities[j] = inv.Quantities[j - h];
        j -= h;
      }
      inv.Entries[j] = e;
      inv.Quantities[j] = q;
    }
  }
}

// Takes entry k out; the entries behind it move up and the place left at
// the end is emptied, so nothing stale lies past the count.
void RemoveEntry(Inventory& inv, int k) {
  const int count = InventoryCount(inv);
  if (k < 0 || k >= count) return;
  // Closes the gap by one step in both arrays: removing entry 1 of 4 moves 2 to 1 and 3 to 2, and
  // entry 3 is then cleared.
  for (int j = k; j + 1 < count; ++j) {
    inv.Entries[j] = inv.Entries[j + 1];
    inv.Quantities[j] = inv.Quantities[j + 1];
  }
  inv.Entries[count - 1] = InventoryEntry{0, 0};
  inv.Quantities[count - 1] = 0;
  inv.Count = count - 1;
}

// Carries out the purchase under the cursors. Each early return comes before the gold is touched,
// so a refused purchase changes nothing.
void Buy(MapSceneEntity& m, const ShopTarget& t) {
  const Purchase buy = PurchaseOf(m, t);
  // The refusals hold the cursor on "no" every frame; checked again here so
  // no path takes gold the party lacks or fills a stack past 99.
  if (t.goods == 0 || !CanAfford(m, buy) || AtCarryLimit(m, t, buy)) return;
  Inventory& inv = m.Data.Inventory;
  if (t.carried >= 0) {
    inv.Quantities[t.carried] += buy.amount;
  } else {
    const int count = InventoryCount(inv);
    if (count >= kListCapacity) return;
    // New goods go to the end of the list; the sort at the start of the next ShopFrame moves them
    // to their place by id.
    inv.Entries[count] = InventoryEntry{count, t.goods};
    inv.Quantities[count] = buy.amount;
    inv.Count = count + 1;
  }
  m.State.Money = Clamp32(m.State.Money - buy.cost);
}

// Sells one piece or the whole stack at half price. SaleFlag is not looked at here: ShopFrame puts
// the cursor on "no" for flag 2 before it handles the key.
void Sell(MapSceneEntity& m, const ShopTarget& t) {
  if (t.sellItem == 0) return;  // an empty place of the grid: nothing to sell
  Inventory& inv = m.Data.Inventory;
  const std::int64_t p = Item(m, t.sellItem)[ItemRecord::Price];
  // A reference into the quantity array. RemoveEntry shifts other data into that place, so it must
  // not be used after the call at the end.
  std::int32_t& q = inv.Quantities[t.sellEntry];
  if (m.MenuStateBlock.QuantityCursor == 0) {
    if (q > 0) {
      --q;
      // The half is rounded down: a piece priced 25 brings 12.
      m.State.Money = Clamp32(m.State.Money + p / 2);
    }
  } else if (m.MenuStateBlock.QuantityCursor == 1) {
    // The stack is halved as a whole, so less is lost to rounding: three pieces at 25 bring 75 / 2
    // = 37, where three single sales bring 36. The price is 64 bits wide, so the product is too.
    if (q > 0) m.State.Money = Clamp32(m.State.Money + (q * p) / 2);
    q = 0;
  }
  // A used-up stack leaves the list at once, as does an entry whose quantity was already zero.
  if (q == 0 && inv.Entries[t.sellEntry].ItemId != 0) RemoveEntry(inv, t.sellEntry);
}

// Left 0 -> 1, else -1; right (c + 1) mod 2.
void StepTwoWay(std::int32_t& c, int step) {
  if (step < 0) c = c == 0 ? 1 : c - 1;
  else if (step > 0) c = (c + 1) % 2;
}

}  // namespace

// One set of latches, made at the first call and shared by all CMenuIcDX objects. It keeps its
// values between frames and between visits to a shop until ResetShopLatches restores the defaults.
CMenuIcDX::ShopLatches& CMenuIcDX::ShopLatch() {
  static ShopLatches latches;
  return latches;
}

void CMenuIcDX::ResetShopLatches() { ShopLatch() = ShopLatches{}; }

void CMenuIcDX::ShopInput() {
  MenuStateBlock& s = map_scene->MenuStateBlock;
  WorldState& st = map_scene->State;
  const InputState& in = system->Input;
  ShopLatches& latch = ShopLatch();
  const bool z = (in.ButtonBits & kButtonZ) != 0;
  const bool x = (in.ButtonBits & kButtonX) != 0;
  std::int32_t& V = s.ShopState;
  std::int32_t& M = st.ShopMode;
  const std::int32_t Q = s.QuantityWindowState, Y = s.ShopConfirmState, L = s.ShopListState;
  const ShopTarget t = LookUp(*map_scene);

  auto opening = [&] {
    V = kWindowOpening;
    s.TalkState = kWindowLocked;
    s.MainMenuState = kWindowLocked;
    if (s.MainMenuCounter >= 8) {
      s.MainMenuCounter = 8;
      V = kWindowOpenWaiting;
    } else {
      ++s.MainMenuCounter;
    }
  };
  auto closing = [&] {
    V = kWindowClosing;
    if (s.MainMenuCounter > 0) {
      --s.MainMenuCounter;
      return;
    }
    s.MainMenuCounter = 0;
    V = kWindowClosedWaiting;
    s.TalkState = 0;
    s.MainMenuState = 0;
    s.PageCursor = 0;
    s.QuantityCursor = 0;
    s.ColumnCursor = 0;
    s.BuySellCursor = 0;
    st.ItemListTop = 0;
  };

  if (V == kWindowClosed && st.ShopOpen == 1) {
    xa2->PlaySe(0);
    // A shop with nothing on sale does not open: it counts as shut at once,
    // so the script says its farewell.
    if (GoodsCount(st) < 1) V = kWindowClosedWaiting;
    else opening();
  } else if (V == kWindowOpening) {
    opening();
  } else if (V == kWindowOpenWaiting && !z && !x) {
    V = kWindowActive;
  } else if (z && V == kWindowActive && Q == 0 && M == 0) {
    xa2->PlaySe(0);
    M = 1;
    V = kWindowActed;
  } else if (!z && !x && Q == 0 && V == kWindowActed) {
    V = kWindowActive;
  } else if (z && V == kWindowActive && Y == 0 && M == 3 && (t.buying || Item(*map_scene, t.sellItem)[ItemRecord::Type] != 0) &&
             s.TargetWindowCounter >= 8) {
    xa2->PlaySe(0);
    M = 2;
    V = kWindowActed;
  } else if (!z && !x && Y == 0 && V == kWindowActed) {
    V = kWindowActive;
  } else if (z && V == kWindowActive && L == 0 && M == 1 && s.PartyColumnCounter >= 8) {
    xa2->PlaySe(0);
    M = 3;
    V = kWindowActed;
  } else if (!z && !x && L == 0 && V == kWindowActed) {
    V = kWindowActive;
  } else if (x && V == kWindowActive && (M == 1 || (M == 2 && Y == 0) || (M == 3 && L == 0))) {
    xa2->PlaySe(0);
    V = kWindowActed;
  } else if ((x && V == kWindowActive && M == 0 && Q == 0) || V == kWindowClosing) {
    closing();
  } else if (!x && V == kWindowClosedWaiting) {
    V = kWindowClosed;
    ResetDescription(*this);
    // The script ends the shop on the frame after the close, and follows a
    // shop it began to its end whoever the player faces. Should it still miss
    // the close, the shop ends itself rather than open again at once, for
    // ever. (A close left from the last visit is stepped here too; the script
    // asks again on the next frame, when the shop opens as it would have.)
    st.ShopOpen = 0;
  }

  // The three sub-windows, each while the mode is its own.
  auto window = [&](std::int32_t mode, std::int32_t& w, std::int32_t& c, std::int32_t back, auto reset) {
    if (M != mode || !(V == kWindowOpenWaiting || V == kWindowActive || V == kWindowActed)) return;
    auto open = [&] {
      w = kWindowOpening;
      if (c >= 8) {
        c = 8;
        w = kWindowOpenWaiting;
      } else {
        ++c;
      }
    };
    auto close = [&] {
      w = kWindowClosing;
      if (c > 0) {
        --c;
      } else {
        c = 0;
        w = kWindowClosedWaiting;
        reset();
      }
    };
    if (z && w == kWindowClosed) {
      xa2->PlaySe(0);
      open();
    } else if (w == kWindowOpening) {
      open();
    } else if (w == kWindowOpenWaiting && !z) {
      w = kWindowActive;
    } else if (x && w == kWindowActive) {
      xa2->PlaySe(0);
      close();
    } else if (w == kWindowClosing) {
      close();
    } else if (!z && !x && w == kWindowClosedWaiting) {
      w = kWindowClosed;
      M = back;
      ResetDescription(*this);
    }
  };
  window(1, s.QuantityWindowState, s.PartyColumnCounter, 0, [&] { s.QuantityCursor = 0; });
  window(2, s.ShopConfirmState, s.PageWindowCounter, 3, [&] { s.ColumnCursor = 0; });
  window(3, s.ShopListState, s.TargetWindowCounter, 1, [&] {
    s.TargetCursor = 0;
    s.TargetColumn = 0;
  });

  // The cursors; none moves while Z is held.
  const bool up = (in.DirectionBits & kDirUp) != 0, down = (in.DirectionBits & kDirDown) != 0;
  const bool left = (in.DirectionBits & kDirLeft) != 0, right = (in.DirectionBits & kDirRight) != 0;
  auto leftRight = [&](std::int32_t& counter) {
    return StepKeyRepeat(counter, latch.LeftRight, kKeyRepeatMenus, left, right, !z, !z);
  };
  auto upDown = [&](std::int32_t& counter) {
    return StepKeyRepeat(counter, latch.UpDown, kKeyRepeatMenus, up, down, !z, !z);
  };
  if (M == 0) {
    StepTwoWay(s.BuySellCursor, leftRight(s.BuySellRepeat));
  } else if (M == 1) {
    StepTwoWay(s.QuantityCursor, leftRight(s.QuantityRepeat));
  } else if (M == 2) {
    StepTwoWay(s.ColumnCursor, leftRight(s.ColumnRepeat));
  } else if (M == 3 && s.BuySellCursor == 0) {
    const int n = GoodsCount(st);
    const int step = upDown(s.TargetRepeat);
    if (n >= 1) {
      if (step < 0) s.TargetCursor = s.TargetCursor <= 0 || s.TargetCursor >= n ? n - 1 : s.TargetCursor - 1;
      else if (step > 0) s.TargetCursor = s.TargetCursor < 0 || s.TargetCursor >= n - 1 ? 0 : s.TargetCursor + 1;
    }
  } else if (M == 3) {
    std::int32_t& row = s.TargetCursor;
    std::int32_t& top = st.ItemListTop;
    const int step = upDown(s.TargetRepeat);
    if (step < 0) {
      if (row == 0 && top == 0) {
        top = kSellTopLast;
        row = kSellRows - 1;
      } else if (row == 0 && top >= kSellColumns) {
        top -= kSellColumns;
      } else if (row > 0) {
        --row;
      }
    } else if (step > 0) {
      if (row == kSellRows - 1 && top >= kSellTopLast) {
        top = 0;
        row = 0;
      } else if (row == kSellRows - 1) {
        top += kSellColumns;
      } else if (row < kSellRows - 1) {
        ++row;
      }
    }
    const int side = leftRight(s.TargetColumnRepeat);
    if ((in.ButtonBits & kButtonS) == 0) {
      if (side < 0) s.TargetColumn = s.TargetColumn == 0 ? kSellColumns - 1 : s.TargetColumn - 1;
      else if (side > 0) s.TargetColumn = (s.TargetColumn + 1) % kSellColumns;
    } else if (side < 0) {
      top = top < kSellPageJump ? 0 : top - kSellPageJump;
    } else if (side > 0) {
      top = top >= kSellTopLast - kSellPageJump ? kSellTopLast : top + kSellPageJump;
    }
  }
}

// Applies the answer in the yes/no box and draws the shop. The order matters: sort, look up the
// targets, force refused deals to "no", handle Z, look up again, then draw windows, lists and
// numbers from the new state.
void CMenuIcDX::ShopFrame() {
  MapSceneEntity& m = *map_scene;
  MenuStateBlock& s = m.MenuStateBlock;
  WorldState& st = m.State;
  InputState& in = system->Input;
  Inventory& inv = m.Data.Inventory;

  // Comes before the test of the window state, so the inventory is sorted even while no shop is
  // open. LookUp must follow it, since its entry numbers refer to the sorted list.
  SortInventory(inv);
  if (!InWindow(s.ShopState)) return;

  ShopTarget t = LookUp(m);
  StepHighlight(st.FieldMapState.HighlightAlpha, ShopLatch().Highlight);

  if (t.buying) {
    const Purchase buy = PurchaseOf(m, t);
    // Must run before the Z handling below: it overrides a "yes" the player has moved to whenever
    // the deal is not possible.
    if (!CanAfford(m, buy) || AtCarryLimit(m, t, buy)) s.ColumnCursor = 0;
  } else if (Item(m, t.sellItem)[ItemRecord::SaleFlag] == 2) {
    s.ColumnCursor = 0;
  }

  const bool z = (in.ButtonBits & kButtonZ) != 0;
  // Only while the yes/no box is opening or open: once it closes, a second
  // press before it has shut does nothing.
  const bool boxTakesKeys = s.ShopConfirmState == kWindowOpening || s.ShopConfirmState == kWindowOpenWaiting ||
                            s.ShopConfirmState == kWindowActive;
  if (!z) {
    in.ButtonLatch &= ~kZLatchBit;
  } else if ((in.ButtonLatch & kZLatchBit) == 0 && st.ShopMode == 2 && boxTakesKeys) {
    if (s.ColumnCursor == 0) {
      // "No" counts only once the box is active, while "yes" is also taken during the opening.
      if (s.ShopConfirmState == kWindowActive) {
        xa2->PlaySe(0);
        s.ShopConfirmState = kWindowClosing;
        in.ButtonLatch |= kZLatchBit;
      }
    } else if (s.ColumnCursor == 1) {
      if (t.buying) Buy(m, t);
      else Sell(m, t);
      if (s.ShopConfirmState == kWindowActive) xa2->PlaySe(0);
      s.ShopConfirmState = kWindowClosing;
      // Marks this press as used, so holding Z makes one deal; the bit is cleared in the first
      // frame with Z up.
      in.ButtonLatch |= kZLatchBit;
      // A deal can add an entry or shift the ones behind a removed one, so the old entry numbers
      // may point at other items.
      t = LookUp(m);
    }
  }

  // Windows and cursor bars.
  DrawWindowScaled(200, 24, 879, 96, &s.MainMenuCounter);
  DrawWindowScaled(200, 120, 879, 40, &s.MainMenuCounter);
  DrawCursorBar(308 + 80 * s.BuySellCursor, 130, 60, 20, &s.MainMenuCounter);
  if (InWindow(s.QuantityWindowState)) DrawCursorBar(558 + 80 * s.QuantityCursor, 130, 40, 20, &s.PartyColumnCounter);
  const ItemRecord& sold = Item(m, t.sellItem);
  if (InWindow(s.ShopConfirmState)) {
    if (t.buying) {
      // The box sits directly under the list: the buying windows end at 160 + 354 + 40 = 554, the
      // selling window at 160 + 460 = 620.
      DrawWindowScaled(200, 554, 879, 40, &s.PageWindowCounter);
      DrawCursorBar(708 + 80 * s.ColumnCursor, 564, 80, 20, &s.PageWindowCounter);
    } else if (sold[ItemRecord::Type] != 0) {
      DrawWindowScaled(200, 620, 879, 40, &s.PageWindowCounter);
      DrawCursorBar(708 + 80 * s.ColumnCursor, 630, 80, 20, &s.PageWindowCounter);
    }
  }
  if (InWindow(s.ShopListState)) {
    if (t.buying) {
      DrawWindowScaled(200, 160, 879, 354, &s.TargetWindowCounter);
      DrawCursorBar(208, 170 + 20 * s.TargetCursor, 863, 20, &s.TargetWindowCounter);
      DrawWindowScaled(200, 514, 879, 40, &s.TargetWindowCounter);
    } else {
      DrawWindowScaled(200, 160, 879, 460, &s.TargetWindowCounter);
      DrawCursorBar(208 + 288 * s.TargetColumn, 170 + 20 * s.TargetCursor, 272, 20, &s.TargetWindowCounter);
    }
  }

  ShopPainter paint(*this);
  // Text does not scale with its window, so it waits until the counter has reached 8. Mode 2 is
  // included to keep the list visible behind the yes/no box.
  const bool listShown = (st.ShopMode == 2 || st.ShopMode == 3) && s.TargetWindowCounter > 7;
  const int goods = GoodsCount(st);
  const int count = InventoryCount(inv);
  // Negative when the list is scrolled past the last item: 10 items with the top at 66 give -56,
  // and the loops below then draw nothing.
  int shown = count - st.ItemListTop;
  if (shown > kSellRows * kSellColumns) shown = kSellRows * kSellColumns;
  const ItemRecord& offered = Item(m, t.goods);
  const bool equipment = IsEquipment(offered);
  const PartyOrder& party = st.PartyOrder;
  const int partySize = party.PartySize < 0 ? 0 : party.PartySize > kPartySlots ? kPartySlots : party.PartySize;
  // Gives the character in a party slot, or -1 when the id is out of range or the member is
  // absent; callers skip the slot then.
  auto member = [&](int slot) {
    const int c = party.PartyIds[slot];
    return c >= 0 && c < kCharacterCount && party.Absent[c] == 0 ? c : -1;
  };

  if (listShown && !t.buying) {
    for (int u = 0; u < shown; ++u) {
      const int e = st.ItemListTop + u, col = u % kSellColumns, row = u / kSellColumns;
      const std::uint32_t colour = inv.Quantities[e] != 0 ? kWhite : kHidden;
      paint.Icon(inv.Entries[e].ItemId, 214 + 288 * col, 171 + 20 * row, colour);
      paint.ItemName(inv.Entries[e].ItemId, 234 + 288 * col, 168 + 20 * row, colour);
    }
    DrawHelpText(0, 0, 2);
  }
  if (listShown && t.buying) {
    for (int j = 0; j < goods; ++j) {
      paint.Icon(st.ShopGoods[j], 278, 173 + 20 * j, kWhite);
      paint.ItemName(st.ShopGoods[j], 298, 170 + 20 * j, kWhite);
    }
    for (int slot = 0; slot < partySize; ++slot) {
      const int c = member(slot);
      if (c < 0 || paint.CharacterNameLength(c) == 0) continue;
      const bool cannot = equipment && offered[ItemRecord::CannotEquip + c] != 0;
      paint.CharacterName(c, 216 + 176 * slot, 522, cannot ? kGrey : kWhite);
    }
    DrawHelpText(0, 0, 1);
  }

  // Everything below is text for the top window and what depends on it, held back until that
  // window is fully open.
  if (s.MainMenuCounter <= 7) return;
  paint.Message(kMsgGold, 878, 128);
  paint.Message(kMsgBuy, 313, 128);
  paint.Message(kMsgSell, 393, 128);

  const Purchase buy = PurchaseOf(m, t);
  const bool carryLimit = AtCarryLimit(m, t, buy);
  const bool affordable = CanAfford(m, buy);
  const std::int64_t sellPrice = sold[ItemRecord::Price];
  const bool boxShown = st.ShopMode == 2 && s.PageWindowCounter > 7;
  if (boxShown) {
    // Eight pixels below the top edge of the box drawn above: 554 + 8 or 620 + 8.
    const int o = t.buying ? 562 : 628;
    paint.Message(kMsgNo, 718, o);
    paint.Message(kMsgYes, 808, o);
    // Zero stands for no prompt, which is what a sold item with a SaleFlag other than 1 or 2 gets.
    int prompt = 0;
    if (!t.buying) {
      if (sold[ItemRecord::SaleFlag] == 1) prompt = kMsgConfirm;
      else if (sold[ItemRecord::SaleFlag] == 2) prompt = kMsgCannotSell;
    } else {
      // The carry limit is reported first, even when the gold is short as well.
      prompt = carryLimit ? kMsgCannotCarry : affordable ? kMsgConfirm : kMsgShortOfGold;
    }
    if (prompt) paint.Message(prompt, 358, o);
  }

  if (listShown && t.buying) {
    // The comparison with what each member wears; the mark carries over
    // from member to member when the goods are not equipment.
    int mark = kMsgCompareNone;
    for (int slot = 0; slot < partySize; ++slot) {
      const int c = member(slot);
      if (c < 0) continue;
      if (equipment) {
        const int type = offered[ItemRecord::Type];
        // The goods' type picks the matching equipment field: type 16 reads Equipment + 2. An item
        // id outside the table is compared as record 0.
        const std::int32_t worn = m.Characters[c][CharacterRecord::Equipment + type - kFirstEquipmentType];
        const std::int32_t mine = offered[ItemRecord::Value], theirs = Item(m, worn)[ItemRecord::Value];
        if (worn == t.goods) mark = kMsgEquipped;
        else if (mine > theirs) mark = kMsgBetter;
        else if (mine < theirs) mark = kMsgWorse;
        else mark = kMsgSame;
      }
      // A member who cannot wear the goods gets the mark in the invisible colour, and so does the
      // whole party when the goods are not equipment.
      const bool wearable = equipment && offered[ItemRecord::CannotEquip + c] == 0;
      paint.Message(mark, 326 + 176 * slot, 522, wearable ? kWhite : kHidden);
    }
    for (int j = 0; j < goods; ++j) {
      const std::int64_t p = Item(m, st.ShopGoods[j])[ItemRecord::Price];
      paint.Number("%8lld", s.QuantityCursor == 1 ? kTenPriceFactor * p : p, 798, 170 + 20 * j);
    }
  }

  if (st.ShopMode != 0 && s.PartyColumnCounter > 7) {
    paint.Ascii(" 1", 2, 563, 128);
    static const char kTen[3] = {'1', '0', '\0'};
    // Both texts are drawn with a count of 3, so for "10" the terminating zero is passed on as a
    // third character, taken from the sheet's first cell.
    paint.Ascii(t.buying ? kTen : "ALL", 3, 643, 128);
  }
  paint.Number("%8lld", st.Money, 798, 128);

  if (boxShown) {
    if (!t.buying && sold[ItemRecord::SaleFlag] == 1) {
      const std::int64_t q = t.sellQuantity;
      // The same arithmetic as in Sell, rounding included, so the amount shown is the amount paid;
      // a change to one needs the same change in the other.
      paint.Number("%8lld", s.QuantityCursor == 1 ? (q * sellPrice) / 2 : sellPrice / 2, 278, 628);
    } else if (t.buying && !carryLimit && affordable) {
      // Left out when the purchase is refused, so the prompt with the reason stands without a
      // price.
      paint.Number("%8lld", buy.cost, 278, 562);
    }
  }

  if (listShown && !t.buying) {
    for (int u = 0; u < shown; ++u) {
      const int e = st.ItemListTop + u, col = u % kSellColumns, row = u / kSellColumns;
      if (inv.Entries[e].ItemId > kItemIdNoCount) paint.Ascii("  ", 2, 450 + 288 * col, 168 + 20 * row);
      else paint.Number("%2lld", inv.Quantities[e], 450 + 288 * col, 168 + 20 * row);
    }
  }
}
