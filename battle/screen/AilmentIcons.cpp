// The drawing of the battle rules: the ailment icons beside the party's
// name lines and the pop-up texts over the battlers.
#include "battle/rules/BattleClasses.h"
#include "engine/CDx_Gr.h"
#include "engine/CObjectIcDX.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "engine/TextureSlots.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

// A text longer than nine is cut, and once code 0 is met the remaining cells use 0 without reading
// past the end of the string. The sheet is 16 cells across, so 'A' (65) gives column 1 and row 4,
// source corner (16, 128).
void CObjectIcDXBtl40::DrawPopupText(const char* t, int x, int y, std::uint32_t colour) {
  if (!g_game || !g_game->dx_gr || !t) return;
  bool ended = false;
  for (int k = 0; k < 9; ++k) {
    // A text shorter than nine ends in code 0, which draws the sheet's cell 0.
    const unsigned c = ended ? 0u : static_cast<unsigned char>(t[k]);
    if (c == 0) ended = true;
    const SpriteParams p = CObjectIcDX::Quad(kSlotAsciiOutline, x + 20 * k, y, 32, 64, 16 * (c % 16),
                                             32 * ((c / 16) % 16), 16, 32, colour);
    g_game->dx_gr->SetSprite(&p);
  }
}

void CObjectIcDXBtl40::DrawAilmentIcons() {
  if (!map_scene || !battle_scene || !g_game || !g_game->dx_gr) return;
  const WorldState& st = map_scene->State;
  const MenuStateBlock& menu = map_scene->MenuStateBlock;
  if (menu.MainMenuState == 9 || menu.MainMenuState == 10 || st.MagicListOpen == 1 || st.ItemListOpen == 1 ||
      battle_scene->Control[BattleControl::BattleOverCounter] != 0)
    return;
  const int height = system ? system->ViewHeight : 720;
  const int party = st.PartyOrder.PartySize < kPartySlots ? st.PartyOrder.PartySize : kPartySlots;
  for (int s = 0; s < party; ++s) {
    const PartyBattler& m = battle_scene->Party[s];
    if (m[PartyBattler::Absent] == 1) continue;
    for (int k = Ailment::Poison; k <= Ailment::Silence; ++k)
      if (m[PartyBattler::Ailments + k] == 1) {
        // Column and row are fixed by ailment and party slot, so a missing ailment or an absent
        // member leaves a gap instead of moving the other icons. With a view height of 720, slot 2
        // draws at y 634.
        const SpriteParams p = CObjectIcDX::Quad(kSlotInterface, 1104 + 28 * k, height - 136 + 25 * s, 32, 32,
                                                 96 + 16 * k, 0, 16, 16, 0xFFFFFFFF);
        g_game->dx_gr->SetSprite(&p);
      }
  }
}
