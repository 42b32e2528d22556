// Keyboard and pad poll: once per frame, before the scene runs, the key
// snapshot and the pad 0 state become the direction and button bits of
// InputState. Scenes read only that snapshot.
#pragma once
#include <cstdint>

#include "platform/Pad.h"

class System;

struct PadRecord {
  platform::PadState state;
  bool connected = true;
};

class CXi {
 public:
  CXi();
  virtual ~CXi() = default;

  System* system = nullptr;
  PadRecord pads[platform::kPadCount];

  // The per-frame poll into System's InputState and KeyStates.
  void Update();
  // Reads every pad still marked connected; a pad found missing is marked
  // off for good.
  void PollPads();
  // Takes the System pointer from g_game.
  void BindSystem();
};
