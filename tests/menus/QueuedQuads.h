// The quads queued on the renderer this frame, read back from its vertex
// list: destination, source cell and colour, as the drawing code set them
// (no rotation, scale 1).
#pragma once
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "engine/CDx_Gr.h"
#include "engine/System.h"

namespace menutest {

struct QueuedQuad {
  int x, y, w, h;
  int sx, sy, sw, sh;
  std::uint32_t colour;
  bool operator==(const QueuedQuad&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const QueuedQuad& q) {
  return os << "{" << q.x << ", " << q.y << ", " << q.w << ", " << q.h << " / " << q.sx << ", " << q.sy << ", "
            << q.sw << ", " << q.sh << " / 0x" << std::hex << q.colour << std::dec << "}";
}

// Quads from index first on; texture size 512 (slots below 528).
inline std::vector<QueuedQuad> QueuedQuads(const CDx_Gr& gr, std::uint32_t first = 0) {
  std::vector<QueuedQuad> out;
  const float inset = gr.system ? gr.system->TexelInset : 0.000001f;
  auto px = [](float v) { return static_cast<int>(std::lround((v / 0.00078125f + 1280.0f) / 2.0f)); };
  auto py = [](float v) { return static_cast<int>(std::lround((720.0f - v / 0.00138888f) / 2.0f)); };
  auto tex = [inset](float t) { return static_cast<int>(std::lround((t - inset) * 512.0f)); };
  auto byte = [](float c) { return static_cast<std::uint32_t>(std::lround(c * 256.0f)) & 0xFF; };
  for (std::uint32_t q = first; q < gr.QuadCount(); ++q) {
    const SpriteVertex* v = gr.Vertices() + 4 * q;
    const SpriteVertex& lt = v[1];  // left-top
    const SpriteVertex& rb = v[2];  // right-bottom
    QueuedQuad r{};
    r.x = px(lt.x);
    r.y = py(lt.y);
    r.w = px(rb.x) - r.x;
    r.h = py(rb.y) - r.y;
    r.sx = tex(lt.u);
    r.sy = tex(lt.v);
    r.sw = tex(rb.u) - r.sx;
    r.sh = tex(rb.v) - r.sy;
    r.colour = byte(lt.a) << 24 | byte(lt.r) << 16 | byte(lt.g) << 8 | byte(lt.b);
    out.push_back(r);
  }
  return out;
}

// Whether a quad with this destination is queued.
inline bool HasQuadAt(const CDx_Gr& gr, int x, int y, int w, int h) {
  for (const QueuedQuad& q : QueuedQuads(gr))
    if (q.x == x && q.y == y && q.w == w && q.h == h) return true;
  return false;
}

}  // namespace menutest
