// The battle's windows: the enemies' names, the party with its status lines,
// the command window, the spell and item lists with their counts, costs and
// icons, the help text and the result box pages. Before drawing, the
// inventory and the learned spells are kept sorted.
#include <algorithm>
#include <cstdio>

#include "battle/rules/BattleLists.h"
#include "engine/CDx_Gr.h"
#include "engine/CObjectIcDX.h"
#include "engine/System.h"
#include "engine/TextureSlots.h"
#include "menus/ItemIcons.h"
#include "menus/Menu.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace {

// Colours are ARGB: the top byte is the alpha.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kGrey = 0xFF9F9F9F;
// Alpha 0 over full white. The item list uses it for the icon of an entry whose quantity is 0, so
// the quad is still queued but leaves nothing to see under alpha blending.
constexpr std::uint32_t kInvisible = 0x00FFFFFF;
constexpr int kQuantityCapEntries = 304;

// Counts, ids and cursors come out of shared state as plain integers and are used here as array
// indices, so they pass through this before indexing. lo must not exceed hi.
int Clamp(std::int32_t n, int lo, int hi) { return std::clamp<std::int32_t>(n, lo, hi); }

// The class of a spell's icon; 255 for none.
int SpellIconClass(std::int32_t type, std::int32_t element) {
  // Type alone decides the class, except for type 13, which goes on to its element code. Types not
  // covered here, 0 among them, end at 255.
  if (type >= 1 && type <= 3) return 0;
  if ((type >= 4 && type <= 12) || (type >= 14 && type <= 16) || type == 28 || type == 29) return 1;
  if ((type >= 17 && type <= 19) || type == 30 || type == 31) return 2;
  if ((type >= 20 && type <= 27) || type == 32) return 10;
  // Type 13 with element 5 gives class 6, which spell_icon turns into source x 16 * 6 + 16 = 112.
  // Elements 14 to 20 share class 2 with types 17 to 19, 30 and 31.
  if (type == 13) {
    if (element >= 14 && element <= 20) return 2;
    switch (element) {
      case 2: return 3;
      case 3: return 4;
      case 4: return 5;
      case 5: return 6;
      case 10: return 7;
      case 9: return 8;
      case 6: return 9;
      case 7: return 11;
      case 8: return 12;
      case 1: return 13;
      default: return 255;
    }
  }
  return 255;
}

// The static is built on the first call and then lives as long as the program, so the highlight
// carries on from frame to frame and from one battle to the next.
HighlightLatch& WindowHighlight() {
  static HighlightLatch latch;
  return latch;
}

}  // namespace

// Runs late in the frame, after the input step, the turn and the results, and draws what they
// left. It also writes state that the input step reads in the next frame: the sorted lists, the
// highlighted spell or item, ResultBoxState, FledFlag and PartyDefeated. Dropping or reordering a
// section can therefore change behaviour as well as the picture.
void CMenuIcDXBtl::DrawBattleWindows() {
  if (!map_scene || !battle_scene || !system || !dx_gr) return;
  MapSceneEntity& w = *map_scene;
  WorldState& st = w.State;
  DataTables& d = w.Data;
  MenuStateBlock& mb = w.MenuStateBlock;
  BattleSceneEntity& b = *battle_scene;
  BattleControl& ctl = b.Control;
  const int H = system->ViewHeight;
  const int party = Clamp(st.PartyOrder.PartySize, 0, kPartySlots);
  const int enemy_slots = Clamp(st.PartyOrder.EnemySlotCount, 0, kEnemySlots);
  const int formation = Clamp(st.FormationIndex, 0, kFormationCount - 1);
  const int e = Clamp(ctl[BattleControl::EntrySlot], 0, kPartySlots - 1);
  // Battlers are indexed by party slot, but spell lists, scroll positions and character records by
  // character id. e is the slot and entry_char the id standing in it.
  const int entry_char = Clamp(st.PartyOrder.PartyIds[e], 0, kCharacterCount - 1);
  const std::int32_t c = mb.MainMenuState;
  // A counter of 0 means the battle is still being fought. The names, the status lines, the list
  // window and the choice in step 15 all depend on it.
  const bool running = ctl[BattleControl::BattleOverCounter] == 0;
  const bool entry_confused = b.Party[e][PartyBattler::Ailments + Ailment::Confusion] == 1;

  auto quad = [&](int slot, int x, int y, int qw, int qh, int sx, int sy, int sw, int sh, std::uint32_t colour) {
    const SpriteParams p = CObjectIcDX::Quad(slot, x, y, qw, qh, sx, sy, sw, sh, colour);
    dx_gr->SetSprite(&p);
  };
  // Cells are 25 pixels wide but advance by 20, so neighbouring glyphs overlap by 5 pixels.
  auto glyphs = [&](const char16_t* units, int n, int x, int y, std::uint32_t colour) {
    for (int i = 0; i < n; ++i) {
      CMenuIcDX::GlyphCell cell;
      cell.Character = units[i];
      GetGlyphCell(&cell);
      quad(cell.Slot, x + 20 * i, y, 25, 25, cell.SourceX, cell.SourceY, 25, 25, colour);
    }
  };
  auto name = [&](const auto& table, int k, int x, int y, std::uint32_t colour = kWhite) {
    using T = std::decay_t<decltype(table)>;
    // An index outside the table draws nothing, so callers may pass ids straight from data. The
    // stored length is held to the table's width below, which keeps glyphs from reading beyond the
    // name.
    if (k < 0 || k >= T::kSlots || k >= T::kLengths) return;
    glyphs(table.Name(k), Clamp(table.Lengths[k], 0, T::kWidth), x, y, colour);
  };
  auto message = [&](int m, int x, int y) { name(d.SystemMessageTable, m, x, y); };
  auto ascii = [&](const char* s, int n, int x, int y, std::uint32_t colour) {
    for (int i = 0; i < n && s[i]; ++i) {
      // The sheet has 16 characters to a row: 'A' is 65, so it comes from column 1, row 4, at
      // source x 16, y 128. The unsigned cast keeps characters above 127 from giving a negative
      // cell.
      const unsigned ch = static_cast<unsigned char>(s[i]);
      quad(kSlotAsciiPlain, x + 10 * i, y, 16, 32, 16 * (ch % 16), 32 * (ch / 16), 16, 32, colour);
    }
  };
  auto item_icon = [&](std::int32_t item, int x, int y, std::uint32_t colour) {
    const ItemRecord& r = d.ItemRecords[Clamp(item, 0, kItemRecordSlots - 1)];
    quad(kSlotInterface, x, y, 16, 16, ItemIconSourceX(r[ItemRecord::Type], r[ItemRecord::SubKind]), 16, 16, 16, colour);
  };
  auto spell_icon = [&](std::int32_t spell, int x, int y, std::uint32_t colour) {
    const MagicRecord& r = d.MagicRecords[Clamp(spell, 0, kMagicRecordSlots - 1)];
    const int cls = SpellIconClass(r[MagicRecord::Type], r[MagicRecord::ElementCode]);
    // Class 255 lands past the sheet's edge; the wrapping sampler brings it
    // back to the blank cell at x 0.
    quad(kSlotInterface, x, y, 16, 16, 16 * cls + 16, 64, 16, 16, colour);
  };

  // 1-2. The highlight and the two lower windows.
  StepHighlight(st.FieldMapState.HighlightAlpha, WindowHighlight());
  // The two windows meet at x 448 and together fill a strip 1280 wide and 144 high at the bottom
  // of the view.
  DrawWindow(0, H - 144, 448, 144);
  DrawWindow(448, H - 144, 832, 144);

  // 3. The enemies' names, closing up over the beaten.
  if (running) {
    // Counts the slots passed over so far, and each later name moves up by that many rows. With
    // slot 0 dead, slot 1 is drawn in row 0. An enemy in Stone is not passed over and keeps its
    // line.
    int gone = 0;
    for (int s = 0; s < kEnemySlots; ++s) {
      const EnemyBattler& x = b.Enemies[s];
      if (x[EnemyBattler::Dead] == 1 || x[EnemyBattler::Fled] == 1 || x[EnemyBattler::Absent] == 1) {
        ++gone;
        continue;
      }
      name(d.MonsterNameTable, st.FormationTable.EnemyIds[formation][s], 10, H - 136 + 20 * (s - gone));
    }
  }

  // 4. The party's names.
  const bool party_lines = c != 9 && c != 10 && st.MagicListOpen != 1 && st.ItemListOpen != 1 && running;
  // The list window opens over this same area, so names and status lines step aside while a list
  // is chosen from or marked open.
  if (party_lines)
    for (int s = 0; s < party; ++s) {
      const int id = st.PartyOrder.PartyIds[s];
      // Absence is looked up by character id here. A member passed over leaves a gap, as the row
      // follows the slot; the enemies' names close up instead.
      if (id < 0 || id >= kCharacterCount || st.PartyOrder.Absent[id] == 1) continue;
      name(d.CharacterNameTable, id, 472, H - 136 + 25 * s);
    }

  // 5. The command window.
  if (mb.MainMenuCounter > 0) {
    DrawWindowScaled(304, H - 144, 144, 144, &mb.MainMenuCounter);
    // One row of 20 pixels for each command: cursor 3 puts the bar at H - 74, level with the
    // fourth name.
    DrawCursorBar(312, H - 134 + 20 * mb.PartyCursor, 128, 20, &mb.MainMenuCounter);
  }

  // 6-7. The lists in order, quantities held to 99.
  SortInventoryById(d.Inventory);
  for (int id = 0; id < kCharacterCount; ++id) SortLearnedSpells(d.LearnedSkills, id);
  // Only the upper end is held; a quantity of 0 stays 0 and hides the icon in step 12.
  for (int i = 0; i < kQuantityCapEntries; ++i) d.Inventory.Quantities[i] = std::min(d.Inventory.Quantities[i], 99);

  // 8. The command names.
  if (mb.MainMenuCounter > 7)
    for (int m = 29; m <= 34; ++m) message(m, 328, H - 136 + 20 * (m - 29));

  // 9. The status lines.
  if (party_lines)
    for (int s = 0; s < party; ++s)
      for (int k = 0; k < 3; ++k) {
        const char16_t* line = st.PartyHudLines[3 * s + 1 + k];
        char text[15] = {};
        // The array starts zeroed and has one place more than the loop can fill, so the text is
        // always terminated. Characters outside ASCII become blanks to keep the columns in step.
        for (int i = 0; i < 14 && line[i]; ++i) text[i] = line[i] < 128 ? static_cast<char>(line[i]) : ' ';
        // Fourteen characters at 10 pixels reach 146 pixels with the last cell's full width, which
        // fits the 154 between columns.
        ascii(text, 14, 642 + 154 * k, H - 136 + 25 * s, kWhite);
      }

  // 10. The list window, the help window and the list's cursor bar.
  if (mb.PageWindowCounter > 0 && running && !entry_confused) {
    DrawWindowScaled(448, H - 144, 832, 144, &mb.PageWindowCounter);
    if (mb.ConfirmBoxState >= 1 && mb.ConfirmBoxState <= 16)
      DrawWindowScaled(448, H - 240, 832, 96, &mb.ConfirmBoxCounter);
    // Three columns of 272 pixels: column 2 starts at 1000 and ends at 1272, inside the window's
    // right edge at 1280.
    DrawCursorBar(456 + 272 * mb.ColumnCursor, H - 134 + 20 * mb.RowCursor, 272, 20, &mb.PageWindowCounter);
  }

  // The command cursor stays on the chosen command while its list is up, so it tells which list to
  // show: 1 for spells, 3 for items.
  const bool items = mb.PartyCursor == 3, spells = mb.PartyCursor == 1;
  const std::int32_t item_top = Clamp(st.BattleItemListTop, 0, kListCapacity - 1);
  // Every character has a scroll position for spells, while the item list has one for the whole
  // party.
  const std::int32_t spell_top = Clamp(st.BattleMagicListTop[entry_char], 0, kListCapacity - 1);
  const LearnedSkillEntry* known = d.LearnedSkills.Lists[entry_char];
  const int known_count = Clamp(d.LearnedSkills.Counts[entry_char], 0, kListCapacity);
  const int item_count = Clamp(d.Inventory.Count, 0, kListCapacity);
  // With nobody fallen on either side there is nobody to revive, so spells of type 11 and items of
  // type 12 are greyed. The input step refuses them in the same case.
  const bool all_standing = st.StandingPartyCount == party && st.StandingEnemyCount == enemy_slots;
  const CharacterRecord& caster = w.Characters[entry_char];
  auto spell_colour = [&](std::int32_t spell) {
    const MagicRecord& r = d.MagicRecords[Clamp(spell, 0, kMagicRecordSlots - 1)];
    const std::int32_t type = r[MagicRecord::Type];
    // Either cost falling short is enough to grey the spell. Types 26 and 27 are grey whatever the
    // caster has, as StepCommandWindow does not let them be chosen.
    const bool greyed = caster[CharacterRecord::Mp] < r[MagicRecord::MpCost] ||
                        caster[CharacterRecord::En] < r[MagicRecord::EnCost] || (type == 11 && all_standing) ||
                        type == 26 || type == 27;
    return greyed ? kGrey : kWhite;
  };
  // At most 18 entries, six rows of three, and none until the window is fully open. Scrolling
  // takes no account of how many entries are filled, so the difference can be negative; the loops
  // below then draw nothing. With 20 items and a top of 15, five are shown.
  const int shown = mb.PageWindowCounter > 7
                        ? std::min(items ? item_count - item_top : spells ? known_count - spell_top : 0, 18)
                        : 0;

  // 11. Counts and costs.
  char buf[16];
  for (int k = 0; k < shown; ++k) {
    // Entries run across and then down: k = 7 is column 1, row 2, at x 974, y H - 96.
    const int x = 702 + 272 * (k % 3), y = H - 136 + 20 * (k / 3);
    if (items) {
      const int j = item_top + k;
      // Item ids above 299 show no count, and a spell that costs no Mp shows no cost further down.
      if (d.Inventory.Entries[j].ItemId > 299) std::snprintf(buf, sizeof buf, "  ");
      else std::snprintf(buf, sizeof buf, "%2d", d.Inventory.Quantities[j]);
      ascii(buf, 2, x, y, kWhite);
    } else if (spells) {
      const std::int32_t spell = known[spell_top + k].SpellId;
      const std::int32_t cost = d.MagicRecords[Clamp(spell, 0, kMagicRecordSlots - 1)][MagicRecord::MpCost];
      if (cost == 0) std::snprintf(buf, sizeof buf, "  ");
      else std::snprintf(buf, sizeof buf, "%2d", cost);
      ascii(buf, 2, x, y, spell_colour(spell));
    }
  }

  // 12. The item list.
  if (items)
    for (int k = 0; k < shown; ++k) {
      // shown is limited by item_count, which is itself held to the list's capacity, so j stays
      // inside the arrays.
      const int j = item_top + k;
      const std::int32_t id = d.Inventory.Entries[j].ItemId;
      item_icon(id, 466 + 272 * (k % 3), H - 133 + 20 * (k / 3), d.Inventory.Quantities[j] != 0 ? kWhite : kInvisible);
      const bool greyed = d.ItemRecords[Clamp(id, 0, kItemRecordSlots - 1)][ItemRecord::Type] == 12 && all_standing;
      name(d.ItemNameTable, id, 486 + 272 * (k % 3), H - 136 + 20 * (k / 3), greyed ? kGrey : kWhite);
    }

  // 13. The help text.
  if (mb.ConfirmBoxCounter > 7 && (spells || items) && (mb.ConfirmBoxState == 4 || mb.ConfirmBoxState == 8)) {
    if (d.TalkTextState.CompletionFlag == 1) d.TalkTextState.RedrawAll = 0;
    // The argument selects the kind of text: 0 for an item, 1 for a spell.
    DrawHelpText(items ? 0 : 1);
  }

  // 14. The spell list.
  if (spells)
    for (int k = 0; k < shown; ++k) {
      const std::int32_t spell = known[spell_top + k].SpellId;
      const std::uint32_t colour = spell_colour(spell);
      spell_icon(spell, 466 + 272 * (k % 3), H - 132 + 20 * (k / 3), colour);
      name(d.MagicNameTable, spell, 486 + 272 * (k % 3), H - 136 + 20 * (k / 3), colour);
    }

  // 15. The highlighted entry goes into the member's action slot.
  if (mb.PageWindowCounter > 7 && running && !entry_confused) {
    // Runs every frame while the list is fully open, not just on a key press. The next frame's
    // StepCommandWindow reads the id stored here when Z is pressed, so without this step it would
    // judge an old entry.
    PartyBattler& me = b.Party[e];
    if (spells) {
      // Row 2, column 1 with a top of 6 is entry 3 * 2 + 1 + 6 = 13.
      const int j = Clamp(3 * mb.RowCursor + mb.ColumnCursor + spell_top, 0, kListCapacity - 1);
      me[PartyBattler::MagicId] = known[j].SpellId;
    } else if (items) {
      const int j = Clamp(3 * mb.RowCursor + mb.ColumnCursor + item_top, 0, kListCapacity - 1);
      me[PartyBattler::ItemId] = d.Inventory.Entries[j].ItemId;
      me[PartyBattler::InventoryEntry] = j;
    }
  }

  // 16. Who is out, on each side.
  int members_out = 0, members_escaped = 0, members_down_or_absent = 0, enemies_fled = 0, enemies_over = 0;
  // Each comparison adds 0 or 1 and the loops cover all slots, so a side is out exactly when its
  // tally equals its number of slots. Stone counts the same as being down or dead.
  for (int s = 0; s < kPartySlots; ++s) {
    const PartyBattler& m = b.Party[s];
    const bool down = m[PartyBattler::DownFlag] == 1 || m[PartyBattler::Ailments + Ailment::Stone] == 1;
    // A slot not with the party counts as gone, or a party short of five
    // felled to the last member would be shown a victory.
    members_out += down || m[PartyBattler::Absent] == 1;
    members_escaped += m[PartyBattler::Escaped] == 1;
    members_down_or_absent += down || m[PartyBattler::Absent] == 1;
  }
  for (int s = 0; s < kEnemySlots; ++s) {
    const EnemyBattler& x = b.Enemies[s];
    const bool beaten = x[EnemyBattler::Dead] == 1 || x[EnemyBattler::Ailments + Ailment::Stone] == 1;
    enemies_fled += x[EnemyBattler::Fled] == 1;
    enemies_over += beaten || x[EnemyBattler::Fled] == 1 || x[EnemyBattler::Absent] == 1;
  }
  // Escaped, down or in Stone; a slot not with the party counts as gone,
  // or a party short of five could never be shown its flight.
  int members_gone = 0;
  for (int s = 0; s < kPartySlots; ++s) {
    const PartyBattler& m = b.Party[s];
    members_gone += m[PartyBattler::Escaped] == 1 || m[PartyBattler::DownFlag] == 1 ||
                    m[PartyBattler::Ailments + Ailment::Stone] == 1 || m[PartyBattler::Absent] == 1;
  }
  int enemies_gone = 0;  // dead, in Stone, fled or an empty slot
  for (int s = 0; s < kEnemySlots; ++s) {
    const EnemyBattler& x = b.Enemies[s];
    enemies_gone += x[EnemyBattler::Dead] == 1 || x[EnemyBattler::Ailments + Ailment::Stone] == 1 ||
                    x[EnemyBattler::Fled] == 1 || x[EnemyBattler::Absent] == 1;
  }

  // 17. The result box.
  const std::int32_t R = mb.TargetWindowState, P = mb.UseBarState;
  // From here on one page at most is drawn. The order of the tests decides which: level-ups,
  // drops, experience and gold, flight, defeat; all but the last return once they have drawn.
  if (R < 1) return;
  bool levels = false, drops = false;
  // The flags share one array: the first kPartySlots belong to the members, the rest to the
  // enemies.
  for (int s = 0; s < kPartySlots; ++s) levels |= st.ResultBoxFlags[s] == 1;
  for (int s = 0; s < kEnemySlots; ++s) drops |= st.ResultBoxFlags[kPartySlots + s] == 1;
  const bool wiped = members_out == kPartySlots;
  const bool all_escaped = members_escaped == kPartySlots;
  LevelUpNotices& notices = st.LevelUpNotices;

  // When there are drops they take page 2 and the level-ups start at page 3; without drops the
  // level-ups start at page 2.
  if (!wiped && !all_escaped && ((R > 1 && levels && !drops) || (R > 2 && levels && drops))) {
    // The list is built again every frame, in party order, from the members still standing who
    // have a flag set.
    st.ResultBoxScratchCount = 0;
    for (int s = 0; s < party; ++s) {
      const PartyBattler& m = b.Party[s];
      if (m[PartyBattler::DownFlag] == 1 || m[PartyBattler::Ailments + Ailment::Stone] == 1 ||
          m[PartyBattler::Escaped] == 1 || m[PartyBattler::Absent] == 1 || st.ResultBoxFlags[s] != 1)
        continue;
      st.ResultBoxScratchIds[st.ResultBoxScratchCount++] = st.PartyOrder.PartyIds[s];
    }
    const int count = st.ResultBoxScratchCount;
    // Fills the remaining places with the last id: 4, 9 becomes 4, 9, 9, 9, 9. Starting no lower
    // than 1 keeps i - 1 inside the array when the list is empty.
    for (int i = std::max(count, 1); i < kPartySlots; ++i) st.ResultBoxScratchIds[i] = st.ResultBoxScratchIds[i - 1];
    const int page = drops ? R - 2 : R - 1;
    if (page >= 1 && count >= page) notices.DisplayCursor = st.ResultBoxScratchIds[page - 1];
    // Tells StepResultBox that the last member is on show, so its next step ends the box instead
    // of turning another page.
    if (page == count) st.ResultBoxState = 2;
    if (R > 7) notices.DisplayCursor = 47;
    const int who = Clamp(notices.DisplayCursor, 0, kCharacterCount - 1);
    const CharacterRecord& r = w.Characters[who];
    const int lead = Clamp(notices.LeadingIndex[who], 0, kLearningListLength - 1);
    const std::int32_t level = r[CharacterRecord::Level];
    auto spell_line = [&](int index, int y_text, int y_icon) {
      const std::int32_t spell = r[CharacterRecord::LearnSpell + index];
      spell_icon(spell, 466, y_icon, kWhite);
      name(d.MagicNameTable, spell, 486, y_text);
      message(39, 686, y_text);
    };
    auto learnt = [&](int index) {
      // The bounds test must come first, as it stops the reads after it from passing the end of
      // the learning list.
      return index < kLearningListLength && r[CharacterRecord::LearnSpell + index] != 0 &&
             level >= r[CharacterRecord::LearnLevel + index];
    };
    if (P == 0) {
      name(d.CharacterNameTable, who, 466, H - 136);
      message(who == 47 ? 28 : 41, 626, H - 136);
      if (level >= r[CharacterRecord::LearnLevel + lead])
        for (int l = 0; l < 5 && learnt(lead + l); ++l) spell_line(lead + l, H - 116 + 20 * l, H - 112 + 20 * l);
    } else {
      // The first page has room for five spells under the name, and later ones hold six without a
      // heading: P = 1 starts 5 places past the leading index, P = 2 starts 11 past it.
      for (int l = 0; l < 6 && learnt(6 * P - 1 + lead + l); ++l)
        spell_line(6 * P - 1 + lead + l, H - 136 + 20 * l, H - 132 + 20 * l);
    }
    notices.DisplayCursor = 0;
    DrawNextMark();
    return;
  }

  if (R == 2 && drops && !wiped && !all_escaped) {
    int line = 0;
    for (int s = 0; s < kEnemySlots; ++s) {
      const EnemyBattler& x = b.Enemies[s];
      if (x[EnemyBattler::Absent] == 1 || x[EnemyBattler::Fled] == 1 || st.ResultBoxFlags[kPartySlots + s] != 1)
        continue;
      // Formation ids count from 1, the monster records from 0: id 1 is record 0. An id of 0 would
      // give -1 and is held to 0.
      const int monster = Clamp(st.FormationTable.EnemyIds[formation][s] - 1, 0, kMonsterSlots - 1);
      const std::int32_t item = w.Monsters[monster][MonsterRecord::DropItem];
      item_icon(item, 466, H - 133 + 20 * line, kWhite);
      name(d.ItemNameTable, item, 486, H - 136 + 20 * line);
      message(42, 686, H - 136 + 20 * line);
      // Moves on only for an enemy that was printed, so the drops stand without gaps.
      ++line;
    }
    DrawNextMark();
    return;
  }

  if (R == 1 && !wiped && !all_escaped && enemies_over == kEnemySlots) {
    message(35, 566, H - 136);
    message(36, 746, H - 136);
    message(37, 566, H - 116);
    message(36, 626, H - 116);
    // Summed in 64 bits so that the addition cannot overflow before the total is held to
    // 999999999, the largest number that fits the nine characters printed.
    std::int64_t experience = 0, gold = 0;
    for (int s = 0; s < enemy_slots; ++s) {
      const EnemyBattler& x = b.Enemies[s];
      const bool beaten = x[EnemyBattler::Dead] == 1 || x[EnemyBattler::Ailments + Ailment::Stone] == 1;
      // Only the beaten pay: an enemy that fled gives neither experience nor gold.
      if (!beaten || x[EnemyBattler::Absent] == 1 || x[EnemyBattler::Fled] == 1) continue;
      const MonsterRecord& m = w.Monsters[Clamp(st.FormationTable.EnemyIds[formation][s] - 1, 0, kMonsterSlots - 1)];
      experience += m[MonsterRecord::ExperienceGiven];
      gold += m[MonsterRecord::GoldGiven];
    }
    std::snprintf(buf, sizeof buf, "%9lld", static_cast<long long>(std::min<std::int64_t>(experience, 999999999)));
    ascii(buf, 9, 466, H - 136, kWhite);
    std::snprintf(buf, sizeof buf, "%9lld", static_cast<long long>(std::min<std::int64_t>(gold, 999999999)));
    ascii(buf, 9, 466, H - 116, kWhite);
    DrawNextMark();
    return;
  }

  // At least one member must have escaped, or a party wholly felled would also pass as having
  // fled. With five slots, two escaped, one down and two absent make a flight.
  const bool party_ran = R == 1 && members_escaped >= 1 && members_gone == kPartySlots;
  const bool enemies_ran = enemies_fled >= 1 && enemies_gone == kEnemySlots;
  if (party_ran || enemies_ran) {
    message(40, 466, H - 136);
    // StepResultBox reads this on page 1 and goes straight to the end.
    st.FledFlag = 1;
    DrawNextMark();
    return;
  }

  if (R == 1 && members_down_or_absent == kPartySlots) {
    message(43, 466, H - 136);
    // Also read by StepResultBox on page 1, where a defeat skips the drop and level-up pages.
    ctl[BattleControl::PartyDefeated] = 1;
    DrawNextMark();
  }
}
