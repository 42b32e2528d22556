// What the field's routines share: the object page in force and the frame's
// latches kept between frames.
#pragma once
#include <cstdint>

#include "world/MapSceneEntity.h"

namespace field {

// The map's current object page, 0 for a value outside 0-7.
inline int CurrentPage(const MapSceneEntity& m) {
  const std::int32_t p = m.State.CurrentObjectPage;
  return p >= 0 && p < kFieldObjectPageCount ? p : 0;
}

struct FrameLatches {
  std::int32_t FieldBobPhase;  // 0..47, +1 per field frame
};
FrameLatches& Latches();
void ResetLatches();

// An object at rest: its step done and, stepping by the table, the table's
// end reached.
inline bool AtRest(const FieldObject& o) {
  const std::int32_t mode = o[FieldObject::StepTableMode];
  if (mode != 0 && mode != 1) return false;
  return o[FieldObject::StepProgress] >= 48 && (mode != 1 || o[FieldObject::StepTableIndex] >= 65);
}

}  // namespace field
