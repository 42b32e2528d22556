// The event script of the field maps, run once per field frame.
#pragma once

class System;
class MapSceneEntity;
class CXa2;

class CEvent001 {
 public:
  CEvent001();
  virtual ~CEvent001() = default;

  System* system = nullptr;
  MapSceneEntity* map_scene = nullptr;
  CXa2* xa2 = nullptr;

  // 1 normally; 0 when a map load for an exit fails.
  int Run();
};
