// The field menu's magic page: the chosen member's spell list, the casting
// of healing, curing and reviving spells on one member or the whole party,
// and the warp, which fades out and takes the party to the home town.
#include <cstdio>

#include "engine/CDx_Gr.h"
#include "engine/CObjectIcDX.h"
#include "engine/CXa2.h"
#include "engine/System.h"
#include "engine/TextureSlots.h"
#include "menus/FieldMenuCommon.h"
#include "menus/Menu.h"
#include "world/BattleRng.h"
#include "world/MapSceneEntity.h"
#include "world/TextFormats.h"

using namespace fieldmenu;

namespace {

// Casts field spells and draws the chosen member's list. MagicCastStep checks the page, the spell
// and its cost, settles whether one member or all are aimed at, then hands over to CastOnMember or
// CastOnParty; MP and EN are paid only if one of them reports a change. The warp is different: the
// cast only sets a latch, and later calls fade the screen, load the map and pay at the end. The
// latch has to outlive the windows, so the caster and spell are kept beside it.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kGrey = 0xFF9F9F9F;
constexpr std::int32_t kWarpMap = 901;
constexpr std::int32_t kWarpX = 2208, kWarpY = 2736;

// Spells that always act on the whole party, whatever their type.
bool PartySpell(int id) { return id == 4 || id == 5 || id == 6 || id == 9 || id == 77 || id == 78 || id == 109; }

// Gives the icon's place in its row, or -1 for none, which MagicListDraw turns into a source x.
// Type 13 is split further by element: element 3 gives icon 4.
int SpellIcon(const MagicRecord& r) {
  const int t = r[MagicRecord::Type], e = r[MagicRecord::ElementCode];
  if (t >= 1 && t <= 3) return 0;
  if ((t >= 4 && t <= 12) || (t >= 14 && t <= 16) || t == 28 || t == 29) return 1;
  if ((t >= 17 && t <= 19) || t == 30 || t == 31) return 2;
  if (t == 13) {
    if (e >= 14 && e <= 20) return 2;
    if (e >= 2 && e <= 5) return e + 1;
    if (e == 10) return 7;
    if (e == 9) return 8;
    if (e == 6) return 9;
    if (e == 7) return 11;
    if (e == 8) return 12;
    if (e == 1) return 13;
    return -1;
  }
  // Icon 10 belongs to these types, which is why the element list above goes from 9 to 11.
  if ((t >= 20 && t <= 27) || t == 32) return 10;
  return -1;
}

bool Has(const CharacterRecord& c, int a) { return c[CharacterRecord::Ailments + a] != 0; }
bool AnyOfSix(const CharacterRecord& c) {
  for (int a = 0; a < 6; ++a)
    if (Has(c, a)) return true;
  return false;
}
// Clears one ailment more than the cure-all of type 10; used for reviving and full healing.
void ClearSeven(CharacterRecord& c) {
  for (int a = 0; a < 7; ++a) c[CharacterRecord::Ailments + a] = 0;
}
// The ailment a cure of this type clears, -1 for other types.
int CuredAilment(int type) {
  switch (type) {
    case 4: return Ailment::Poison;
    case 5: return Ailment::Paralysis;
    case 6: return Ailment::Sleep;
    // Type 8 is absent from this list because the shared cure path refuses petrified members;
    // stone has its own case in both cast functions.
    case 7: return Ailment::Silence;
    case 9: return Ailment::Confusion;
    default: return -1;
  }
}

// False means the record was left untouched, and the caller then charges nothing.
bool CastOnMember(BattleRng& rng, CharacterRecord& c, int type, int amount) {
  const bool alive = c[CharacterRecord::Hp] > 0, stone = Has(c, Ailment::Stone);
  const int a = CuredAilment(type);
  // The single cures are finished here, so the switch below sees only the other types.
  if (a >= 0) {
    if (!Has(c, a) || !alive || stone) return false;
    c[CharacterRecord::Ailments + a] = 0;
    return true;
  }
  switch (type) {
    case 1:
      if (c[CharacterRecord::Hp] == c[CharacterRecord::MaxHp] || !alive || stone) return false;
      c[CharacterRecord::Hp] += amount;
      return true;
    case 3:
      if (c[CharacterRecord::Mp] == c[CharacterRecord::MaxMp] || !alive || stone) return false;
      c[CharacterRecord::Mp] += amount;
      return true;
    case 8:
      if (!stone || !alive) return false;
      c[CharacterRecord::Ailments + Ailment::Stone] = 0;
      return true;
    case 10:
      // Unlike the single cures, this does not refuse a petrified member.
      if (!AnyOfSix(c) || !alive) return false;
      for (int k = 0; k < 6; ++k) c[CharacterRecord::Ailments + k] = 0;
      return true;
    case 11:
      // Needs both the Down ailment and 0 HP; the reviving item asks only for 0 HP.
      if (!Has(c, Ailment::Down) || c[CharacterRecord::Hp] != 0) return false;
      ClearSeven(c);
      c[CharacterRecord::Hp] = rng.Draw(0, 8) + 1;
      return true;
    case 12:
      // Weighs ailments and HP only, so missing MP or EN is no reason to cast. A member with 0 HP
      // is accepted and revived.
      if (!AnyOfSix(c) && !Has(c, Ailment::Down) && c[CharacterRecord::Hp] == c[CharacterRecord::MaxHp]) return false;
      ClearSeven(c);
      c[CharacterRecord::Hp] = c[CharacterRecord::MaxHp];
      return true;
    default: return false;
  }
}

// Gathers the present members, asks whether the spell would help at least one, and only then
// changes them. The test comes first so that a useless cast changes nobody and costs nothing.
bool CastOnParty(BattleRng& rng, MapSceneEntity& m, int type, int amount) {
  CharacterRecord* members[kPartySlots];
  int n = 0;
  for (int s = 0; s < kPartySlots; ++s)
    if (Present(m, s)) members[n++] = &m.Characters[CharacterAt(m, s)];
  auto eligible = [](const CharacterRecord& c) { return c[CharacterRecord::Hp] > 0 && !Has(c, Ailment::Stone); };
  bool applies = false;
  const int a = CuredAilment(type);
  for (int i = 0; i < n; ++i) {
    const CharacterRecord& c = *members[i];
    const bool alive = c[CharacterRecord::Hp] > 0;
    switch (type) {
      case 1: applies |= eligible(c) && c[CharacterRecord::Hp] != c[CharacterRecord::MaxHp]; break;
      case 3: applies |= eligible(c) && c[CharacterRecord::Mp] != c[CharacterRecord::MaxMp]; break;
      case 8: applies |= alive && Has(c, Ailment::Stone); break;
      case 10: applies |= alive && AnyOfSix(c); break;
      case 11: applies |= c[CharacterRecord::Hp] == 0 && Has(c, Ailment::Down); break;
      case 12:
        applies |= AnyOfSix(c) || Has(c, Ailment::Down) || c[CharacterRecord::Hp] != c[CharacterRecord::MaxHp];
        break;
      // The test for a comes first: for a type without a matching ailment it is -1, and Has must
      // not be asked with that index.
      default: applies |= a >= 0 && eligible(c) && Has(c, a); break;
    }
  }
  if (!applies) return false;
  for (int i = 0; i < n; ++i) {
    CharacterRecord& c = *members[i];
    const bool alive = c[CharacterRecord::Hp] > 0;
    switch (type) {
      // Each member gets half, rounded down: an amount of 75 gives 37.
      case 1: if (eligible(c)) c[CharacterRecord::Hp] += amount / 2; break;
      case 3: if (eligible(c)) c[CharacterRecord::Mp] += amount / 2; break;
      case 8: if (alive) c[CharacterRecord::Ailments + Ailment::Stone] = 0; break;
      case 10:
        if (alive)
          for (int k = 0; k < 6; ++k) c[CharacterRecord::Ailments + k] = 0;
        break;
      case 11:
        // Tested again for each member, since one fallen member is enough to pass the first round
        // and the living must not have their HP redrawn.
        if (c[CharacterRecord::Hp] == 0 && Has(c, Ailment::Down)) {
          ClearSeven(c);
          c[CharacterRecord::Hp] = rng.Draw(0, 8) + 1;
        }
        break;
      case 12:
        ClearSeven(c);
        c[CharacterRecord::Hp] = c[CharacterRecord::MaxHp];
        break;
      default:
        // Members without the ailment just have a 0 written over a 0, so only life and stone need
        // testing here.
        if (a >= 0 && eligible(c)) c[CharacterRecord::Ailments + a] = 0;
        break;
    }
  }
  return true;
}

// Stops both cast sounds first, so a quick second cast does not play over the first. Types outside
// 1, 3 and 4 to 12 get no sound.
void PlayCastSound(CXa2* xa2, int type) {
  if (!xa2) return;
  xa2->StopSe(16);
  xa2->StopSe(14);
  if (type >= 4 && type <= 12) xa2->PlaySe(16);
  if (type == 1 || type == 3) xa2->PlaySe(14);
}

// Subtracts without checking; the caller must have passed SpellAffordable before.
void Pay(CharacterRecord& c, const MagicRecord& r) {
  c[CharacterRecord::Mp] -= r[MagicRecord::MpCost];
  c[CharacterRecord::En] -= r[MagicRecord::EnCost];
}

}  // namespace

// Has two modes: a pending warp takes the whole call, otherwise the open target window is served.
// False comes back only when the warp's map could not be loaded; doing nothing also returns true.
bool CMenuIcDX::MagicCastStep(BattleRng& rng) {
  MapSceneEntity& m = *map_scene;
  MenuStateBlock& ms = m.MenuStateBlock;
  FieldMenuLatches& L = FieldMenuLatch();
  WorldState& st = m.State;
  FieldMapState& fade = st.FieldMapState;

  // The warp, once cast, runs to its end whatever the windows do: the menu
  // takes no input meanwhile.
  if (L.WarpPending) {
    // Requested anew on each call until the screen is black, so the map is swapped only at fade
    // level 255.
    fade.FadeOutRequest = 1;
    fade.FadeInRequest = 0;
    st.PlayerInputEnabled = 0;
    if (fade.FadeLevel < 255) return true;
    // Cleared before loading, so a failed load ends the warp instead of trying again on each call.
    L.WarpPending = 0;
    FieldObject& p = m.FieldObjects[0];
    // Map and position are overwritten before the load, so the old values are kept here to be put
    // back if it fails.
    const std::int32_t oldMap = st.CurrentMap, oldCountdown = st.CountdownMap;
    const std::int32_t oldX = p[FieldObject::MapX], oldY = p[FieldObject::MapY];
    p[FieldObject::MapX] = kWarpX;
    p[FieldObject::MapY] = kWarpY;
    st.PictureReloadPending = 0;
    st.CurrentMap = kWarpMap;
    st.CountdownMap = kWarpMap;
    // The loader replaces the current map only once the new one has loaded,
    // so a failed warp leaves the party where it stood.
    if (!m.LoadMapByNumber(kWarpMap)) {
      st.CurrentMap = oldMap;
      st.CountdownMap = oldCountdown;
      p[FieldObject::MapX] = oldX;
      p[FieldObject::MapY] = oldY;
      // The screen is black at this point: without the fade in and the return of input the player
      // would be stuck. Nothing has been paid yet, so a failed warp is free.
      fade.FadeOutRequest = 0;
      fade.FadeInRequest = 1;
      st.PlayerInputEnabled = 1;
      return false;
    }
    st.ObjectInitPending = 1;
    st.MapSetupPending = 1;
    m.ClearMenuState();
    fade.FadeOutRequest = 0;
    fade.FadeInRequest = 1;
    // Taken from the latch and not from the menu's cursors, as the menu state has just been
    // cleared. The range test guards the index into Characters.
    const int c = L.WarpCaster;
    if (c >= 0 && c < kCharacterCount) Pay(m.Characters[c], m.Data.MagicRecords[L.WarpSpell]);
    if (xa2) {
      xa2->StopSe(16);
      xa2->StopSe(14);
      xa2->PlaySe(16);
    }
    return true;
  }

  if (ms.PageCursor != 1 || ms.PageWindowState != 4 || !Open(ms.TargetWindowState)) return true;
  const int caster = Chosen(m);
  const int spell = SelectedSpell(m);
  const MagicRecord& r = m.Data.MagicRecords[spell];
  const int type = r[MagicRecord::Type];
  if (spell == 0 || !SpellUsable(type)) return true;
  if (!SpellAffordable(m, caster, spell)) {
    // Cast until the pool ran dry: the markers stay until the window closes.
    if (ms.TargetColumn == 0) {
      DrawBandFrame(28, 96 * ms.TargetCursor + 218, 158, 88, &ms.TargetWindowCounter);
    } else {
      for (int s = 0; s < kPartySlots; ++s)
        if (Present(m, s)) DrawBandFrame(28, 96 * s + 218, 158, 88, &ms.TargetWindowCounter);
    }
    return true;
  }

  // 1. One member or all, for the healing spells.
  InputState& in = system->Input;
  // The latch allows one toggle per press: a direction held for many calls switches between one
  // and all once, and must be let go before it switches again. The latch is kept for all spells,
  // but only type 1 reacts.
  for (int bit : {4, 8}) {
    if (in.DirectionBits & bit) {
      if (!(in.DirectionLatch & bit)) {
        in.DirectionLatch |= bit;
        if (type == 1) ms.TargetColumn = ms.TargetColumn == 0 ? 1 : 0;
      }
    } else {
      in.DirectionLatch &= ~bit;
    }
  }
  // 3. Spells whose target is fixed.
  if (type >= 3 && type <= 12) ms.TargetColumn = 0;
  if (PartySpell(spell)) ms.TargetColumn = 1;
  // 4. The markers.
  if (ms.TargetColumn == 0) {
    DrawBandFrame(28, 96 * ms.TargetCursor + 218, 158, 88, &ms.TargetWindowCounter);
  } else {
    for (int s = 0; s < kPartySlots; ++s)
      if (Present(m, s)) DrawBandFrame(28, 96 * s + 218, 158, 88, &ms.TargetWindowCounter);
  }

  // 5. The cast.
  const bool z = TakeConfirm(*system, (in.ButtonBits & 1) != 0);
  if (!z || ms.TargetWindowState != 4) return true;
  if (type == 27) {
    // Needs the whole party as target, a living member under the cursor and no fade under way.
    // Only the latch is set; the next call starts the fade.
    if (ms.TargetColumn == 1 && Present(m, ms.TargetCursor) &&
        m.Characters[CharacterAt(m, ms.TargetCursor)][CharacterRecord::Hp] > 0 && fade.FadeLevel == 0) {
      L.WarpPending = 1;
      L.WarpCaster = caster;
      L.WarpSpell = spell;
    }
    return true;
  }
  // A power of 6 and a Magic of 20 give 120: all of it for a single target, 60 for each member
  // when cast on the party.
  const int amount = r[MagicRecord::Power] * m.Characters[caster][CharacterRecord::Magic];
  bool applied = false;
  if (ms.TargetColumn == 0) {
    if (Present(m, ms.TargetCursor)) applied = CastOnMember(rng, m.Characters[CharacterAt(m, ms.TargetCursor)], type, amount);
  } else {
    applied = CastOnParty(rng, m, type, amount);
  }
  // 6. Paying.
  if (applied) {
    // The cost is checked again on the next call, so the spell can be repeated from the open
    // window until MP or EN runs short.
    Pay(m.Characters[caster], r);
    PlayCastSound(xa2, type);
  }
  return true;
}

void CMenuIcDX::MagicListDraw() {
  MapSceneEntity& m = *map_scene;
  const int c = Chosen(m);
  // Without a chosen member there is no list, and c must not index the arrays below.
  if (c < 0) return;
  const int top = m.State.MagicListTop[c];
  int n = m.Data.LearnedSkills.Counts[c] - top;
  if (n > kListVisible) n = kListVisible;
  const CharacterRecord& ch = m.Characters[c];
  const MagicNames& names = m.Data.MagicNameTable;
  for (int p = 0; p < n; ++p) {
    // Position 7 is row 2, column 1, so its icon lies at x 606, y 128.
    const int row = p / 3, col = p % 3;
    const int id = SpellIdAt(m, c, top + p);
    const MagicRecord& r = m.Data.MagicRecords[id];
    // The icon and name go grey on MP alone, while the cost number below follows SpellAffordable,
    // so the two can differ in colour.
    const std::uint32_t colour = ch[CharacterRecord::Mp] >= r[MagicRecord::MpCost] ? kWhite : kGrey;
    const int icon = SpellIcon(r);
    SpriteParams q = CObjectIcDX::Quad(kSlotInterface, 318 + 288 * col, 88 + 20 * row, 16, 16,
                                       icon < 0 ? 0 : 16 * icon + 16, 64, 16, 16, colour);
    if (dx_gr) dx_gr->SetSprite(&q);
    if (id > 0 && id < MagicNames::kSlots)
      DrawGlyphRun(names.Name(id), TextLineLength(names.Lengths, id, MagicNames::kWidth), 338 + 288 * col,
                   84 + 20 * row, colour);
    char b[8];
    // A free spell shows blanks instead of a 0; other costs are padded to two places so the units
    // line up.
    if (r[MagicRecord::MpCost] == 0) std::snprintf(b, sizeof b, "  ");
    else std::snprintf(b, sizeof b, "%2d", r[MagicRecord::MpCost]);
    DrawAsciiRun(b, 2, 554 + 288 * col, 83 + 20 * row, SpellAffordable(m, c, id) ? kWhite : kGrey);
  }
  DrawHelpText(0, 1, 0);
}
