// The latch the picture scene keeps between frames (Game::PictureFrame in
// engine/GameScenes.cpp): not saved, not cleared by the world resets.
#pragma once
#include <cstdint>

struct PictureSceneLatches {
  std::int32_t FrameCounter = 0;
};
PictureSceneLatches& PictureSceneLatch();
void ResetPictureSceneLatches();  // for tests

// Frames the picture scene shows before it asks for the fade-out.
constexpr std::int32_t kPictureSceneFrames = 180;
