// The window classes: Menu holds the painters every window is drawn with;
// CMenuIcDX runs the field's windows (talk window, field menu, shop, save
// page), CMenuIcDXBtl the battle's and CTitleIcDX the title's. All are
// built on the stack from g_game for one frame and own nothing.
#pragma once
#include <cstdint>

class System;
class MapSceneEntity;
class BattleSceneEntity;
class CDx_Gr;
class CXi;
class CXa2;

class Menu {
 public:
  Menu();
  virtual ~Menu() = default;

  MapSceneEntity* map_scene = nullptr;
};

class CMenuIcDX : public Menu {
 public:
  CMenuIcDX();
  ~CMenuIcDX() override = default;

  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;
  BattleSceneEntity* battle_scene = nullptr;
  CDx_Gr* dx_gr = nullptr;
  CXi* xi = nullptr;
  CXa2* xa2 = nullptr;

  // Talk window and question box (menus/CMenuIcDXTalk.cpp).
  void DrawMessageWindow();
  void ChoiceBox();
  void FaceTalker();
  void ReleaseGlyphTextures();

  // Field menu (menus/CMenuIcDXFieldMenu.cpp).
  void MenuInput();
  int MenuFrame();
  void FinishMenuClose();

  // Shop (menus/CMenuIcDXShop.cpp).
  void ShopInput();
  void ShopFrame();

  // Leaving the field (menus/CMenuIcDXLeave.cpp): once the screen is black,
  // back to a blank world and on to the title, or the picture scene when
  // toPictureScene is nonzero.
  void LeaveFieldAfterFade(int toPictureScene);
};

class CMenuIcDXBtl : public Menu {
 public:
  CMenuIcDXBtl();
  ~CMenuIcDXBtl() override = default;

  CDx_Gr* dx_gr = nullptr;
  CXa2* xa2 = nullptr;
  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;
  BattleSceneEntity* battle_scene = nullptr;

  // Battle command input and windows (battle/screen/).
  void UpdateCommandInput();
  void DrawBattleWindows();
};

class CTitleIcDX : public Menu {
 public:
  CTitleIcDX();
  ~CTitleIcDX() override = default;

  CXa2* xa2 = nullptr;
  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;
};
