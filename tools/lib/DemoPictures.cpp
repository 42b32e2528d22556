/*
 * Draws each picture of the demo world in code and writes them as palette PNG files, together with
 * two lists of picture names. BuildDemoPictures checks the people first, then pairs each file name
 * with a function that returns a finished Canvas; RunDemoJobs runs these pairs, and each job hands
 * its canvas to WritePalettePng. A person's Look comes from one place, so the walking sheet, the
 * battle sheet and the face of a character agree. NameTable says which file fills which texture
 * slot and has to name the same files as the job list. TileDefs serves both the tile sheets and
 * DemoTileDrawn, so what is drawn and what is reported as drawn come from one list.
 */
#include "tools/lib/DemoPictures.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <system_error>

#include "platform/Text16.h"
#include "tools/lib/DemoJobs.h"
#include "world/Tables.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kWidth = 512;  // every picture is as wide as a texture

// ---------------------------------------------------------------------------
// Drawing surface: 0xAARRGGBB pixels, alpha 0 (transparent) or 255.

using Colour = std::uint32_t;
// Rgb sets the alpha byte in each colour it makes, so even black (0xFF000000) differs from this
// value. Drawing with kClear erases: rings, arches and pincers are cut out that way.
constexpr Colour kClear = 0;

// Keeps only the low eight bits of each part, so 256 would wrap to 0 and 306 to 50. Mix and Shade
// bring their results into range before they call it.
constexpr Colour Rgb(int r, int g, int b) {
  return 0xFF000000u | static_cast<Colour>(r & 255) << 16 | static_cast<Colour>(g & 255) << 8 |
         static_cast<Colour>(b & 255);
}
int R(Colour c) { return (c >> 16) & 255; }
int G(Colour c) { return (c >> 8) & 255; }
int B(Colour c) { return c & 255; }
// Each channel moves from a to b by t and is rounded: 100 towards 200 at t = 0.25 gives 125. The
// clamp matters to callers that run past the end: the sunrise sky passes y / 170.0, which reaches
// 1.5, and simply stays at b from row 170 on. The result is opaque whatever goes in.
Colour Mix(Colour a, Colour b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto m = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return Rgb(m(R(a), R(b)), m(G(a), G(b)), m(B(a), B(b)));
}
// Factors above 1 brighten, and the clamp stops them at white: 255 * 1.2 is 306 and becomes 255,
// where Rgb's mask alone would turn it into 50.
Colour Shade(Colour c, double f) {
  auto s = [f](int x) { return std::clamp(static_cast<int>(std::lround(x * f)), 0, 255); };
  return Rgb(s(R(c)), s(G(c)), s(B(c)));
}
constexpr Colour kBlack = Rgb(0, 0, 0);
constexpr Colour kWhite = Rgb(255, 255, 255);
constexpr Colour kInk = Rgb(24, 20, 32);  // outlines

// A small deterministic random source for textures.
struct Noise {
  // The state must not be 0, because the shifts and exclusive-ors of Next would then return 0 for
  // good. The 1 added in the constructor makes seed 0 start from 1.
  std::uint32_t s;
  explicit Noise(std::uint32_t seed) : s(seed * 2654435761u + 1u) {}
  // Three xorshift steps on the one state. Each call moves the sequence on, so an extra draw
  // anywhere changes all the random details drawn after it from the same Noise.
  std::uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // Gives 0 to n - 1. The remainder is taken unsigned, so it cannot be negative; n must be above
  // 0, since the code divides by it.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
};

class Canvas {
 public:
  // A new canvas is wholly transparent and its clip covers all of it.
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h, kClear) {}
  int w() const { return w_; }
  int h() const { return h_; }
  // Reads ignore the clip and answer kClear outside the canvas, so Outline can look at the
  // neighbours of an edge pixel without a check of its own.
  Colour At(int x, int y) const { return Inside(x, y) ? px_[Index(x, y)] : kClear; }
  // The shapes below, and the outline, write through here, which is what makes them obey the clip
  // and lets them run over the canvas edge. MirrorX and Map write to the pixels directly instead.
  void Put(int x, int y, Colour c) {
    if (Inside(x, y) && InClip(x, y)) px_[Index(x, y)] = c;
  }
  // A width or height of zero or less draws nothing, so callers may pass computed sizes that
  // shrink away.
  void Rect(int x, int y, int w, int h, Colour c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Put(i, j, c);
  }
  // The four sides lie inside the rectangle, one pixel thick; the corners are simply painted
  // twice.
  void Frame(int x, int y, int w, int h, Colour c) {
    Rect(x, y, w, 1, c);
    Rect(x, y + h - 1, w, 1, c);
    Rect(x, y, 1, h, c);
    Rect(x + w - 1, y, 1, h, c);
  }
  // Filled ellipse about (cx, cy) with radii rx, ry.
  void Ellipse(double cx, double cy, double rx, double ry, Colour c) {
    // Guards the divisions below. A Line of width 0 therefore draws nothing.
    if (rx <= 0 || ry <= 0) return;
    for (int j = static_cast<int>(std::floor(cy - ry)); j <= static_cast<int>(std::ceil(cy + ry)); ++j)
      for (int i = static_cast<int>(std::floor(cx - rx)); i <= static_cast<int>(std::ceil(cx + rx)); ++i) {
        // A pixel is tested at its whole-number coordinates, so a 16-pixel cell that starts at x
        // has its middle at x + 7.5. That is why many tiles are centred there and the 32-pixel
        // particles at x + 15.5.
        const double dx = (i - cx) / rx, dy = (j - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) Put(i, j, c);
      }
  }
  // Stamps discs of the line's width along the way, two for each pixel of length, which closes the
  // gaps between them and gives the line round ends that reach half a width past its end points.
  void Line(double x0, double y0, double x1, double y1, double width, Colour c) {
    const double len = std::hypot(x1 - x0, y1 - y0);
    // At least one step, because t divides by it: a line of length 0 becomes two discs on the same
    // spot.
    const int steps = std::max(1, static_cast<int>(len * 2));
    for (int k = 0; k <= steps; ++k) {
      const double t = static_cast<double>(k) / steps;
      Ellipse(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, width / 2, c);
    }
  }
  // Tests each pixel of the bounding box against the three sides. Pixels exactly on a side count
  // as inside, so triangles that share a side leave no gap between them.
  void Triangle(double ax, double ay, double bx, double by, double cx, double cy, Colour c) {
    const int x0 = static_cast<int>(std::floor(std::min({ax, bx, cx})));
    const int x1 = static_cast<int>(std::ceil(std::max({ax, bx, cx})));
    const int y0 = static_cast<int>(std::floor(std::min({ay, by, cy})));
    const int y1 = static_cast<int>(std::ceil(std::max({ay, by, cy})));
    // Twice the signed area of the triangle p, q, (x, y): its sign tells on which side of the line
    // from p to q the point lies, and 0 means on the line.
    auto edge = [](double px, double py, double qx, double qy, double x, double y) {
      return (qx - px) * (y - py) - (qy - py) * (x - px);
    };
    for (int j = y0; j <= y1; ++j)
      for (int i = x0; i <= x1; ++i) {
        const double e0 = edge(ax, ay, bx, by, i, j), e1 = edge(bx, by, cx, cy, i, j), e2 = edge(cx, cy, ax, ay, i, j);
        // Accepts all signs positive or all negative, so the corners may be given in either
        // turning direction. Shapes that are drawn for k = -1 and k = 1 depend on this, as the
        // sign flips their direction.
        if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) Put(i, j, c);
      }
  }
  // A line of colour c around every drawn shape inside the rectangle.
  void Outline(int x, int y, int w, int h, Colour c) {
    // The edge pixels are gathered before any is written, so each test sees the shape as it was
    // drawn.
    std::vector<std::pair<int, int>> edge;
    // A neighbour counts only if it lies in the rectangle, is drawn and is not already of colour
    // c. A second call with the same colour therefore adds nothing, and ink details such as eyes
    // do not grow a border of their own. Only the four direct neighbours are looked at, so the
    // outline is thin at the diagonals.
    auto solid = [&](int a, int b) {
      return a >= x && a < x + w && b >= y && b < y + h && At(a, b) != kClear && At(a, b) != c;
    };
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i)
        if (At(i, j) == kClear && (solid(i - 1, j) || solid(i + 1, j) || solid(i, j - 1) || solid(i, j + 1)))
          edge.emplace_back(i, j);
    for (auto [i, j] : edge) Put(i, j, c);
  }
  // Mirrors the rectangle left to right.
  void MirrorX(int x, int y, int w, int h) {
    // Swaps pixels through Index with no bounds check and without regard to the clip, so the whole
    // rectangle must lie on the canvas. With an odd width the middle column stays where it is.
    for (int j = y; j < y + h; ++j)
      for (int i = 0; i < w / 2; ++i) std::swap(px_[Index(x + i, j)], px_[Index(x + w - 1 - i, j)]);
  }
  // Recolours every drawn pixel of the rectangle.
  void Map(int x, int y, int w, int h, const std::function<Colour(Colour)>& f) {
    // f sees the present colour and its result replaces it; clear pixels are skipped and stay
    // clear. The clip is not consulted, only the rectangle and the canvas bounds.
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i)
        if (Inside(i, j) && px_[Index(i, j)] != kClear) px_[Index(i, j)] = f(px_[Index(i, j)]);
  }
  // Drawing stays inside this rectangle until ClearClip (the cells of a
  // sheet do not spill into their neighbours).
  void Clip(int x, int y, int w, int h) { clip_ = {x, y, w, h}; }
  // Clips are not stacked. A function that clips and then clears, such as Icon or DrawLabel, also
  // ends a clip its caller had set.
  void ClearClip() { clip_ = {0, 0, w_, h_}; }
  const std::vector<Colour>& pixels() const { return px_; }

 private:
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  bool InClip(int x, int y) const {
    return x >= clip_[0] && y >= clip_[1] && x < clip_[0] + clip_[2] && y < clip_[1] + clip_[3];
  }
  // Row by row from the top, with no check of its own. WritePalettePng relies on the same order
  // when it sets its row pointers.
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * w_ + x; }
  int w_, h_;
  std::vector<Colour> px_;
  // The default reads w_ and h_, which are declared before it and so are already set when it is
  // built. Moving them below this member would make it read them too early.
  std::array<int, 4> clip_{0, 0, w_, h_};
};

// ---------------------------------------------------------------------------
// A 5 x 7 pixel font for the few words the pictures carry.

struct Glyph5 {
  // Seven rows of five characters; '#' is a filled pixel and anything else is left alone.
  char c;
  const char* rows[7];
};
// Holds just the letters that the labels in this program text need. A character without an entry,
// such as the space, draws nothing but still takes up its width, so a label with new letters needs
// new glyphs here.
constexpr Glyph5 kFont[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}},
    {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
};

// Six columns a letter, five for the glyph and one for the gap, less the gap after the last one.
// "Tamsi" at scale 5 is (5 * 6 - 1) * 5 = 145 pixels wide.
int TextWidth(const std::string& s, int scale) { return s.empty() ? 0 : (static_cast<int>(s.size()) * 6 - 1) * scale; }

// (x, y) is the top left corner of the first letter. Each glyph pixel becomes a square of scale by
// scale pixels.
void DrawText(Canvas& cv, int x, int y, const std::string& s, int scale, Colour c) {
  for (char ch : s) {
    for (const Glyph5& g : kFont)
      if (g.c == ch)
        for (int r = 0; r < 7; ++r)
          for (int k = 0; k < 5; ++k)
            if (g.rows[r][k] == '#') cv.Rect(x + k * scale, y + r * scale, scale, scale, c);
    x += 6 * scale;
  }
}

// Text centred in a box, lighter in its top half, with a dark outline.
void DrawLabel(Canvas& cv, int bx, int by, int bw, int bh, const std::string& s, int scale, Colour top,
               Colour bottom) {
  // For "Tamsi" at scale 5 in the 160 x 48 box the text is 145 x 35, so it starts 7 pixels in and
  // 6 down.
  const int tw = TextWidth(s, scale), th = 7 * scale;
  const int x = bx + (bw - tw) / 2, y = by + (bh - th) / 2;
  cv.Clip(bx, by, bw, bh);
  DrawText(cv, x, y, s, scale, bottom);
  // Recolours the rows from the top of the box to the middle of the letters, 6 + 17 = 23 rows in
  // the example above. This has to come before the outline, which would otherwise lose its ink in
  // that half.
  cv.Map(bx, by, bw, y - by + th / 2, [top](Colour) { return top; });
  cv.Outline(bx, by, bw, bh, kInk);
  cv.ClearClip();
}

// ---------------------------------------------------------------------------
// 8-bit palette PNG output. Index 0 is transparency (its colour is never
// shown); the other indices hold the picture's own colours, or, when it has
// more than 255, a fixed colour cube.

// libpng reports a failed write by a long jump back here; no object with a
// destructor lives in this frame.
bool WritePngStream(png_structp png, png_infop info, std::FILE* f, int w, int h, png_colorp palette, int colours,
                    png_bytepp rows) {
  // Must stand before the first libpng call that can fail, since a failure jumps back to this line
  // with a value other than 0. The caller then still destroys the structures and closes the file.
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The entry count includes index 0 and must not exceed 256, the most that eight bits can
  // address.
  png_set_PLTE(png, info, palette, colours);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

// First tries to give each colour an index of its own in the order they appear. If that runs out
// it starts again with the fixed cube, so a picture with few colours is stored exactly and one
// with many is rounded. False when the file cannot be opened, written or closed.
bool WritePalettePng(const std::string& path, const Canvas& cv) {
  const std::vector<Colour>& px = cv.pixels();
  // No transparency chunk is written to the file; index 0 alone marks a pixel as transparent, so a
  // drawn colour must never get it. The palette starts with this entry taken.
  std::vector<png_color> palette(1, png_color{255, 0, 255});
  // Filled with 0, so the first pass can simply skip clear pixels.
  std::vector<png_byte> idx(px.size(), 0);
  std::map<Colour, png_byte> seen;
  bool cube = false;
  // Cannot match a drawn pixel, because clear ones have been skipped before the comparison.
  // lastIdx is thus not used before it is set.
  Colour last = kClear;
  png_byte lastIdx = 0;
  for (std::size_t i = 0; i < px.size(); ++i) {
    if (px[i] == kClear) continue;
    if (px[i] == last) {  // runs of one colour are the common case
      idx[i] = lastIdx;
      continue;
    }
    auto it = seen.find(px[i]);
    if (it == seen.end()) {
      // 256 entries are index 0 and 255 colours. The next new colour has no place, so the exact
      // palette is given up.
      if (palette.size() == 256) {
        cube = true;
        break;
      }
      it = seen.emplace(px[i], static_cast<png_byte>(palette.size())).first;
      palette.push_back(png_color{static_cast<png_byte>(R(px[i])), static_cast<png_byte>(G(px[i])),
                                  static_cast<png_byte>(B(px[i]))});
    }
    idx[i] = it->second;
    last = px[i];
    lastIdx = it->second;
  }
  if (cube) {
    // 6 x 7 x 6 levels of red, green and blue: indices 1-252.
    palette.assign(1, png_color{255, 0, 255});
    // The loops put blue fastest, then green, then red. The index formula in the second pass
    // depends on exactly this order.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 7; ++g)
        for (int b = 0; b < 6; ++b)
          palette.push_back(png_color{static_cast<png_byte>(r * 51), static_cast<png_byte>(g * 255 / 6),
                                      static_cast<png_byte>(b * 51)});
    // Goes over the whole picture again, because the first pass left indices of the abandoned
    // palette behind.
    for (std::size_t i = 0; i < px.size(); ++i) {
      if (px[i] == kClear) {
        idx[i] = 0;
        continue;
      }
      // Rounds each channel to its nearest level. Colour (90, 100, 40) gives r = 115 / 51 = 2, g =
      // 727 / 255 = 2 and b = 65 / 51 = 1, hence index 1 + (2 * 7 + 2) * 6 + 1 = 98, which stands
      // for (102, 85, 51). The highest index is 1 + 41 * 6 + 5 = 252.
      const int r = (R(px[i]) + 25) / 51, g = (G(px[i]) * 6 + 127) / 255, b = (B(px[i]) + 25) / 51;
      idx[i] = static_cast<png_byte>(1 + (r * 7 + g) * 6 + b);
    }
  }
  // The row pointers point into idx, so idx must neither grow nor go away before the picture is
  // written.
  std::vector<png_bytep> rows(static_cast<std::size_t>(cv.h()));
  for (int y = 0; y < cv.h(); ++y) rows[y] = idx.data() + static_cast<std::size_t>(y) * cv.w();

  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Evaluated from left to right: the writer runs only when both structures exist.
  const bool ok = png && info &&
                  WritePngStream(png, info, f, cv.w(), cv.h(), palette.data(), static_cast<int>(palette.size()), rows.data());
  // Frees whatever was made, also after a failed write. With no info structure only the first is
  // passed on.
  if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  // fclose comes first so that the file is closed even when writing failed. Its own result counts
  // too, because buffered data may fail to reach the disk only at this point.
  return std::fclose(f) == 0 && ok;
}

// ---------------------------------------------------------------------------
// People: field sheets, battle sheets and faces share one look per person.

struct Look {
  Colour skin, hair, outfit, trim, legs, boots;
  int hairStyle;  // 0 short, 1 long, 2 spiky, 3 hood, 4 helmet (hair: the steel's colour)
  // Only DrawWalker reads this. Battle sheets and faces show a child at full size.
  int shorter = 0;  // pixels less tall on the field: children stand a head lower
};

// Derives a look from the id alone, so the same id looks the same on each run. Id 40 gets hair 201
// % 8 = 1, outfit 120 % 8 = 0, skin 13 % 3 = 1 and hair style 93 % 4 = 1, long. The helmet, style
// 4, never comes out of it. Ids must not be negative, as the remainders are used as array indices.
Look PersonLook(int id) {
  static constexpr Colour kHair[] = {Rgb(92, 56, 32),   Rgb(236, 200, 96), Rgb(40, 36, 48),   Rgb(196, 72, 48),
                                     Rgb(120, 160, 220), Rgb(230, 230, 236), Rgb(150, 80, 160), Rgb(60, 120, 70)};
  static constexpr Colour kOutfit[] = {Rgb(52, 96, 180),  Rgb(180, 48, 56),  Rgb(60, 140, 80),  Rgb(200, 160, 60),
                                       Rgb(120, 70, 150), Rgb(220, 220, 210), Rgb(90, 90, 100),  Rgb(200, 110, 40)};
  static constexpr Colour kSkin[] = {Rgb(252, 216, 180), Rgb(230, 180, 140), Rgb(176, 120, 84)};
  Look l;
  // The factors 5 and 3 have no divisor in common with 8, so eight ids in a row get eight
  // different hair colours and eight different outfits.
  l.hair = kHair[(id * 5 + 1) % 8];
  l.outfit = kOutfit[(id * 3) % 8];
  l.trim = Mix(kOutfit[(id * 3 + 3) % 8], kWhite, 0.3);
  l.skin = kSkin[(id / 3) % 3];
  l.legs = Shade(kOutfit[(id + 6) % 8], 0.6);
  l.boots = Rgb(90, 60, 40);
  l.hairStyle = (id * 7 / 3) % 4;
  return l;
}

// The people of the demo who are met, each with a look of their own: the
// party (40-44) as PersonLook draws them, and everyone the maps show, chosen
// so that no two of them, and none of them and a party member, look alike.
// Ids below 48 are characters (their face, field and battle sheets share the
// look); the ids from 100 are people without a name.
constexpr int kStatueLook = 100;
constexpr int kShopHelperLook = 101;
constexpr int kVillagerLook = 102;
constexpr int kDisplayLook = 103;

// Trim and legs are lighter and darker tones of the outfit, so only the hair, outfit, style and
// skin need choosing. skin is an index from 0 to 2 and is not checked.
Look MadeLook(Colour hair, Colour outfit, int style, int skin) {
  static constexpr Colour kSkin[] = {Rgb(252, 216, 180), Rgb(230, 180, 140), Rgb(176, 120, 84)};
  Look l;
  l.hair = hair;
  l.outfit = outfit;
  l.trim = Mix(outfit, kWhite, 0.45);
  l.skin = kSkin[skin];
  l.legs = Shade(outfit, 0.55);
  l.boots = Rgb(90, 60, 40);
  l.hairStyle = style;
  return l;
}

// Built on first use and then shared. BuildDemoPictures reaches it through CheckDemoPeople before
// any drawing job starts, and it is only read after that.
const std::map<int, Look>& MetPeople() {
  static const std::map<int, Look> people = [] {
    constexpr Colour brown = Rgb(92, 56, 32), blond = Rgb(236, 200, 96), black = Rgb(40, 36, 48);
    constexpr Colour red = Rgb(196, 72, 48), blue = Rgb(120, 160, 220), white = Rgb(230, 230, 236);
    constexpr Colour green = Rgb(60, 120, 70), steel = Rgb(170, 176, 190);
    constexpr Colour cBlue = Rgb(52, 96, 180), cRed = Rgb(180, 48, 56), cGreen = Rgb(60, 140, 80);
    constexpr Colour cGold = Rgb(200, 160, 60), cViolet = Rgb(120, 70, 150), cCream = Rgb(220, 220, 210);
    constexpr Colour cGrey = Rgb(90, 90, 100), cOrange = Rgb(200, 110, 40), cTeal = Rgb(40, 130, 140);
    std::map<int, Look> m;
    for (int c = 40; c <= 44; ++c) m[c] = PersonLook(c);
    m[0] = MadeLook(white, cGreen, 0, 1);     // the elder
    m[1] = MadeLook(brown, cOrange, 1, 0);    // the innkeeper
    m[2] = MadeLook(black, cCream, 0, 0);     // the item-shop keeper
    m[3] = MadeLook(black, cRed, 0, 2);       // the weaponsmith
    m[4] = MadeLook(blond, cViolet, 1, 0);    // the armourer
    m[5] = MadeLook(steel, cGrey, 4, 1);      // the gatekeeper, helmeted
    m[7] = MadeLook(black, cOrange, 2, 1);    // the boy looking for his dog
    m[7].shorter = 12;
    m[9] = MadeLook(green, cCream, 1, 0);     // the herbalist
    m[10] = MadeLook(blond, cCream, 3, 0);    // the priestess
    m[12] = MadeLook(brown, cBlue, 2, 0);     // the boy of the square
    m[12].shorter = 12;
    m[14] = MadeLook(white, cOrange, 1, 1);   // the old woman
    m[15] = MadeLook(black, cGold, 0, 1);     // the merchant
    m[16] = MadeLook(steel, cBlue, 4, 0);     // the soldier, helmeted
    m[18] = MadeLook(blue, cViolet, 0, 1);    // the scholar
    m[33] = MadeLook(black, Rgb(54, 46, 66), 3, 2);  // the shadow man, hooded in black
    m[46] = MadeLook(white, cGold, 1, 2);     // the old guardian
    // MadeLook would leave the statue with natural skin and brown boots, so these are set to grey
    // afterwards.
    m[kStatueLook] = MadeLook(Rgb(150, 150, 156), Rgb(130, 130, 136), 0, 1);
    m[kStatueLook].skin = Rgb(170, 170, 176);
    m[kStatueLook].legs = m[kStatueLook].boots = Rgb(120, 120, 126);
    m[kShopHelperLook] = MadeLook(red, cGreen, 0, 0);
    m[kVillagerLook] = MadeLook(brown, cTeal, 1, 1);
    m[kDisplayLook] = MadeLook(green, cRed, 0, 0);
    return m;
  }();
  return people;
}

// A character's look: the one of MetPeople, else PersonLook's.
Look CharacterLook(int c) {
  // Returns a copy, so a caller can change its Look without touching the shared table.
  auto it = MetPeople().find(c);
  return it != MetPeople().end() ? it->second : PersonLook(c);
}

// Compares only what strikes the eye at a small size: hair colour, outfit and hair style. Two
// people who differ in nothing but skin or height count as alike.
bool SameLook(const Look& a, const Look& b) {
  return a.hair == b.hair && a.outfit == b.outfit && a.hairStyle == b.hairStyle;
}

// Who the field sheets that the maps and the story use show (sheet number:
// texture slot 184 + sheet / 2, its left half for even sheets).
struct SheetPerson {
  // An even sheet is the left half of its picture and an odd one the right half. Sheet 67 is in
  // slot 184 + 33 = 217, on the right; sheet 86 is in slot 227, on the left.
  int sheet, person;
};
constexpr SheetPerson kSheetPeople[] = {
    {2, 9},    {4, 12},  {6, 14},   {8, 7},    {86, 5},   {15, 0},   {10, 1},
    {12, 3},   {14, 4},  {128, kShopHelperLook}, {64, kDisplayLook}, {67, kVillagerLook},
    {74, 15},  {16, 10}, {18, 0},   {20, 16},  {22, 18},  {24, 2},   {26, 43},
    {28, 44},  {120, 33}, {130, 46}, {132, kStatueLook},
};

// People of the common list nobody is given: NPC picture k holds looks
// 48 + 2k and 49 + 2k.
Look NpcLook(int k, int half) { return PersonLook(48 + 2 * k + half); }

// The person a sheet shows: its own, or the common list's NPC picture's.
Look SheetLook(int sheet) {
  // The first match wins, so a sheet should stand in the table once.
  for (const SheetPerson& p : kSheetPeople)
    if (p.sheet == sheet) return CharacterLook(p.person);
  // A sheet nobody owns may share its picture with one that has an owner. Its look is worked out
  // with the same slot arithmetic as in NameTable, so that half shows whom the common picture
  // would have shown. Sheets 0 and 1 lie in slot 184, below the 185 the count starts from, so this
  // path is for sheets from 2 up.
  const int slot = 184 + sheet / 2;
  return NpcLook((slot - 185) % kDemoNpcPictureCount, sheet % 2);
}
// True when either half of the slot's picture has a person of its own. NameTable uses it to choose
// the file name and BuildDemoPictures to decide whether to draw that file, so the two cannot
// disagree.
bool SlotHasItsOwnPeople(int slot) {
  for (const SheetPerson& p : kSheetPeople)
    if (184 + p.sheet / 2 == slot) return true;
  return false;
}

// A person standing in a 32 x 80 cell at (cx - 16, y0), feet on its bottom
// rows. view 0 front, 1 back, 2 side (facing left); shift moves the head
// for the diagonal facings; step -2..2 is the walk phase.
void DrawWalker(Canvas& cv, int cx, int y0, const Look& l, int view, int shift, int step) {
  // Row 77 is the ground line of the cell. The fighter and the chest use the same row, so figures
  // and things stand level.
  const int feet = y0 + 77;
  if (view == 2) {
    // From the side the two legs swing apart by the same amount: with step 2 one is 4 pixels to
    // the right and the other 4 to the left, and with step 0 they cover each other.
    for (int k = 0; k < 2; ++k) {
      const int off = (k == 0 ? 1 : -1) * step * 2;
      cv.Rect(cx - 2 + off, y0 + 60, 4, 15, l.legs);
      cv.Rect(cx - 3 + off, feet - 2, 5, 3, l.boots);
    }
  } else {
    // From the front or back a step lifts one foot: step 2 raises the left leg of the picture by 2
    // pixels and step -2 the right one. The leg gets shorter by as much, so its top stays hidden
    // under the body.
    const int liftA = std::max(0, step), liftB = std::max(0, -step);
    cv.Rect(cx - 5, y0 + 60, 4, 15 - liftA, l.legs);
    cv.Rect(cx - 5, feet - 2 - liftA, 4, 3, l.boots);
    cv.Rect(cx + 1, y0 + 60, 4, 15 - liftB, l.legs);
    cv.Rect(cx + 1, feet - 2 - liftB, 4, 3, l.boots);
  }
  const int half = view == 2 ? 5 : 7;
  // A child's body and limbs are shorter, the head as big and lower.
  const int d = l.shorter, top = y0 + 44 + d, body = 18 - d / 2, arm = 12 - d / 3;
  // Painted after the legs and over their tops, so body and legs always join. A grown figure's
  // body fills rows 44 to 61 of the cell; for a child with shorter = 12 it fills rows 56 to 67,
  // and the legs start at row 60 in both cases.
  cv.Rect(cx - half, top, 2 * half, body, l.outfit);
  cv.Rect(cx - half, top + 11 - d / 2, 2 * half, 2, l.trim);
  if (view == 2) {
    // The arm swings with the step, the hand 3 pixels forward for each unit, and the hand is
    // placed at the end of the sleeve.
    cv.Line(cx, top + 2, cx - step * 3, top + 1 + arm, 3.2, Shade(l.outfit, 0.8));
    cv.Ellipse(cx - step * 3, top + 2 + arm, 1.6, 1.6, l.skin);
  } else {
    // The two arms move up and down against each other, and each is lowered while the leg on its
    // side is lifted.
    cv.Rect(cx - half - 3, top + 1 + step, 3, arm, Shade(l.outfit, 0.85));
    cv.Rect(cx + half, top + 1 - step, 3, arm, Shade(l.outfit, 0.85));
    cv.Rect(cx - half - 3, top + 1 + arm + step, 3, 2, l.skin);
    cv.Rect(cx + half, top + 1 + arm - step, 3, 2, l.skin);
  }
  const double hx = cx + shift, hy = y0 + 35 + d;
  // Rectangles need whole pixels while the ellipses take fractions, so the head's centre is kept
  // in both forms.
  const int ix = static_cast<int>(hx), iy = static_cast<int>(hy);
  const Colour hairDark = Shade(l.hair, 0.75);
  // Long hair down the back goes on before the head, which then covers its upper part.
  if (l.hairStyle == 1 && view != 0) cv.Rect(ix - 8, iy - 3, 16, 18, hairDark);
  cv.Ellipse(hx, hy, 8.5, 8.5, l.skin);
  // The hood is a dark disc over the head with a smaller disc of skin for the face. From behind
  // the face is left out; from the side it moves 3 pixels to the left, the way the figure looks.
  if (l.hairStyle == 3) {
    cv.Ellipse(hx, hy - 1, 10, 10, Shade(l.outfit, 0.7));
    if (view != 1) cv.Ellipse(hx - (view == 2 ? 3 : 0), hy + 1, 6.5, 6.5, l.skin);
  } else if (view == 1) {
    cv.Ellipse(hx, hy, 9, 9, l.hair);
    cv.Rect(ix - 7, iy + 4, 14, 3, hairDark);
  } else {
    // A cap of hair over the upper head. From the side more hair covers the back of the head, on
    // the right since the figure looks left; from the front two strands frame the face.
    cv.Ellipse(hx, hy - 4, 9.5, 6, l.hair);
    if (view == 2) {
      cv.Ellipse(hx + 4, hy, 5, 7, l.hair);
    } else {
      cv.Rect(ix - 9, iy - 4, 3, 9, l.hair);
      cv.Rect(ix + 7, iy - 4, 3, 9, l.hair);
    }
    if (l.hairStyle == 1 && view == 0) {
      cv.Rect(ix - 10, iy - 2, 3, 16, l.hair);
      cv.Rect(ix + 8, iy - 2, 3, 16, l.hair);
    }
  }
  // Three spikes that spread outward, drawn in each view because they stand above the head.
  if (l.hairStyle == 2)
    for (int k = -1; k <= 1; ++k) cv.Triangle(hx + 6 * k - 3, hy - 7, hx + 6 * k + 3, hy - 7, hx + 7 * k, hy - 14, l.hair);
  if (l.hairStyle == 4) {
    // The helmet's rim over the brow and its crest.
    if (view != 1) cv.Rect(ix - 9, iy - 3, 19, 2, Shade(l.hair, 0.6));
    cv.Rect(ix - 1, iy - 14, 3, 6, Shade(l.hair, 0.6));
  }
  // The eyes come last so that neither hair nor hood covers them. View 1, the back, gets none.
  if (view == 0) {
    cv.Rect(ix - 4, iy + 1, 2, 3, kInk);
    cv.Rect(ix + 2, iy + 1, 2, 3, kInk);
  } else if (view == 2) {
    cv.Rect(ix - 5, iy + 1, 2, 3, kInk);
  }
}

// The field sheet of a person in the 256 x 480 half at (x0, 0): cell n at
// (16 (n mod 16), 80 (n / 16)) for n = facing + frame.
void DrawFieldSheet(Canvas& cv, int x0, const Look& l) {
  // Facings 0 up, 1 down, 2 left, 3 up-left, 4 down-left, 5 right, 6 up-right,
  // 7 down-right; frames 0, 2, 4, 6, 8 (4 stands; 6, 8 and 2, 0 are the two
  // steps).
  static constexpr int kView[8] = {1, 0, 2, 1, 0, 2, 1, 0};
  // The shift for the finished cell. It is 0 for the straight facings, and 2 pixels left or right
  // for the diagonal ones.
  static constexpr int kShift[8] = {0, 0, 0, -2, -2, 0, 2, 2};
  static constexpr bool kMirror[8] = {false, false, false, false, false, true, true, true};
  static constexpr int kStep[5] = {-2, -1, 0, 1, 2};
  for (int d = 0; d < 8; ++d)
    for (int f = 0; f < 5; ++f) {
      // Cells are 32 pixels wide but counted in steps of 16, so only even numbers occur. Facing 3,
      // frame 2 is n = 32, at x 0, y 160. The largest, n = 78, ends at x 256, just inside the
      // half.
      const int n = 10 * d + 2 * f;
      const int x = x0 + 16 * (n % 16), y = 80 * (n / 16);
      cv.Clip(x, y, 32, 80);
      // The right-hand facings are their left-hand twins, mirrored.
      const int shift = kMirror[d] ? -kShift[d] : kShift[d];
      DrawWalker(cv, x + 16, y, l, kView[d], shift, kStep[f]);
      cv.Outline(x, y, 32, 80, kInk);
      if (kMirror[d]) cv.MirrorX(x, y, 32, 80);
      cv.ClearClip();
    }
}

// The chests' field sheet in the 256 x 480 half at x0: a chest on the tile
// the object stands on (the sprite is drawn three times enlarged with its
// cell's row 77 on the tile's bottom edge, 15 pixels lower without a
// shadow: the tile is the cell's 16 x 16 square at (0, 56)); closed on the
// standing frame of every facing (frame 4), open on frame 0, which an
// opened chest's page shows.
void DrawChestSheet(Canvas& cv, int x0) {
  const Colour wood = Rgb(150, 95, 45), woodD = Rgb(100, 60, 30), gold = Rgb(240, 200, 70);
  for (int d = 0; d < 8; ++d)
    for (int open = 0; open <= 1; ++open) {
      // Only frames 0 and 4 of each facing are drawn; the cells of the walking frames in between
      // stay transparent. All eight facings get the same chest, so it does not matter which way
      // its object faces.
      const int n = 10 * d + (open ? 0 : 4);
      const int x = x0 + 16 * (n % 16), y = 80 * (n / 16) + 56;
      cv.Clip(x, y, 16, 16);
      if (open) {
        cv.Rect(x + 2, y + 1, 12, 5, woodD);            // the lid, thrown back
        cv.Rect(x + 2, y + 6, 12, 8, wood);
        cv.Rect(x + 3, y + 6, 10, 3, Rgb(40, 24, 16));  // empty inside
      } else {
        cv.Rect(x + 2, y + 5, 12, 9, wood);
        cv.Rect(x + 2, y + 8, 12, 1, woodD);
        cv.Rect(x + 7, y + 7, 2, 3, gold);
      }
      cv.Outline(x, y, 16, 16, kInk);
      cv.ClearClip();
    }
}

// Battle poses (the figure faces left, toward the enemies).
struct Pose {
  // A Pose with nothing changed is the standing figure. MakePose and SwingPose set only what
  // differs from it. Angles are in degrees, lengths in pixels.
  double lean = 0;       // upper body forward (+) or back (-), pixels
  double arm = 10;       // front arm angle: 0 down, 90 forward, 180 up
  double backArm = -10;  // back arm
  int crouch = 0;        // body lowered, pixels
  int spread = 0;        // legs apart
  bool lying = false;
  bool eyesShut = false;
  int lift = 0;  // whole figure raised (jumps)
  // The front hand at (handX, handY) of the 64 x 80 cell instead of at the
  // end of an arm of the usual length at angle `arm`.
  bool reach = false;
  double handX = 0, handY = 0;
};

// Paints from back to front: legs, back arm, body, head, and the front arm last, so that it
// crosses the chest. (cx, y0) is the middle of the cell's top edge. The figure faces left, so a
// forward lean is subtracted from x.
void DrawFighter(Canvas& cv, int cx, int y0, const Look& l, const Pose& p) {
  // Sleeves a shade darker than the body, so an arm across the chest shows.
  const Colour arm = Shade(l.outfit, 0.72);
  // The lying figure is a drawing of its own: apart from this flag nothing in the pose affects it.
  if (p.lying) {
    const int y = y0 + 70;
    cv.Rect(cx - 12, y - 4, 22, 9, l.outfit);
    cv.Rect(cx + 10, y - 3, 16, 7, l.legs);
    cv.Rect(cx + 24, y - 4, 4, 9, l.boots);
    cv.Ellipse(cx - 20, y, 8, 7.5, l.skin);
    cv.Ellipse(cx - 22, y - 3, 8, 5, l.hair);
    cv.Rect(cx - 20, y + 1, 3, 2, kInk);
    return;
  }
  const int feet = y0 + 77 - p.lift;
  // Crouching lowers the body while the feet stay, so the legs get shorter. Lifting raises both
  // and leaves the leg length as it was.
  const int top = y0 + 44 + p.crouch - p.lift;
  const int legTop = top + 16;
  // Upright this is 77 - 60 - 1 = 16 pixels, and 8 for a crouch of 8. The minimum keeps a stump of
  // leg visible in deep crouches.
  const int legLen = std::max(6, feet - legTop - 1);
  cv.Rect(cx - 3 - p.spread, legTop, 4, legLen, l.legs);
  cv.Rect(cx - 5 - p.spread, feet - 2, 6, 3, l.boots);
  cv.Rect(cx + 1 + p.spread, legTop, 4, legLen, Shade(l.legs, 0.85));
  cv.Rect(cx + 1 + p.spread, feet - 2, 6, 3, l.boots);
  // The shoulder moves half as far as the head. SwingPose repeats this formula and the one for sy
  // to judge the reach, so a change here must be made there as well.
  const double sx = cx - p.lean * 0.5, sy = top + 3;
  auto drawArm = [&](double deg, Colour c) {
    const double a = deg * kPi / 180.0;
    // With the angle at 0 the hand hangs 12 pixels below the shoulder, at 90 it is 12 pixels to
    // the left, and at 180 straight above.
    const double ex = sx - std::sin(a) * 12, ey = sy + std::cos(a) * 12;
    cv.Line(sx, sy, ex, ey, 3.4, c);
    cv.Ellipse(ex, ey, 2.2, 2.2, l.skin);
  };
  // Drawn before the body, so only what reaches past the chest is seen.
  drawArm(p.backArm, Shade(arm, 0.8));
  // The body is sheared row by row instead of turned: with lean 6 the top row moves 6 pixels left,
  // row 9 moves 3, and the last row hardly at all. It thus stays joined to the legs.
  for (int j = 0; j < 18; ++j) {
    const int dx = static_cast<int>(std::lround(-p.lean * (18 - j) / 18.0));
    cv.Rect(cx - 6 + dx, top + j, 12, 1, j == 11 || j == 12 ? l.trim : l.outfit);
  }
  const double hx = cx - p.lean, hy = top - 9;
  const int ix = static_cast<int>(hx), iy = static_cast<int>(hy);
  if (l.hairStyle == 3) {
    // The hood, as the field sheet and the face draw it, the face in front.
    cv.Ellipse(hx + 1, hy - 1, 10, 10, Shade(l.outfit, 0.7));
    cv.Ellipse(hx - 2, hy + 1, 6.5, 6.5, l.skin);
  } else {
    // Hair behind the head first, then the face, then the fringe and the hair at the back over its
    // edge.
    cv.Ellipse(hx + 3, hy - 1, 8.5, 8.5, l.hair);
    cv.Ellipse(hx, hy, 8, 8, l.skin);
    cv.Ellipse(hx + 2, hy - 4, 8.5, 5.5, l.hair);
    cv.Ellipse(hx + 5, hy, 4.5, 6.5, l.hair);
  }
  if (l.hairStyle == 2)
    for (int k = 0; k < 3; ++k) cv.Triangle(hx - 4 + 5 * k, hy - 7, hx + 1 + 5 * k, hy - 7, hx + 6 * k - 1, hy - 14, l.hair);
  if (l.hairStyle == 1) cv.Rect(ix + 3, iy, 5, 14, l.hair);
  if (p.eyesShut)
    cv.Rect(ix - 5, iy + 2, 3, 1, kInk);
  else
    cv.Rect(ix - 5, iy + 1, 2, 3, kInk);
  if (p.reach) {
    // handX and handY count from the cell's corner, and a 64-pixel cell has its middle at 32,
    // hence cx - 32. The arm is drawn to that point however far away it is.
    const double ex = cx - 32 + p.handX, ey = y0 + p.handY;
    cv.Line(sx, sy, ex, ey, 3.4, arm);
    cv.Ellipse(ex, ey, 2.4, 2.4, l.skin);
  } else {
    drawArm(p.arm, arm);
  }
}

// Numbered poses run from the start of a movement to its end. On the battle sheet the swing,
// thrust and shoot rows hold them from right to left, pose 0 at x 448 and pose 3 at x 256.
enum class PoseKind { Stand, Step, Swing0, Swing1, Swing2, Swing3, Thrust0, Thrust1, Thrust2, Thrust3,
                      Shoot0, Shoot1, Shoot2, Shoot3, Sleep, Kneel, Hit, Ready, CastA, CastB, Stone,
                      Dead, Walk0, Walk1, Walk2, Cheer0, Cheer1, Punch0, Punch1, Release, Victory };

Pose MakePose(PoseKind k) {
  Pose p;
  switch (k) {
    case PoseKind::Stand: break;
    case PoseKind::Step: p.lean = 3; p.arm = 40; p.spread = 2; break;
    case PoseKind::Swing0: p.arm = 200; p.backArm = 30; p.lean = -2; break;
    case PoseKind::Swing1: p.arm = 150; p.lean = 1; p.spread = 2; break;
    case PoseKind::Swing2: p.arm = 90; p.lean = 4; p.spread = 3; break;
    case PoseKind::Swing3: p.arm = 40; p.lean = 5; p.spread = 3; p.crouch = 2; break;
    case PoseKind::Thrust0: p.arm = 70; p.lean = -2; break;
    case PoseKind::Thrust1: p.arm = 85; p.lean = 1; p.spread = 2; break;
    case PoseKind::Thrust2: p.arm = 95; p.lean = 4; p.spread = 3; break;
    case PoseKind::Thrust3: p.arm = 90; p.lean = 6; p.spread = 4; p.crouch = 2; break;
    case PoseKind::Shoot0: p.arm = 90; p.backArm = 90; break;
    case PoseKind::Shoot1: p.arm = 90; p.backArm = 70; break;
    case PoseKind::Shoot2: p.arm = 95; p.backArm = 50; p.lean = -1; break;
    case PoseKind::Shoot3: p.arm = 90; p.backArm = 20; p.lean = 1; break;
    case PoseKind::Sleep: p.crouch = 8; p.eyesShut = true; p.lean = 4; p.arm = 20; p.spread = 3; break;
    case PoseKind::Kneel: p.crouch = 7; p.lean = 3; p.arm = 30; p.spread = 3; break;
    case PoseKind::Hit: p.lean = -5; p.arm = 120; p.backArm = -30; p.eyesShut = true; break;
    case PoseKind::Ready: p.lean = 3; p.arm = 100; p.backArm = 40; p.spread = 3; p.crouch = 2; break;
    case PoseKind::CastA: p.arm = 160; p.backArm = 150; break;
    case PoseKind::CastB: p.arm = 110; p.backArm = 100; p.lean = 2; break;
    // The grey of stone is not part of the pose; DrawPoseCell recolours the finished figure.
    case PoseKind::Stone: p.arm = 30; break;
    case PoseKind::Dead: p.lying = true; break;
    case PoseKind::Walk0: p.spread = 3; p.arm = 30; p.backArm = -30; break;
    case PoseKind::Walk1: p.spread = 1; p.arm = 10; break;
    // A negative spread brings the legs together until they overlap: the middle of a stride, where
    // one passes the other.
    case PoseKind::Walk2: p.spread = -1; p.arm = -20; p.backArm = 20; break;
    case PoseKind::Cheer0: p.arm = 170; p.lift = 3; break;
    case PoseKind::Cheer1: p.arm = 160; p.backArm = 160; p.lift = 6; break;
    case PoseKind::Punch0: p.arm = 60; p.lean = -2; p.crouch = 2; break;
    case PoseKind::Punch1: p.arm = 92; p.lean = 6; p.spread = 4; break;
    case PoseKind::Release: p.arm = 120; p.backArm = 160; p.lean = 3; break;
    case PoseKind::Victory: p.arm = 175; p.backArm = -10; break;
  }
  return p;
}

// A swung weapon is drawn upright in its cell with the grip here; the
// renderer turns the cell about its centre at the swing's offset and angle
// of each phase, so this point is where the hand holding it must be.
constexpr double kGripX = 22, kGripY = 76;

// The hand on a swung weapon's grip in phase `phase` of the swing, in the
// 64 x 80 body cell, by the party pose tables' row (the character id; an
// enemy's tables mirror row 0 for slot 0, and its sheet is drawn mirrored).
struct HandPoint {
  double x, y;
};
HandPoint SwingHand(int row, int phase) {
  // Filled once and kept, because SwingHand is called for each swing cell of each battle sheet.
  static const CharacterCellTables tables = [] {
    CharacterCellTables t{};
    FillCharacterCellTables(t);
    return t;
  }();
  // The table counts a full turn as 256 steps, so 64 is a quarter turn.
  const double a = tables.PartyWeaponAngles[phase] * kPi / 128;
  // The grip lies 6 pixels right of and 36 below the middle of the 32 x 80 weapon cell.
  const double dx = kGripX - 16, dy = kGripY - 40;  // from the cell centre, the pivot
  // The pose table gives the top left corner of the weapon cell relative to the body cell, x in
  // its first part and y in its second. Half a cell is added to reach the pivot.
  const double cx = tables.PartyPose[0][row][phase] + 16, cy = tables.PartyPose[1][row][phase] + 40;
  // Turns the grip about the pivot. With y pointing down, positive angles turn clockwise on
  // screen: at angle 0 the hand is at (cx + 6, cy + 36), after a quarter turn at (cx - 36, cy +
  // 6).
  return {cx + dx * std::cos(a) - dy * std::sin(a), cy + dx * std::sin(a) + dy * std::cos(a)};
}

// A swing pose whose hand holds the grip: the body leans, crouches or leaps
// (the strike's top may be above the head) until the hand is in reach.
Pose SwingPose(int row, int phase) {
  const HandPoint h = SwingHand(row, phase);
  Pose best;
  double bestCost = 1e9;
  // Tries all 15 * 31 * 7 = 3255 combinations and keeps the cheapest. That is few enough to need
  // nothing smarter.
  for (int lean = -6; lean <= 8; ++lean)
    for (int lift = 0; lift <= 30; ++lift)
      for (int crouch = 0; crouch <= 6; ++crouch) {
        // The shoulder as DrawFighter will place it, for a cell whose middle is at x 32 and whose
        // top is at y 0: row 44 for the body and 3 more for the shoulder.
        const double sx = 32 - lean * 0.5, sy = 47 + crouch - lift;
        // Up to 15 pixels from shoulder to hand cost nothing, a little more than the usual arm of
        // 12.
        const double over = std::max(0.0, std::hypot(h.x - sx, h.y - sy) - 15);
        // One pixel out of reach costs 100, while the most extreme posture costs 30 + 8 + 3 = 41.
        // Reaching the grip therefore comes first, and among poses that reach it the calmest wins.
        const double cost = 100 * over + lift + std::abs(lean) + 0.5 * crouch;
        // On a tie the earlier candidate stays, so the result depends on the order of the loops.
        if (cost >= bestCost) continue;
        bestCost = cost;
        best = Pose{};
        best.lean = lean;
        best.lift = lift;
        best.crouch = crouch;
        best.spread = 2;
      }
  // Set even when no posture brought the hand near enough: the arm is then drawn longer, but the
  // hand is still on the grip.
  best.reach = true;
  best.handX = h.x;
  best.handY = h.y;
  best.backArm = 40;
  return best;
}

// One pose into a sheet cell of width w (32, 64 or 80) at (x, y); the
// swing poses hold the grip of the weapon that pose-table row swings.
void DrawPoseCell(Canvas& cv, int x, int y, int w, const Look& l, PoseKind k, int row) {
  cv.Clip(x, y, w, 80);
  // The lying figure's cell is 80 wide, so its middle is at 40 whatever w says.
  const int cx = k == PoseKind::Dead ? x + 40 : x + w / 2;
  // The four swing pictures stand for phases 0, 4, 5 and 6 of the pose table; -1 marks a pose that
  // swings nothing and comes from MakePose.
  const int swing = k == PoseKind::Swing0 ? 0 : k == PoseKind::Swing1 ? 4 : k == PoseKind::Swing2 ? 5 : k == PoseKind::Swing3 ? 6 : -1;
  DrawFighter(cv, cx, y, l, swing >= 0 ? SwingPose(row, swing) : MakePose(k));
  if (k == PoseKind::Stone)
    cv.Map(x, y, w, 80, [](Colour c) {
      // Weighted brightness, then squeezed into a middle range with a trace of blue. Skin (252,
      // 216, 180) gives g = 219 and so (204, 204, 208).
      const int g = (R(c) * 3 + G(c) * 5 + B(c) * 2) / 10;
      return Rgb(g * 3 / 4 + 40, g * 3 / 4 + 40, g * 3 / 4 + 44);
    });
  // After the recolouring, so that a figure of stone keeps a dark outline.
  cv.Outline(x, y, w, 80, kInk);
  cv.ClearClip();
}

// The battle sheet: the pose cells the battle reads (64 x 80 cells on rows
// 0, 80, 160 and 416; 32 x 80 cells on rows 256 and 336), the swing poses
// for pose-table row `row`.
void DrawBattleSheet(Canvas& cv, const Look& l, int row) {
  using P = PoseKind;
  struct Cell {
    int x, y, w;
    P k;
  };
  // Some poses appear in several cells because an animation reads its cells in a row: the walk is
  // Walk0, Walk1, Walk2 and Walk1 again, which gives a cycle without a jump. Cells 32 wide show
  // the same figure, cut off at the cell's sides.
  static constexpr Cell kCells[] = {
      {0, 0, 64, P::Stand},      {64, 0, 64, P::Step},       {256, 0, 64, P::Swing3},   {320, 0, 64, P::Swing2},
      {384, 0, 64, P::Swing1},   {448, 0, 64, P::Swing0},    {0, 80, 64, P::Sleep},     {64, 80, 64, P::Kneel},
      {128, 80, 64, P::Hit},     {192, 80, 64, P::Ready},    {256, 80, 64, P::Thrust3}, {320, 80, 64, P::Thrust2},
      {384, 80, 64, P::Thrust1}, {448, 80, 64, P::Thrust0},  {0, 160, 64, P::CastA},    {64, 160, 64, P::CastB},
      {128, 160, 64, P::Stone},  {256, 160, 64, P::Shoot3},  {320, 160, 64, P::Shoot2}, {384, 160, 64, P::Shoot1},
      {448, 160, 64, P::Shoot0}, {256, 256, 32, P::Walk0},   {288, 256, 32, P::Walk1},  {320, 256, 32, P::Walk2},
      {352, 256, 32, P::Walk1},  {384, 256, 32, P::Cheer0},  {416, 256, 32, P::Cheer1}, {448, 256, 32, P::Cheer0},
      {480, 256, 32, P::Stand},  {256, 336, 32, P::Cheer1},  {288, 336, 32, P::Cheer0}, {320, 336, 32, P::Cheer1},
      {352, 336, 32, P::Stand},  {384, 336, 64, P::Punch0},  {448, 336, 64, P::Punch1}, {384, 416, 64, P::Release},
      {448, 416, 64, P::Victory}, {0, 416, 64, P::Stand},
  };
  for (const Cell& c : kCells) DrawPoseCell(cv, c.x, c.y, c.w, l, c.k, row);
  // The lying figure is 80 wide and runs into the unused cell beside it.
  DrawPoseCell(cv, 128, 0, 80, l, P::Dead, row);
}

// A face: a 32 x 80 portrait (shown three times enlarged).
void DrawFace(Canvas& cv, int x, int y, const Look& l) {
  cv.Clip(x, y, 32, 80);
  const double cx = x + 16, cy = y + 28;
  const int icx = x + 16, icy = y + 28;
  cv.Rect(x + 2, y + 50, 28, 30, l.outfit);
  cv.Ellipse(cx, y + 52, 14, 6, l.outfit);
  // The neck goes on before the head, whose chin covers its top. The long hair after it lies
  // behind the face in the same way.
  cv.Rect(x + 12, y + 44, 8, 8, Shade(l.skin, 0.9));
  cv.Triangle(cx - 6, y + 48, cx + 6, y + 48, cx, y + 58, l.trim);
  if (l.hairStyle == 1) cv.Rect(x + 4, y + 22, 24, 30, Shade(l.hair, 0.8));
  cv.Ellipse(cx, cy, 11, 13, l.skin);
  if (l.hairStyle == 3) {
    const Colour hood = Shade(l.outfit, 0.7);
    cv.Ellipse(cx, cy - 8, 14, 10, hood);
    cv.Rect(x + 2, icy - 8, 5, 28, hood);
    cv.Rect(x + 25, icy - 8, 5, 28, hood);
  } else {
    cv.Ellipse(cx, cy - 9, 12.5, 8, l.hair);
    cv.Rect(x + 4, icy - 9, 4, 12, l.hair);
    cv.Rect(x + 24, icy - 9, 4, 12, l.hair);
    if (l.hairStyle == 2)
      for (int k = -1; k <= 1; ++k) cv.Triangle(cx + 8 * k - 4, cy - 14, cx + 8 * k + 4, cy - 14, cx + 9 * k, cy - 24, l.hair);
    if (l.hairStyle == 4) {
      cv.Rect(x + 3, icy - 6, 26, 3, Shade(l.hair, 0.6));
      cv.Rect(icx - 2, icy - 22, 4, 8, Shade(l.hair, 0.6));
    }
  }
  // side is -1 and then 1, which puts the eyes at icx - 6 to icx - 4 and icx + 4 to icx + 6, the
  // same distance from the middle. They are painted after hair and hood, and each gets one white
  // pixel as a glint.
  for (int side = -1; side <= 1; side += 2) {
    const int ex = icx + side * 5 - 1;
    cv.Rect(ex, icy + 1, 3, 4, kInk);
    cv.Put(ex + 1, icy + 1, kWhite);
  }
  cv.Rect(icx - 2, icy + 8, 4, 1, Shade(l.skin, 0.6));
  cv.Outline(x, y, 32, 80, kInk);
  cv.ClearClip();
}

// ---------------------------------------------------------------------------
// Window skins (slot 5): ten skins as 16-pixel columns, fill cell at y 0 and
// frame cell at y 16; the cursor bar at x 160 and the band frame at x 176.

void DrawWindowCell(Canvas& cv, int x, Colour top, Colour bottom, Colour edge, Colour light) {
  // Dividing by 15 and not 16 makes the first row exactly top and the last exactly bottom.
  for (int j = 0; j < 16; ++j) cv.Rect(x, j, 16, 1, Mix(top, bottom, j / 15.0));
  // The frame is made of 4 x 4 pieces: corners and (stretched) edges.
  for (int j = 16; j < 32; ++j)
    for (int i = x; i < x + 16; ++i) {
      // u and v are the position inside the frame cell, so the rule is the same for each skin.
      const int u = i - x, v = j - 16;
      const int d = std::min({u, v, 15 - u, 15 - v});  // distance from the outside
      // The 8 x 8 pixels in the middle stay transparent; the frame is a border 4 pixels thick.
      if (d >= 4) continue;
      if ((u == 0 || u == 15) && (v == 0 || v == 15)) continue;  // rounded corners
      // From the outside in: the dark edge, the light line, a tone between them, and a slightly
      // brighter edge colour.
      cv.Put(i, j, d == 0 ? edge : d == 1 ? light : d == 2 ? Mix(light, edge, 0.4) : Shade(edge, 1.2));
    }
}

Canvas DrawWindowSkins() {
  Canvas cv(kWidth, 32);
  struct Skin {
    Colour top, bottom, edge, light;
  };
  static constexpr Skin kSkins[10] = {
      {Rgb(40, 60, 160), Rgb(10, 16, 64), Rgb(30, 30, 60), Rgb(230, 230, 255)},
      {Rgb(30, 120, 70), Rgb(8, 40, 24), Rgb(20, 50, 30), Rgb(220, 250, 220)},
      {Rgb(160, 40, 50), Rgb(56, 10, 16), Rgb(60, 20, 20), Rgb(255, 225, 210)},
      {Rgb(110, 50, 150), Rgb(36, 12, 56), Rgb(40, 20, 60), Rgb(240, 220, 255)},
      {Rgb(90, 90, 100), Rgb(24, 24, 30), Rgb(30, 30, 34), Rgb(240, 240, 240)},
      {Rgb(140, 100, 50), Rgb(50, 30, 12), Rgb(50, 36, 20), Rgb(250, 230, 180)},
      {Rgb(30, 130, 150), Rgb(6, 40, 56), Rgb(16, 50, 60), Rgb(210, 250, 255)},
      {Rgb(200, 150, 40), Rgb(90, 50, 0), Rgb(80, 50, 10), Rgb(255, 250, 200)},
      {Rgb(20, 20, 24), Rgb(0, 0, 0), Rgb(90, 90, 100), Rgb(200, 200, 210)},
      {Rgb(200, 110, 150), Rgb(70, 20, 50), Rgb(70, 30, 50), Rgb(255, 230, 240)},
  };
  // Skin k fills the column at 16 k, up to x 159. The bar and the band frame follow directly
  // behind.
  for (int k = 0; k < 10; ++k)
    DrawWindowCell(cv, 16 * k, kSkins[k].top, kSkins[k].bottom, kSkins[k].edge, kSkins[k].light);
  DrawWindowCell(cv, 160, Rgb(200, 220, 255), Rgb(120, 150, 230), kWhite, kWhite);
  DrawWindowCell(cv, 176, Rgb(255, 240, 180), Rgb(220, 180, 80), kWhite, Rgb(255, 250, 220));
  return cv;
}

// ---------------------------------------------------------------------------
// Interface sheet (slot 120): shadows, fills, markers, ailment, item and
// spell icons.

void Icon(Canvas& cv, int x, int y, const std::function<void(double, double, int, int)>& draw) {
  // Gives draw the middle of the cell twice, as fractions for ellipses and lines and as whole
  // numbers for rectangles. The outline comes after draw, so holes made with kClear get an inner
  // outline too.
  cv.Clip(x, y, 16, 16);
  draw(x + 8.0, y + 8.0, x + 8, y + 8);
  cv.Outline(x, y, 16, 16, kInk);
  cv.ClearClip();
}

Canvas DrawInterfaceSheet() {
  Canvas cv(kWidth, 128);
  const Colour shadow = Rgb(16, 16, 24);
  // The shadows are drawn directly and not through Icon, since an ink outline would give them a
  // hard edge.
  cv.Ellipse(15.5, 8, 14, 5.5, shadow);  // field shadow (0, 0, 32, 16)
  cv.Rect(32, 0, 16, 16, kBlack);        // plain fill, opaque black
  cv.Rect(48, 0, 16, 16, kWhite);        // white fill
  Icon(cv, 64, 0, [&](double cx, double cy, int ix, int iy) {  // target marker
    cv.Triangle(cx - 6, cy - 4, cx + 6, cy - 4, cx, cy + 6, kWhite);
    cv.Rect(ix - 2, iy - 8, 4, 4, kWhite);
  });
  Icon(cv, 80, 0, [&](double cx, double cy, int ix, int iy) {  // command marker
    cv.Triangle(cx - 7, cy - 2, cx + 7, cy - 2, cx, cy + 7, Rgb(255, 240, 160));
    cv.Rect(ix - 3, iy - 7, 6, 5, Rgb(255, 240, 160));
  });
  // Ailments: poison, paralysis, sleep, confusion, stone, silence.
  Icon(cv, 96, 0, [&](double cx, double cy, int, int) {
    cv.Ellipse(cx, cy + 2, 5, 5, Rgb(120, 200, 60));
    cv.Triangle(cx - 4, cy, cx + 4, cy, cx, cy - 7, Rgb(120, 200, 60));
    cv.Ellipse(cx - 2, cy + 1, 1.5, 1.5, Rgb(220, 255, 180));
  });
  Icon(cv, 112, 0, [&](double cx, double cy, int, int) {
    cv.Triangle(cx + 2, cy - 7, cx - 5, cy + 1, cx + 1, cy + 1, Rgb(255, 230, 60));
    cv.Triangle(cx - 1, cy - 1, cx + 5, cy - 1, cx - 2, cy + 7, Rgb(255, 230, 60));
  });
  Icon(cv, 128, 0, [&](double cx, double cy, int ix, int iy) {
    const Colour z = Rgb(160, 200, 255);
    cv.Rect(ix - 5, iy - 5, 8, 2, z);
    cv.Line(cx + 2, cy - 4, cx - 4, cy + 3, 2, z);
    cv.Rect(ix - 5, iy + 3, 8, 2, z);
    cv.Rect(ix + 3, iy - 7, 4, 1, z);
  });
  Icon(cv, 144, 0, [&](double cx, double cy, int, int) {
    // Twenty dots on a spiral: the radius grows from 1 to 1 + 19 * 0.3 = 6.7, which keeps the last
    // one within the 16-pixel cell.
    for (int k = 0; k < 20; ++k) {
      const double a = k * 0.55, r = 1 + k * 0.3;
      cv.Ellipse(cx + std::cos(a) * r, cy + std::sin(a) * r, 1.1, 1.1, Rgb(250, 150, 220));
    }
  });
  Icon(cv, 160, 0, [&](double cx, double cy, int, int) {
    cv.Ellipse(cx, cy + 1, 6.5, 5.5, Rgb(150, 150, 150));
    cv.Ellipse(cx - 2, cy - 1, 2.5, 2, Rgb(200, 200, 200));
  });
  Icon(cv, 176, 0, [&](double cx, double cy, int, int) {
    cv.Ellipse(cx, cy, 6, 4, Rgb(230, 120, 120));
    cv.Line(cx - 6, cy - 6, cx + 6, cy + 6, 2, kWhite);
  });
  // Item icons at y 16: x 48 other, 64 consumables, 80 swords, 96 axes,
  // 112 spears, 128 bows, 144 staves, 160 shields, 176 bucklers,
  // 192 helmets, 208 armour, 224 accessories, 240 key items.
  const Colour steel = Rgb(210, 215, 225), wood = Rgb(150, 100, 50), gold = Rgb(240, 200, 70);
  Icon(cv, 48, 16, [&](double cx, double cy, int ix, int iy) {
    cv.Ellipse(cx, cy + 2, 6, 5, Rgb(170, 130, 80));
    cv.Rect(ix - 3, iy - 6, 6, 4, Rgb(170, 130, 80));
  });
  Icon(cv, 64, 16, [&](double cx, double cy, int ix, int iy) {
    cv.Ellipse(cx, cy + 2, 5, 5, Rgb(80, 160, 255));
    cv.Rect(ix - 2, iy - 6, 4, 5, Rgb(200, 230, 255));
  });
  Icon(cv, 80, 16, [&](double cx, double cy, int, int) {
    cv.Line(cx - 5, cy + 5, cx + 6, cy - 6, 2.5, steel);
    cv.Line(cx - 6, cy + 1, cx - 1, cy + 6, 2, gold);
  });
  Icon(cv, 96, 16, [&](double cx, double cy, int, int) {
    cv.Line(cx - 5, cy + 6, cx + 3, cy - 6, 2, wood);
    cv.Ellipse(cx + 3, cy - 3, 4, 3.5, steel);
  });
  Icon(cv, 112, 16, [&](double cx, double cy, int, int) {
    cv.Line(cx - 6, cy + 6, cx + 4, cy - 4, 1.8, wood);
    cv.Triangle(cx + 2, cy - 6, cx + 7, cy - 7, cx + 6, cy - 2, steel);
  });
  Icon(cv, 128, 16, [&](double cx, double cy, int, int) {
    // The bow's middle bulges to the left: at k = 0 it is on the string's line and at the ends 3.6
    // pixels to the right of it.
    for (int k = -6; k <= 6; ++k) cv.Put(static_cast<int>(cx - 2 + std::abs(k) * 0.6), static_cast<int>(cy + k), wood);
    cv.Line(cx - 2, cy - 6, cx - 2, cy + 6, 1, kWhite);
  });
  Icon(cv, 144, 16, [&](double cx, double cy, int, int) {
    cv.Line(cx - 4, cy + 7, cx + 2, cy - 3, 2, wood);
    cv.Ellipse(cx + 3, cy - 4, 3, 3, Rgb(120, 220, 255));
  });
  Icon(cv, 160, 16, [&](double cx, double cy, int ix, int iy) {
    cv.Ellipse(cx, cy - 1, 6, 6, Rgb(90, 110, 180));
    cv.Triangle(cx - 6, cy, cx + 6, cy, cx, cy + 7, Rgb(90, 110, 180));
    cv.Rect(ix - 1, iy - 5, 2, 9, gold);
  });
  Icon(cv, 176, 16, [&](double cx, double cy, int, int) {
    cv.Ellipse(cx, cy, 6, 6, Rgb(150, 110, 70));
    cv.Ellipse(cx, cy, 2, 2, steel);
  });
  Icon(cv, 192, 16, [&](double cx, double cy, int ix, int iy) {
    cv.Ellipse(cx, cy + 1, 6, 5.5, steel);
    // Cuts the lower part of the round helmet away. The gold rim has to follow, as it covers the
    // cut edge.
    cv.Rect(ix - 6, iy + 2, 12, 4, kClear);
    cv.Rect(ix - 7, iy + 1, 14, 2, gold);
  });
  Icon(cv, 208, 16, [&](double, double, int ix, int iy) {
    cv.Rect(ix - 5, iy - 5, 10, 11, steel);
    cv.Rect(ix - 7, iy - 5, 14, 4, steel);
    cv.Rect(ix - 1, iy - 3, 2, 8, gold);
  });
  Icon(cv, 224, 16, [&](double cx, double cy, int, int) {
    cv.Ellipse(cx, cy + 1, 5, 5, gold);
    cv.Ellipse(cx, cy + 1, 2.5, 2.5, kClear);
    cv.Ellipse(cx, cy - 5, 2, 2, Rgb(255, 80, 120));
  });
  Icon(cv, 240, 16, [&](double cx, double cy, int ix, int iy) {
    cv.Ellipse(cx - 3, cy - 3, 3.5, 3.5, gold);
    cv.Ellipse(cx - 3, cy - 3, 1.5, 1.5, kClear);
    cv.Line(cx - 1, cy - 1, cx + 6, cy + 6, 2, gold);
    cv.Rect(ix + 2, iy + 3, 3, 2, gold);
  });
  // Battle shadows: standing (0, 32, 64, 16), lying (0, 48, 80, 16), large
  // enemies (0, 80, 128, 32).
  cv.Ellipse(31.5, 40, 30, 7, shadow);
  cv.Ellipse(39.5, 56, 38, 7, shadow);
  cv.Ellipse(63.5, 96, 62, 14, shadow);
  // Spell icons at y 64: x 0 none, then 16 + 16 c for the classes 0-13.
  static constexpr Colour kSpell[14] = {Rgb(120, 240, 140), Rgb(120, 180, 255), Rgb(200, 140, 255), Rgb(255, 110, 50),
                                        Rgb(140, 220, 255), Rgb(255, 240, 90),  Rgb(160, 230, 160), Rgb(190, 150, 90),
                                        Rgb(80, 140, 255),  Rgb(255, 255, 220), Rgb(230, 230, 230), Rgb(150, 60, 200),
                                        Rgb(255, 160, 200), Rgb(255, 200, 60)};
  Icon(cv, 0, 64, [&](double cx, double cy, int, int) { cv.Ellipse(cx, cy, 5, 5, Rgb(160, 160, 170)); });
  // The column is the class plus one, because x 0 is the icon for no class. The last, class 13, is
  // at x 224.
  for (int c = 0; c < 14; ++c)
    Icon(cv, 16 + 16 * c, 64, [&](double cx, double cy, int ix, int iy) {
      const Colour col = kSpell[c];
      cv.Ellipse(cx, cy, 6, 6, Shade(col, 0.6));
      cv.Ellipse(cx - 1, cy - 1, 4.5, 4.5, col);
      cv.Ellipse(cx - 2, cy - 2, 1.5, 1.5, Mix(col, kWhite, 0.7));
      if (c == 0) {  // healing: a cross
        cv.Rect(ix - 1, iy - 4, 2, 8, kWhite);
        cv.Rect(ix - 4, iy - 1, 8, 2, kWhite);
      }
    });
  return cv;
}

// ---------------------------------------------------------------------------
// Weapon sheet (slot 121) and hit marks (slot 125): 32 x 80 cells in
// 256 x 256 quadrants (8 columns, 3 rows each). Weapon picture number n is
// column n mod 8 of row n / 8, rows 3-5 in quadrant 1 and 6-8 in quadrant 2.
// A swung weapon's grip sits at (kGripX, kGripY), where the swing poses put
// the hand; spears and bows are held at the cell centre.

int CellX(int n) { return 32 * (n % 8) + (n / 8 >= 3 && n / 8 < 6 ? 256 : 0); }
// Three rows of 80 fit into a quadrant of 256, so the row count starts afresh in each. Number 29
// is row 3, column 5, at (416, 0); number 50 is row 6, column 2, at (64, 256).
int CellY(int n) {
  const int row = n / 8;
  return row < 3 ? 80 * row : row < 6 ? 80 * (row - 3) : 256 + 80 * (row - 6);
}
// Nine rows of eight columns, three rows in each of the three quadrants used.
constexpr int kSheetCells = 72;  // picture numbers 0-71

Canvas DrawWeaponSheet() {
  Canvas cv(kWidth, kWidth);
  static constexpr Colour kMetal[8] = {Rgb(215, 220, 230), Rgb(200, 160, 80), Rgb(170, 200, 230), Rgb(230, 120, 90),
                                       Rgb(160, 230, 170), Rgb(200, 170, 240), Rgb(120, 120, 130), Rgb(250, 240, 200)};
  const Colour wood = Rgb(140, 90, 45), grip = Rgb(90, 50, 30), gold = Rgb(240, 200, 70);
  for (int n = 0; n < kSheetCells; ++n) {
    const int x = CellX(n), y = CellY(n);
    const double cx = x + 16, cy = y + 40;
    const int ix = x + 16, iy = y + 40;
    const Colour metal = kMetal[n % 8];
    cv.Clip(x, y, 32, 80);
    // The number alone decides the kind: from 48 on bows, 32 to 39 without 35 spears, 16 to 23
    // axes, 24 to 31 staves, and all the rest swords. The bows are tested first, so the later
    // branches see only numbers below 48.
    if (n >= 48) {
      // Bows, animated: each group of four columns draws the string back.
      const int pull = n % 4;
      for (int k = -26; k <= 26; ++k) {
        // A parabola: 676 is 26 squared, so the tips are at cx + 2 and the middle of the bow 8
        // pixels further left.
        const double bx = cx + 2 - (1.0 - (k * k) / 676.0) * 8;
        cv.Rect(static_cast<int>(bx), static_cast<int>(cy + k), 3, 1, (n / 4) % 2 ? wood : Shade(metal, 0.8));
      }
      // The string's middle moves 3.5 pixels to the right for each column, up to 10.5 at full
      // draw. The arrow appears once the string has moved.
      const double sx = cx + 2 + pull * 3.5;
      cv.Line(cx + 2, cy - 26, sx, cy, 1, kWhite);
      cv.Line(sx, cy, cx + 2, cy + 26, 1, kWhite);
      if (pull > 0) cv.Line(sx, cy, cx - 12, cy, 1.5, Rgb(230, 220, 200));
    } else if (n >= 32 && n <= 39 && n != 35) {
      // Spears, thrust.
      cv.Line(cx, cy + 30, cx, cy - 22, 2.5, wood);
      cv.Triangle(cx - 4, cy - 20, cx + 4, cy - 20, cx, cy - 36, metal);
      cv.Rect(ix - 3, iy - 20, 6, 2, gold);
    } else {
      // Swung weapons stand upright on their grip at (kGripX, kGripY).
      const double gx = x + kGripX, gy = y + kGripY;
      const int igx = static_cast<int>(gx), igy = static_cast<int>(gy);
      if (n >= 16 && n < 24) {
        // Axes: a haft with the head at its top, the edge forward (left).
        cv.Line(gx, gy + 3, gx, gy - 42, 2.5, wood);
        // The head is two triangles that share the line from the haft to its lower corner.
        // Together they make a blade that is wide at the edge and narrow at the wood.
        cv.Triangle(gx, gy - 40, gx - 11, gy - 47, gx - 11, gy - 27, metal);
        cv.Triangle(gx, gy - 40, gx, gy - 32, gx - 11, gy - 27, metal);
        cv.Line(gx - 11, gy - 46, gx - 11, gy - 28, 1.5, Mix(metal, kWhite, 0.6));
      } else if (n >= 24 && n < 32) {
        // Staves and maces.
        cv.Line(gx, gy + 3, gx, gy - 44, 2.5, wood);
        cv.Ellipse(gx, gy - 47, 5, 5, metal);
        cv.Ellipse(gx - 1.5, gy - 48.5, 1.5, 1.5, kWhite);
      } else {
        // Swords and everything else: grip, guard, blade.
        const int len = 30 + (n % 3) * 5;
        // Everything is measured upward from the grip. The longest blade, 40 pixels, has its tip
        // at row 76 - 13 - 40 = 23 of the cell, so it is not cut off.
        cv.Rect(igx - 1, igy - 4, 3, 8, grip);
        cv.Rect(igx - 2, igy + 3, 5, 2, gold);
        cv.Rect(igx - 6, igy - 7, 13, 3, gold);
        cv.Rect(igx - 2, igy - 7 - len, 5, len, metal);
        cv.Triangle(gx - 2, gy - 7 - len, gx + 3, gy - 7 - len, gx + 0.5, gy - 13 - len, metal);
        cv.Rect(igx, igy - 6 - len, 1, len - 2, Mix(metal, kWhite, 0.6));
      }
    }
    cv.Outline(x, y, 32, 80, kInk);
    cv.ClearClip();
  }
  return cv;
}

// Hit marks: a slash, a burst or a flash, four columns per kind (frame 0
// small .. frame 3 fading), drawn over the target.
Canvas DrawHitSheet() {
  Canvas cv(kWidth, kWidth);
  static constexpr Colour kTint[6] = {Rgb(255, 255, 255), Rgb(255, 240, 120), Rgb(255, 140, 90),
                                      Rgb(150, 210, 255), Rgb(200, 255, 170), Rgb(240, 170, 255)};
  for (int n = 0; n < kSheetCells; ++n) {
    const int x = CellX(n), y = CellY(n);
    // Kinds repeat every three groups and tints every six, so each kind appears in two colours:
    // slashes, for one, in tints 0 and 3.
    const int frame = n % 4, kind = (n / 4) % 3;
    const Colour c = kTint[(n / 4) % 6];
    const double cx = x + 16, cy = y + 40, size = 6 + frame * 5;
    cv.Clip(x, y, 32, 80);
    // The last frame looks the same for all three kinds: five loose sparks in place of the mark.
    // No outline is drawn on this sheet, as the marks are meant to look like light.
    if (frame == 3) {
      for (int k = 0; k < 5; ++k) cv.Ellipse(cx - 10 + k * 5, cy - 12 + (k * 7) % 24, 1.5, 1.5, Mix(c, kWhite, 0.5));
    } else if (kind == 0) {
      cv.Line(cx + size, cy - size * 2, cx - size, cy + size * 2, 3.5 - frame * 0.5, c);
      cv.Line(cx + size, cy - size * 2, cx - size, cy + size * 2, 1.2, kWhite);
    } else if (kind == 1) {
      for (int k = 0; k < 8; ++k) {
        // Eight rays 45 degrees apart. The extra 0.3 per frame turns the burst a little while it
        // grows.
        const double a = k * kPi / 4 + frame * 0.3;
        cv.Line(cx, cy, cx + std::cos(a) * size, cy + std::sin(a) * size * 1.5, 2.5, c);
      }
      cv.Ellipse(cx, cy, 3, 3, kWhite);
    } else {
      cv.Ellipse(cx, cy, size * 0.8, size * 1.2, c);
      cv.Ellipse(cx, cy, size * 0.4, size * 0.7, kWhite);
    }
    cv.ClearClip();
  }
  return cv;
}

// Effect particles (slot 129): 32 x 32 cells, 8 columns by 10 rows.
Canvas DrawParticleSheet() {
  Canvas cv(kWidth, 320);
  static constexpr Colour kHue[8] = {Rgb(255, 255, 255), Rgb(255, 120, 60), Rgb(120, 200, 255), Rgb(255, 240, 110),
                                     Rgb(140, 255, 150), Rgb(200, 140, 255), Rgb(255, 150, 200), Rgb(170, 120, 80)};
  for (int row = 0; row < 10; ++row)
    for (int col = 0; col < 8; ++col) {
      const int x = 32 * col, y = 32 * row;
      const double cx = x + 15.5, cy = y + 15.5;
      // Hue and shape follow different rules, (col + 3 row) % 8 and (col + row) % 6, so
      // neighbouring rows pair shapes and colours differently.
      const Colour c = kHue[(col + row * 3) % 8];
      cv.Clip(x, y, 32, 32);
      switch ((col + row) % 6) {
        case 0:  // glow: bright to its rim, so crowded trails read as light, not smoke
          // Discs from large to small, each painted on the last: radius 12 in the pure colour,
          // then 9, 6 and 3 with a quarter, a half and three quarters of white.
          for (int r = 12; r > 0; r -= 3) cv.Ellipse(cx, cy, r, r, Mix(c, kWhite, 1.0 - r / 12.0));
          // White mixed with white would be a flat disc, so a white glow gets a warm rim.
          if (c == kWhite)
            for (int r = 12; r > 6; r -= 3) cv.Ellipse(cx, cy, r, r, Mix(Rgb(255, 236, 150), kWhite, 1.0 - r / 12.0));
          break;
        case 1:  // star
          for (int k = 0; k < 5; ++k) {
            const double a = -kPi / 2 + k * 2 * kPi / 5, b = a + 2 * kPi / 5;
            cv.Triangle(cx, cy, cx + std::cos(a) * 13, cy + std::sin(a) * 13, cx + std::cos(b) * 13, cy + std::sin(b) * 13, c);
          }
          cv.Ellipse(cx, cy, 4, 4, Mix(c, kWhite, 0.6));
          break;
        case 2:  // flame
          cv.Ellipse(cx, cy + 4, 8, 8, c);
          cv.Triangle(cx - 8, cy + 3, cx + 8, cy + 3, cx, cy - 13, c);
          cv.Ellipse(cx, cy + 5, 4, 4, Mix(c, kWhite, 0.7));
          break;
        case 3:  // ring
          cv.Ellipse(cx, cy, 12, 12, c);
          // The smaller clear disc turns the full one into a ring 4 pixels wide.
          cv.Ellipse(cx, cy, 8, 8, kClear);
          break;
        case 4:  // shard
          cv.Triangle(cx, cy - 14, cx + 6, cy, cx, cy + 14, c);
          cv.Triangle(cx, cy - 14, cx - 6, cy, cx, cy + 14, Shade(c, 0.8));
          break;
        default:  // sparkle cross
          cv.Line(cx - 13, cy, cx + 13, cy, 2, c);
          cv.Line(cx, cy - 13, cx, cy + 13, 2, c);
          cv.Line(cx - 6, cy - 6, cx + 6, cy + 6, 1.5, Mix(c, kWhite, 0.5));
          cv.Line(cx - 6, cy + 6, cx + 6, cy - 6, 1.5, Mix(c, kWhite, 0.5));
          break;
      }
      cv.ClearClip();
    }
  return cv;
}

// ---------------------------------------------------------------------------
// Map tile sheets (slots 160-167): 16 x 16 cells, value column | row << 8.

using TilePainter = std::function<void(Canvas&, int, int, Noise&)>;

// Fills the whole cell first, so the result has no transparent pixels. Speckles may land on one
// another; count is how many are thrown, not how many are seen.
void Speckle(Canvas& cv, int x, int y, Colour base, Colour a, Colour b, int count, Noise& n) {
  cv.Rect(x, y, 16, 16, base);
  for (int k = 0; k < count; ++k) cv.Put(x + n.Below(16), y + n.Below(16), k % 2 ? a : b);
}

// One upright joint for each row of bricks, at 12 and 4 in turn, so bricks are 16 long and shifted
// by half. With rowH 4 the pattern repeats every 8 rows and tiles join without a seam.
void Bricks(Canvas& cv, int x, int y, Colour face, Colour mortar, int rowH) {
  cv.Rect(x, y, 16, 16, face);
  for (int j = 0; j < 16; j += rowH) {
    cv.Rect(x, y + j, 16, 1, mortar);
    const int off = (j / rowH) % 2 ? 4 : 12;
    cv.Rect(x + off, y + j, 1, rowH, mortar);
  }
}

struct TileDef {
  int sheet;
  // The low byte is the column and the high byte the row in the sheet. For an animated tile this
  // is the cell of its first frame.
  std::uint16_t value;
  TilePainter paint;  // for animated tiles called once per frame cell
  int frames;         // 1, or 4 for animated tiles
};

// The list of all tiles with their painters. The painters capture colours by value, because they
// are called after this function's local variables are gone. Within a sheet the order matters for
// the look: DrawTileSheet passes one Noise through all of them.
std::vector<TileDef> TileDefs() {
  const Colour grass = Rgb(88, 168, 72), grassD = Rgb(64, 136, 56), grassL = Rgb(128, 200, 96);
  const Colour stone = Rgb(150, 150, 160), stoneD = Rgb(100, 100, 112);
  const Colour wood = Rgb(170, 116, 64), woodD = Rgb(120, 78, 40);
  const Colour roofRed = Rgb(190, 70, 56), roofRedD = Rgb(130, 40, 32);
  const Colour roofBlue = Rgb(70, 100, 180), roofBlueD = Rgb(40, 60, 120);
  std::vector<TileDef> t;
  auto add = [&t](int sheet, std::uint16_t v, TilePainter p, int frames = 1) { t.push_back({sheet, v, std::move(p), frames}); };
  // Slot 160: ground.
  add(0, kTileGrass, [=](Canvas& c, int x, int y, Noise& n) { Speckle(c, x, y, grass, grassD, grassL, 18, n); });
  add(0, kTileGrass2, [=](Canvas& c, int x, int y, Noise& n) {
    Speckle(c, x, y, grass, grassD, grassL, 10, n);
    for (int k = 0; k < 3; ++k) {
      // The ranges keep each tuft inside the tile: the second blade is at most at x + 2 + 10 + 2 =
      // x + 14.
      const int tx = x + 2 + n.Below(11), ty = y + 4 + n.Below(9);
      c.Rect(tx, ty, 1, 3, grassD);
      c.Rect(tx + 2, ty + 1, 1, 2, grassD);
    }
  });
  add(0, kTileFlowers, [=](Canvas& c, int x, int y, Noise& n) {
    Speckle(c, x, y, grass, grassD, grassL, 10, n);
    static constexpr Colour kPetal[3] = {Rgb(255, 240, 120), Rgb(255, 150, 190), Rgb(250, 250, 250)};
    for (int k = 0; k < 3; ++k) {
      const int fx = x + 3 + n.Below(10), fy = y + 3 + n.Below(10);
      c.Rect(fx - 1, fy, 3, 1, kPetal[k]);
      c.Rect(fx, fy - 1, 1, 3, kPetal[k]);
      c.Put(fx, fy, Rgb(240, 160, 40));
    }
  });
  add(0, kTileDirt, [](Canvas& c, int x, int y, Noise& n) { Speckle(c, x, y, Rgb(196, 160, 110), Rgb(170, 136, 92), Rgb(216, 186, 140), 24, n); });
  add(0, kTileSand, [](Canvas& c, int x, int y, Noise& n) { Speckle(c, x, y, Rgb(232, 214, 160), Rgb(210, 190, 140), Rgb(245, 232, 190), 20, n); });
  add(0, kTileStoneFloor, [=](Canvas& c, int x, int y, Noise&) {
    // Flagstones 8 pixels high in two courses, the upright joint at 0 in the upper and at 8 in the
    // lower, so the pattern goes on across neighbouring tiles.
    c.Rect(x, y, 16, 16, stone);
    c.Rect(x, y, 16, 1, stoneD);
    c.Rect(x, y + 8, 16, 1, stoneD);
    c.Rect(x, y, 1, 8, stoneD);
    c.Rect(x + 8, y + 8, 1, 8, stoneD);
    c.Rect(x + 1, y + 1, 7, 1, Mix(stone, kWhite, 0.3));
  });
  add(0, kTileWoodFloor, [=](Canvas& c, int x, int y, Noise&) {
    c.Rect(x, y, 16, 16, wood);
    for (int j = 0; j < 16; j += 4) c.Rect(x, y + j, 16, 1, woodD);
    c.Rect(x + 5, y + 1, 1, 3, woodD);
    c.Rect(x + 12, y + 9, 1, 3, woodD);
  });
  add(0, kTileCarpet, [](Canvas& c, int x, int y, Noise&) {
    c.Rect(x, y, 16, 16, Rgb(170, 40, 50));
    c.Rect(x + 2, y, 1, 16, Rgb(230, 190, 80));
    c.Rect(x + 13, y, 1, 16, Rgb(230, 190, 80));
  });
  add(0, kTileCaveFloor, [](Canvas& c, int x, int y, Noise& n) { Speckle(c, x, y, Rgb(96, 84, 76), Rgb(72, 62, 56), Rgb(120, 108, 98), 22, n); });
  add(0, kTileBridge, [=](Canvas& c, int x, int y, Noise&) {
    c.Rect(x, y, 16, 16, wood);
    for (int i = 0; i < 16; i += 4) c.Rect(x + i, y, 1, 16, woodD);
    c.Rect(x, y + 1, 16, 1, woodD);
    c.Rect(x, y + 14, 16, 1, woodD);
  });
  add(0, kTileSnow, [](Canvas& c, int x, int y, Noise& n) { Speckle(c, x, y, Rgb(236, 240, 250), Rgb(210, 220, 240), kWhite, 14, n); });
  add(0, kTileDarkGrass, [=](Canvas& c, int x, int y, Noise& n) { Speckle(c, x, y, grassD, Shade(grassD, 0.8), grass, 20, n); });
  // Slot 161: animated ground, four frames.
  auto water = [](Colour deep, Colour light) {
    // The painter is only told where to draw, so it finds its frame from the column.
    return [=](Canvas& c, int x, int y, Noise&) {
      c.Rect(x, y, 16, 16, deep);
      const int f = (x / 16) % 4;  // animated tiles start on a multiple of 4
      for (int k = 0; k < 3; ++k) {
        // Waves move 4 pixels a frame and wrap at 16, so after four frames they are back where
        // they began and the loop has no jump. The second, shorter ripple is wrapped separately
        // for the same reason.
        const int wy = y + 3 + 5 * k, wx = x + (4 * f + 6 * k) % 16;
        c.Rect(wx, wy, 5, 1, light);
        c.Rect((wx + 9 - x) % 16 + x, wy + 2, 3, 1, light);
      }
    };
  };
  add(1, kTileWater, water(Rgb(56, 110, 200), Rgb(150, 200, 250)), 4);
  add(1, kTileDeepWater, water(Rgb(30, 60, 140), Rgb(90, 140, 220)), 4);
  add(1, kTileLava, water(Rgb(200, 60, 20), Rgb(255, 200, 60)), 4);
  // Water meeting its bank on the sides of `sides` (1 top, 2 bottom, 4 left,
  // 8 right): the bank's strip, and a line of foam that laps in and out.
  auto shore = [water](Colour deep, Colour light, Colour bank, int sides) {
    return [=](Canvas& c, int x, int y, Noise& n) {
      // The water fills the whole cell, so it must come before foam and bank.
      water(deep, light)(c, x, y, n);
      // The bank is 4, 5, 5 and 4 pixels wide in the four frames, and the foam line lies just
      // beyond it, so both lap together.
      const int f = (x / 16) % 4, w = 4 + (f == 1 || f == 2);
      // Foam first, the banks over it, so a corner's foam stops at the sand.
      if (sides & 1) c.Rect(x, y + w, 16, 1, kWhite);
      if (sides & 2) c.Rect(x, y + 15 - w, 16, 1, kWhite);
      if (sides & 4) c.Rect(x + w, y, 1, 16, kWhite);
      if (sides & 8) c.Rect(x + 15 - w, y, 1, 16, kWhite);
      if (sides & 1) c.Rect(x, y, 16, w, bank);
      if (sides & 2) c.Rect(x, y + 16 - w, 16, w, bank);
      if (sides & 4) c.Rect(x, y, w, 16, bank);
      if (sides & 8) c.Rect(x + 16 - w, y, w, 16, bank);
    };
  };
  const Colour pool = Rgb(56, 110, 200), ripple = Rgb(150, 200, 250), sand = Rgb(232, 214, 160);
  add(1, kTileShore, shore(pool, ripple, sand, 1), 4);
  add(1, kTileShoreBottom, shore(pool, ripple, sand, 2), 4);
  add(1, kTileShoreLeft, shore(pool, ripple, sand, 4), 4);
  add(1, kTileShoreRight, shore(pool, ripple, sand, 8), 4);
  // Corners combine two bits, here 1 for the top and 4 for the left, and get both banks and both
  // lines of foam.
  add(1, kTileShoreTopLeft, shore(pool, ripple, sand, 1 | 4), 4);
  add(1, kTileShoreTopRight, shore(pool, ripple, sand, 1 | 8), 4);
  add(1, kTileShoreBottomLeft, shore(pool, ripple, sand, 2 | 4), 4);
  add(1, kTileShoreBottomRight, shore(pool, ripple, sand, 2 | 8), 4);
  add(1, kTileRapids, water(Rgb(80, 140, 230), kWhite), 4);
  add(1, kTileRapidsBankTop, shore(Rgb(80, 140, 230), kWhite, Rgb(120, 92, 60), 1), 4);
  add(1, kTileRapidsBankBottom, shore(Rgb(80, 140, 230), kWhite, Rgb(120, 92, 60), 2), 4);
  // A torch on a wall, drawn under whoever walks in front of the wall.
  add(1, kTileWallTorch, [](Canvas& c, int x, int y, Noise&) {
    static constexpr double kLift[4] = {0, 1, 0, -1}, kWide[4] = {3, 3.5, 4, 3.5}, kTall[4] = {4, 5, 4.5, 5.5};
    const int f = (x / 16) % 4;
    c.Rect(x + 7, y + 9, 2, 7, Rgb(110, 70, 40));
    c.Ellipse(x + 7.5, y + 7 - kLift[f], kWide[f], kTall[f], Rgb(255, 140, 40));
    // The bright core leans one pixel left in frame 1 and right in frame 3, and rises and sinks
    // with the flame.
    c.Ellipse(x + 7.5 + (f == 3) - (f == 1), y + 8 - kLift[f], 1.5, 2, Rgb(255, 240, 150));
  }, 4);
  // Slot 162: things on the ground.
  add(2, kTileWall, [=](Canvas& c, int x, int y, Noise&) { Bricks(c, x, y, stone, stoneD, 4); });
  add(2, kTileWallTop, [=](Canvas& c, int x, int y, Noise&) {
    c.Rect(x, y, 16, 16, Mix(stone, kWhite, 0.2));
    c.Frame(x, y, 16, 16, stoneD);
  });
  add(2, kTileHouseWall, [=](Canvas& c, int x, int y, Noise&) {
    c.Rect(x, y, 16, 16, Rgb(236, 224, 196));
    c.Rect(x, y, 2, 16, woodD);
    c.Rect(x + 14, y, 2, 16, woodD);
    c.Rect(x, y + 7, 16, 2, woodD);
  });
  add(2, kTileDoor, [=](Canvas& c, int x, int y, Noise&) {
    c.Rect(x, y, 16, 16, Rgb(236, 224, 196));
    c.Rect(x + 3, y + 2, 10, 14, woodD);
    c.Rect(x + 4, y + 3, 8, 13, wood);
    c.Rect(x + 10, y + 9, 1, 2, Rgb(240, 200, 70));
  });
  add(2, kTileWindow, [=](Canvas& c, int x, int y, Noise&) {
    c.Rect(x, y, 16, 16, Rgb(236, 224, 196));
    c.Rect(x + 3, y + 3, 10, 9, woodD);
    c.Rect(x + 4, y + 4, 8, 7, Rgb(150, 200, 240));
    c.Rect(x + 7, y + 4, 1, 7, woodD);
  });
  add(2, kTileFence, [=](Canvas& c, int x, int y, Noise&) {
    c.Rect(x + 2, y + 4, 3, 12, wood);
    c.Rect(x + 11, y + 4, 3, 12, wood);
    c.Rect(x, y + 6, 16, 2, woodD);
    c.Rect(x, y + 11, 16, 2, woodD);
  });
  add(2, kTileRock, [=](Canvas& c, int x, int y, Noise&) {
    c.Ellipse(x + 7.5, y + 9, 7, 6, stone);
    c.Ellipse(x + 6, y + 7, 3, 2.5, Mix(stone, kWhite, 0.4));
    c.Outline(x, y, 16, 16, kInk);
  });
  add(2, kTileTreeTrunk, [=](Canvas& c, int x, int y, Noise&) {
    c.Ellipse(x + 7.5, y + 3, 7.5, 5, Rgb(50, 120, 50));
    c.Rect(x + 5, y + 4, 6, 11, Rgb(110, 70, 40));
    c.Rect(x + 6, y + 5, 1, 9, Rgb(140, 96, 60));
    c.Ellipse(x + 7.5, y + 15, 6, 1.5, Rgb(40, 90, 40));
  });
  add(2, kTileBush, [](Canvas& c, int x, int y, Noise&) {
    c.Ellipse(x + 7.5, y + 9, 7.5, 6.5, Rgb(50, 130, 60));
    c.Ellipse(x + 5, y + 7, 3, 2, Rgb(100, 180, 90));
    c.Outline(x, y, 16, 16, Rgb(20, 50, 24));
  });
  add(2, kTileSign, [=](Canvas& c, int x, int y, Noise&) {
    c.Rect(x + 7, y + 8, 2, 8, woodD);
    c.Rect(x + 2, y + 2, 12, 7, wood);
    c.Rect(x + 4, y + 4, 8, 1, woodD);
    c.Rect(x + 4, y + 6, 6, 1, woodD);
    c.Outline(x, y, 16, 16, kInk);
  });
  add(2, kTileBarrel, [=](Canvas& c, int x, int y, Noise&) {
    c.Ellipse(x + 7.5, y + 8.5, 6, 7, wood);
    c.Rect(x + 2, y + 4, 12, 1, stoneD);
    c.Rect(x + 2, y + 12, 12, 1, stoneD);
    c.Outline(x, y, 16, 16, kInk);
  });
  add(2, kTileChest, [=](Canvas& c, int x, int y, Noise&) {
    c.Rect(x + 2, y + 5, 12, 9, wood);
    c.Rect(x + 2, y + 8, 12, 1, woodD);
    c.Rect(x + 7, y + 7, 2, 3, Rgb(240, 200, 70));
    c.Outline(x, y, 16, 16, kInk);
  });
  add(2, kTileStairsDown, [=](Canvas& c, int x, int y, Noise&) {
    // Going down, each step is one pixel narrower on both sides and darker: 1.0, 0.8, 0.6 and 0.4
    // of the stone's colour.
    for (int k = 0; k < 4; ++k) c.Rect(x + k, y + 4 * k, 16 - 2 * k, 4, Shade(stone, 1.0 - 0.2 * k));
  });
  add(2, kTileWell, [=](Canvas& c, int x, int y, Noise&) {
    c.Ellipse(x + 7.5, y + 9, 7, 6, stone);
    c.Ellipse(x + 7.5, y + 8, 4.5, 3.5, Rgb(30, 50, 90));
    c.Outline(x, y, 16, 16, kInk);
  });
  add(2, kTileTable, [=](Canvas& c, int x, int y, Noise&) {
    c.Rect(x + 1, y + 4, 14, 7, wood);
    c.Rect(x + 2, y + 11, 2, 4, woodD);
    c.Rect(x + 12, y + 11, 2, 4, woodD);
    c.Outline(x, y, 16, 16, kInk);
  });
  add(2, kTileCaveWall, [](Canvas& c, int x, int y, Noise& n) {
    Speckle(c, x, y, Rgb(70, 58, 52), Rgb(50, 40, 36), Rgb(96, 84, 76), 30, n);
  });
  add(2, kTileRoofRed, [=](Canvas& c, int x, int y, Noise&) { Bricks(c, x, y, roofRed, roofRedD, 4); });
  add(2, kTileRoofBlue, [=](Canvas& c, int x, int y, Noise&) { Bricks(c, x, y, roofBlue, roofBlueD, 4); });
  add(2, kTileStoneDoor, [=](Canvas& c, int x, int y, Noise&) {
    Bricks(c, x, y, stone, stoneD, 4);
    c.Rect(x + 2, y + 1, 12, 15, stoneD);
    c.Rect(x + 3, y + 2, 10, 14, woodD);
    c.Rect(x + 4, y + 3, 8, 13, wood);
    c.Rect(x + 7, y + 3, 1, 13, woodD);
    c.Rect(x + 10, y + 9, 1, 2, Rgb(240, 200, 70));
  });
  add(2, kTileStairsUp, [=](Canvas& c, int x, int y, Noise&) {
    // The other way round from the stairs down: the steps get wider and lighter towards the
    // bottom, from 10 to 16 pixels. The second loop marks the front edge of each.
    for (int k = 0; k < 4; ++k) c.Rect(x + 3 - k, y + 4 * k, 10 + 2 * k, 4, Shade(stone, 0.5 + 0.15 * k));
    for (int k = 0; k < 4; ++k) c.Rect(x + 3 - k, y + 4 * k + 3, 10 + 2 * k, 1, stoneD);
  });
  add(2, kTileLampPost, [](Canvas& c, int x, int y, Noise&) {
    // The post starts at the very top of the tile, in the same two columns as the stem at the
    // bottom of kTileLampTop, so the two join when one is above the other.
    c.Rect(x + 7, y, 2, 14, Rgb(60, 60, 70));
    c.Rect(x + 5, y + 13, 6, 3, Rgb(60, 60, 70));
  });
  add(2, kTileFountainBasin, [=](Canvas& c, int x, int y, Noise&) {
    c.Ellipse(x + 7.5, y + 9, 7.5, 6, stone);
    c.Ellipse(x + 7.5, y + 8.5, 5.5, 4, Rgb(80, 140, 220));
    c.Rect(x + 7, y + 2, 2, 7, stoneD);
    c.Ellipse(x + 7.5, y + 8, 2, 1, Rgb(180, 220, 250));
    c.Outline(x, y, 16, 16, kInk);
  });
  // A cave's mouth: darkness in the rock, and the arch of rock over it.
  const Colour rock = Rgb(70, 58, 52), dark = Rgb(20, 16, 14);
  add(2, kTileCaveMouth, [=](Canvas& c, int x, int y, Noise&) {
    c.Rect(x, y, 16, 16, dark);
    c.Rect(x, y + 13, 16, 3, Mix(dark, rock, 0.4));
  });
  add(2, kTileCaveMouthTop, [=](Canvas& c, int x, int y, Noise& n) {
    Speckle(c, x, y, rock, Rgb(50, 40, 36), Rgb(96, 84, 76), 30, n);
    // The darkness fills the lower half down to the edge, so it runs on into a kTileCaveMouth
    // placed below.
    c.Rect(x, y + 8, 16, 8, dark);
    c.Rect(x, y + 7, 16, 1, Rgb(40, 32, 28));
  });
  // An open doorway: over the floor carried out through the wall, the dark
  // beyond it thickening downward (the floor shows through the gaps).
  add(2, kTileDoorway, [](Canvas& c, int x, int y, Noise&) {
    // Rows 2 to 6 set every other pixel, rows 7 to 11 about five in six, and rows 12 to 15 all of
    // them. The top two rows are left free.
    for (int j = 2; j < 16; ++j)
      for (int i = 0; i < 16; ++i)
        if (j >= 12 || (i + j) % 2 == 0 || (j >= 7 && (i + j / 2) % 3 != 0)) c.Put(x + i, y + j, Rgb(20, 14, 10));
  });
  // Slot 163: shading (drawn half transparent).
  add(3, kTileShadow, [](Canvas& c, int x, int y, Noise&) { c.Rect(x, y, 16, 16, Rgb(10, 10, 30)); });
  add(3, kTileShadowEdge, [](Canvas& c, int x, int y, Noise&) {
    // The upper half is full and the lower half a checkerboard, which softens the shadow's lower
    // end.
    for (int j = 0; j < 16; ++j)
      for (int i = 0; i < 16; ++i)
        if ((i + j) % 2 == 0 || j < 8) c.Put(x + i, y + j, Rgb(10, 10, 30));
  });
  // A lamp's light on the ground, under the figures that stand in it.
  add(3, kTileGroundLight, [](Canvas& c, int x, int y, Noise&) { c.Ellipse(x + 7.5, y + 7.5, 8, 8, Rgb(255, 230, 150)); });
  // Slot 164: over the figures.
  add(4, kTileTreeTop, [](Canvas& c, int x, int y, Noise& n) {
    c.Ellipse(x + 7.5, y + 8, 8, 8, Rgb(50, 120, 50));
    for (int k = 0; k < 6; ++k) c.Ellipse(x + 3 + n.Below(10), y + 3 + n.Below(8), 2, 1.5, Rgb(90, 170, 80));
    c.Outline(x, y, 16, 16, Rgb(20, 50, 24));
  });
  // The eaves: the roof's own tiles with a shadowed lip, one of each roof colour.
  add(4, kTileRoofEdge, [=](Canvas& c, int x, int y, Noise&) {
    Bricks(c, x, y, roofRed, roofRedD, 4);
    c.Rect(x, y + 13, 16, 3, Shade(roofRedD, 0.85));
  });
  add(4, kTileRoofEdgeBlue, [=](Canvas& c, int x, int y, Noise&) {
    Bricks(c, x, y, roofBlue, roofBlueD, 4);
    c.Rect(x, y + 13, 16, 3, Shade(roofBlueD, 0.85));
  });
  add(4, kTileArch, [=](Canvas& c, int x, int y, Noise&) {
    Bricks(c, x, y, stone, stoneD, 4);
    // Centred on the tile's bottom edge, so only the upper half of the ellipse is cut out: a round
    // arch, open below.
    c.Ellipse(x + 7.5, y + 16, 6, 8, kClear);
  });
  add(4, kTileLampTop, [](Canvas& c, int x, int y, Noise&) {
    c.Rect(x + 5, y + 4, 6, 8, Rgb(60, 60, 70));
    c.Rect(x + 6, y + 5, 4, 6, Rgb(255, 230, 140));
    c.Rect(x + 7, y + 12, 2, 4, Rgb(60, 60, 70));
  });
  // Slot 165: animated over the figures.
  add(5, kTileFountain, [](Canvas& c, int x, int y, Noise&) {
    const int f = (x / 16) % 4;
    // The drops stand at four heights 2 pixels apart. Each frame moves every drop on by one, and
    // the lowest starts again at the top, so four frames close the loop.
    for (int k = 0; k < 4; ++k) c.Ellipse(x + 3 + 3 * k, y + 4 + (f + k) % 4 * 2, 1.2, 1.2, Rgb(200, 230, 255));
  }, 4);
  add(5, kTileFastSparkle, [](Canvas& c, int x, int y, Noise&) {
    const int f = (x / 16) % 4;
    // The sparkle crosses the tile from its lower left to its upper right, 3 pixels each way per
    // frame.
    const int sx = x + 3 + 3 * f, sy = y + 12 - 3 * f;
    c.Rect(sx - 2, sy, 5, 1, kWhite);
    c.Rect(sx, sy - 2, 1, 5, kWhite);
  }, 4);
  // Slot 166: high decorations.
  add(6, kTileBranches, [](Canvas& c, int x, int y, Noise&) {
    c.Line(x, y + 4, x + 15, y + 10, 2, Rgb(100, 70, 40));
    c.Ellipse(x + 4, y + 4, 4, 3, Rgb(60, 140, 60));
    c.Ellipse(x + 12, y + 9, 4, 3, Rgb(60, 140, 60));
  });
  add(6, kTileBanner, [](Canvas& c, int x, int y, Noise&) {
    c.Rect(x + 3, y, 10, 13, Rgb(170, 40, 60));
    c.Triangle(x + 3, y + 13, x + 13, y + 13, x + 8, y + 16, Rgb(170, 40, 60));
    c.Rect(x + 6, y + 4, 4, 4, Rgb(240, 200, 70));
  });
  // Slot 167: light and mist (drawn half transparent).
  add(7, kTileMist, [](Canvas& c, int x, int y, Noise&) { c.Rect(x, y, 16, 16, Rgb(230, 236, 250)); });
  return t;
}

Canvas DrawTileSheet(int sheet) {
  int rows = 1;
  const std::vector<TileDef> defs = TileDefs();
  // The sheet is as tall as its lowest used row needs, and at least one row. The picture's height
  // follows from the list, so a tile in a new row makes it grow without a change here.
  for (const TileDef& d : defs)
    if (d.sheet == sheet) rows = std::max(rows, ((d.value >> 8) & 255) + 1);
  Canvas cv(kWidth, 16 * rows);
  // One random sequence for the whole sheet. Adding a tile in the middle of the list changes the
  // speckles of the tiles after it on this sheet, but leaves the other sheets as they are.
  Noise noise(static_cast<std::uint32_t>(sheet) + 101u);
  for (const TileDef& d : defs) {
    if (d.sheet != sheet) continue;
    for (int f = 0; f < d.frames; ++f) {
      // Value 0x0104 is column 4, row 1; its third frame, f = 2, goes to (96, 16). The columns to
      // the right of an animated tile must therefore be free.
      const int x = 16 * ((d.value & 255) + f), y = 16 * ((d.value >> 8) & 255);
      cv.Clip(x, y, 16, 16);
      d.paint(cv, x, y, noise);
      cv.ClearClip();
    }
  }
  return cv;
}

// ---------------------------------------------------------------------------
// Battle backgrounds (slots 280-295): one 432 x 256 cell at (0, 0).

// The battle backgrounds by index (the index of the map's settings): 0 the
// town's outskirts, 1 the forest (the forest, the fields round it and the
// snowfield fight here), 2 a cave (the caves, the shadow man's hall
// included), 3 the tower's hall; 4-7 variations, 8-15 the same by night.
struct BackgroundScene {
  Colour skyTop, skyLow, far, ground, groundFar;
  int kind;  // 0 hills, 1 trees, 2 cave, 3 pillars
  const char* what;
};
constexpr BackgroundScene kBackgroundScenes[8] = {
    {Rgb(110, 170, 240), Rgb(210, 230, 250), Rgb(120, 160, 120), Rgb(110, 170, 80), Rgb(150, 190, 110), 0, "town"},
    {Rgb(60, 100, 80), Rgb(120, 170, 130), Rgb(40, 90, 50), Rgb(70, 120, 60), Rgb(90, 140, 80), 1, "forest"},
    {Rgb(30, 24, 30), Rgb(70, 60, 60), Rgb(60, 50, 48), Rgb(90, 80, 72), Rgb(70, 62, 56), 2, "cave"},
    {Rgb(40, 30, 50), Rgb(90, 70, 90), Rgb(110, 100, 120), Rgb(120, 110, 120), Rgb(100, 90, 100), 3, "tower"},
    {Rgb(230, 150, 90), Rgb(250, 220, 160), Rgb(190, 140, 100), Rgb(220, 190, 130), Rgb(235, 210, 160), 0, "hills"},
    {Rgb(20, 24, 60), Rgb(60, 70, 120), Rgb(40, 50, 80), Rgb(60, 80, 70), Rgb(80, 100, 90), 1, "forest"},
    {Rgb(180, 200, 230), Rgb(240, 245, 255), Rgb(200, 210, 230), Rgb(236, 240, 250), Rgb(220, 228, 240), 0, "snow"},
    {Rgb(70, 130, 220), Rgb(190, 220, 250), Rgb(120, 130, 170), Rgb(140, 180, 90), Rgb(170, 200, 120), 0, "plains"},
};

// n runs from 0 to 15: the remainder by 8 picks the scene and 8 or more makes it night. n also
// feeds the random seed and the waves of the hills, so the night version is not the same picture
// darkened. Painted from the back: sky, scenery, stars, then the ground.
Canvas DrawBattleBackground(int n) {
  const BackgroundScene& s = kBackgroundScenes[n % 8];
  const bool night = n >= 8;
  Canvas cv(kWidth, 256);
  cv.Clip(0, 0, 432, 256);  // the battle reads this cell only
  Noise noise(static_cast<std::uint32_t>(n) + 7u);
  const int horizon = 112;
  for (int y = 0; y < horizon; ++y) cv.Rect(0, y, 432, 1, Shade(Mix(s.skyTop, s.skyLow, y / double(horizon)), night ? 0.55 : 1.0));
  if (s.kind == 0) {
    for (int i = 0; i < 432; ++i) {
      // Two sine waves on a base of 24 give heights between 2 and 46, so the hills never sink
      // below the horizon.
      const double h = 24 + 14 * std::sin(i * 0.021 + n) + 8 * std::sin(i * 0.057 + 2 * n);
      cv.Rect(i, static_cast<int>(horizon - h), 1, static_cast<int>(h), s.far);
    }
    for (int k = 0; k < 4; ++k) cv.Ellipse(40 + noise.Below(360), 20 + noise.Below(40), 22 + noise.Below(14), 7, Mix(s.skyLow, kWhite, 0.6));
  } else if (s.kind == 1) {
    for (int k = 0; k < 26; ++k) {
      // One tree every 17 pixels with up to 8 of scatter, 50 to 89 high, which covers the width
      // with overlapping crowns.
      const double tx = k * 17 + noise.Below(9), th = 50 + noise.Below(40);
      cv.Rect(static_cast<int>(tx) - 2, horizon - 20, 5, 20, Shade(s.far, 0.6));
      cv.Triangle(tx - 14, horizon - 14, tx + 14, horizon - 14, tx, horizon - th, s.far);
    }
  } else if (s.kind == 2) {
    for (int i = 0; i < 432; ++i) {
      // The rock hangs from the top edge, between 4 and 56 pixels deep.
      const double h = 30 + 16 * std::sin(i * 0.05 + n) + 10 * std::sin(i * 0.13);
      cv.Rect(i, 0, 1, static_cast<int>(h), Shade(s.far, 0.7));
    }
    for (int k = 0; k < 12; ++k) {
      const double x = noise.Below(432);
      cv.Triangle(x - 6, 20, x + 6, 20, x, 40 + noise.Below(30), Shade(s.far, 0.8));
    }
  } else {
    for (int k = 0; k < 6; ++k) {
      // Six pillars 76 pixels apart. The last ends at 20 + 380 + 22 = 422, inside the 432-pixel
      // cell.
      const int px = 20 + k * 76;
      cv.Rect(px, 10, 22, horizon - 10, s.far);
      cv.Rect(px + 3, 10, 4, horizon - 10, Mix(s.far, kWhite, 0.3));
      cv.Rect(px - 4, 6, 30, 8, Shade(s.far, 0.8));
    }
  }
  if (night)
    for (int k = 0; k < 40; ++k) {
      const int x = noise.Below(432), y = noise.Below(60);
      // Stars keep off pixels that have exactly the scenery's colour, so they do not show on the
      // hills or trees in front of the sky.
      if (cv.At(x, y) != s.far) cv.Put(x, y, kWhite);
    }
  for (int y = horizon; y < 256; ++y) {
    // 0 at the horizon and nearly 1 at the bottom edge, so the ground passes from its far to its
    // near colour.
    const double t = (y - horizon) / double(256 - horizon);
    cv.Rect(0, y, 432, 1, Shade(Mix(s.groundFar, s.ground, t), night ? 0.6 : 1.0));
  }
  for (int k = 0; k < 160; ++k) {
    const int y = horizon + 4 + noise.Below(256 - horizon - 4);
    // Strokes get longer the nearer they are: 2 pixels at the horizon and 13 in the last row. That
    // gives the flat ground its depth.
    const int len = 2 + (y - horizon) / 12;
    cv.Rect(noise.Below(432), y, len, 1, Shade(s.ground, night ? 0.45 : 0.8));
  }
  return cv;
}

// ---------------------------------------------------------------------------
// Monsters. A sheet holds one size type per quadrant (quadrant = size type)
// and each monster's acting frame beside it.

struct MonsterColours { Colour body, dark, light, eye; };

// Draws monster number kind (0 to 9) into the cell, with its parts measured from the middle cx and
// the ground line base. The acting frame is the same figure moved 4 pixels left with red eyes and
// one part changed, such as a raised claw, and it has to fit the same cell because of the clip.
void DrawMonster(Canvas& cv, int kind, int x, int y, int w, int h, const MonsterColours& m, bool acting) {
  cv.Clip(x, y, w, h);
  const double cx = x + w / 2.0 + (acting ? -4 : 0), base = y + h - 4;
  const Colour eye = acting ? Rgb(255, 80, 60) : m.eye;
  // Both eyes at once: whites gap pixels either side of (ex, ey), pupils a little left of their
  // middle, the way the monsters look.
  auto eyes = [&](double ex, double ey, double gap, double r) {
    cv.Ellipse(ex - gap, ey, r, r * 1.2, kWhite);
    cv.Ellipse(ex + gap, ey, r, r * 1.2, kWhite);
    cv.Ellipse(ex - gap - r * 0.3, ey, r * 0.5, r * 0.6, eye);
    cv.Ellipse(ex + gap - r * 0.3, ey, r * 0.5, r * 0.6, eye);
  };
  switch (kind) {
    case 0: {  // slime
      // Acting squashes the slime: the width is multiplied and the height divided by 1.15, so 22
      // by 16 becomes about 25 by 14.
      const double sq = acting ? 1.15 : 1.0;
      cv.Ellipse(cx, base - 14 / sq, 22 * sq, 16 / sq, m.body);
      cv.Triangle(cx - 10, base - 24, cx + 6, base - 24, cx - 4, base - 44 / sq, m.body);
      cv.Ellipse(cx - 9, base - 22, 5, 4, m.light);
      eyes(cx - 2, base - 16, 7, 3.5);
      break;
    }
    case 1: {  // bat
      const double flap = acting ? -10 : 6;
      const double by = base - 36;
      cv.Triangle(cx - 4, by, cx - 28, by - 8 + flap, cx - 22, by + 12, m.dark);
      cv.Triangle(cx + 4, by, cx + 28, by - 8 + flap, cx + 22, by + 12, m.dark);
      cv.Ellipse(cx, by, 10, 11, m.body);
      cv.Triangle(cx - 8, by - 8, cx - 3, by - 9, cx - 7, by - 17, m.body);
      cv.Triangle(cx + 8, by - 8, cx + 3, by - 9, cx + 7, by - 17, m.body);
      eyes(cx - 1, by - 2, 4, 2.5);
      break;
    }
    case 2: {  // mushroom
      cv.Rect(static_cast<int>(cx) - 7, static_cast<int>(base) - 22, 14, 22, Rgb(236, 224, 200));
      cv.Ellipse(cx, base - 28, 22, 14, m.body);
      for (int k = 0; k < 4; ++k) cv.Ellipse(cx - 14 + k * 9, base - 32 + (k % 2) * 5, 3, 2.5, m.light);
      eyes(cx - 2, base - 12, 4, 2.5);
      break;
    }
    case 3: {  // rat
      cv.Ellipse(cx + 4, base - 12, 18, 11, m.body);
      cv.Ellipse(cx - 14, base - 16, 10, 8, m.body);
      cv.Ellipse(cx - 10, base - 26, 5, 5, m.light);
      cv.Line(cx + 20, base - 8, cx + 30, base - 22, 2, m.dark);
      cv.Ellipse(cx - 22, base - 15, 2, 2, m.dark);
      eyes(cx - 16, base - 19, 2.5, 2);
      break;
    }
    case 4: {  // snake (wide)
      for (int k = 0; k < 40; ++k) {
        // t runs from the tail at the right to the neck at the left. The body waves once, rises by
        // 18 and gets thinner; the colour changes every three discs.
        const double t = k / 39.0;
        const double sx = cx + 44 - t * 70, sy = base - 10 - 8 * std::sin(t * kPi * 2.0) - t * 18;
        cv.Ellipse(sx, sy, 8 - t * 2, 7 - t, k % 6 < 3 ? m.body : m.dark);
      }
      cv.Ellipse(cx - 30, base - 36 - (acting ? 8 : 0), 11, 9, m.body);
      cv.Line(cx - 40, base - 32 - (acting ? 8 : 0), cx - 48, base - 30, 1.5, Rgb(220, 60, 60));
      eyes(cx - 32, base - 40 - (acting ? 8 : 0), 3, 2.2);
      break;
    }
    case 5: {  // wolf (wide)
      cv.Ellipse(cx + 10, base - 26, 30, 14, m.body);
      for (int k = 0; k < 4; ++k) cv.Rect(static_cast<int>(cx) - 14 + k * 14 + (acting ? -3 : 0), static_cast<int>(base) - 18, 6, 18, m.dark);
      cv.Ellipse(cx - 24, base - 38, 13, 11, m.body);
      cv.Triangle(cx - 36, base - 38, cx - 48, base - 32, cx - 34, base - 30, m.body);
      cv.Triangle(cx - 26, base - 46, cx - 18, base - 46, cx - 20, base - 58, m.dark);
      cv.Line(cx + 38, base - 30, cx + 50, base - 44, 4, m.dark);
      eyes(cx - 28, base - 40, 4, 2.2);
      break;
    }
    case 6: {  // crab (wide)
      cv.Ellipse(cx, base - 24, 30, 16, m.body);
      cv.Ellipse(cx - 6, base - 30, 12, 6, m.light);
      for (int k = -1; k <= 1; k += 2) {
        const double clawY = base - 44 - (acting ? 8 : 0);
        cv.Line(cx + k * 24, base - 28, cx + k * 40, clawY, 4, m.dark);
        cv.Ellipse(cx + k * 42, clawY - 4, 8, 6, m.body);
        // The slit is cut out with kClear after the claw, and gives it two fingers.
        cv.Rect(static_cast<int>(cx + k * 42) - 1, static_cast<int>(clawY) - 10, 3, 7, kClear);
        for (int j = 0; j < 3; ++j) cv.Line(cx + k * (14 + 8 * j), base - 14, cx + k * (22 + 9 * j), base - 2, 2.5, m.dark);
      }
      eyes(cx, base - 40, 7, 3);
      break;
    }
    case 7: {  // ghost (tall)
      // Measured from the top of the cell and not from the ground line, so the ghost floats, and
      // rises 6 pixels when it acts.
      const double gy = y + 50 + (acting ? -6 : 0);
      cv.Ellipse(cx, gy, 22, 24, m.light);
      cv.Rect(static_cast<int>(cx) - 22, static_cast<int>(gy), 44, 60, m.light);
      for (int k = 0; k < 4; ++k) cv.Triangle(cx - 22 + k * 11, gy + 60, cx - 11 + k * 11, gy + 60, cx - 16 + k * 11, gy + 74, m.light);
      cv.Line(cx - 20, gy + 20, cx - 34, gy + 36 - (acting ? 16 : 0), 6, m.light);
      cv.Ellipse(cx - 8, gy - 2, 5, 7, m.dark);
      cv.Ellipse(cx + 8, gy - 2, 5, 7, m.dark);
      cv.Ellipse(cx, gy + 16, 6, 4, m.dark);
      break;
    }
    case 8: {  // treant (tall)
      cv.Rect(static_cast<int>(cx) - 12, static_cast<int>(base) - 90, 24, 90, Rgb(120, 80, 46));
      cv.Rect(static_cast<int>(cx) - 8, static_cast<int>(base) - 88, 3, 84, Rgb(150, 104, 64));
      cv.Ellipse(cx, y + 44, 30, 34, m.body);
      cv.Ellipse(cx - 10, y + 34, 10, 8, m.light);
      cv.Line(cx - 10, base - 70, cx - 30, base - 90 - (acting ? 14 : 0), 5, Rgb(120, 80, 46));
      eyes(cx, base - 70, 6, 3);
      cv.Rect(static_cast<int>(cx) - 6, static_cast<int>(base) - 56, 12, 3, Rgb(60, 30, 20));
      break;
    }
    // Also catches any number above 9, though DrawMonsterSheet passes 9 at most.
    default: {  // dragon (big)
      cv.Ellipse(cx + 14, base - 46, 36, 30, m.body);
      cv.Ellipse(cx + 14, base - 38, 22, 18, m.light);
      cv.Triangle(cx + 24, base - 70, cx + 62, base - 130, cx + 56, base - 60, m.dark);
      cv.Triangle(cx + 4, base - 70, cx + 30, base - 140, cx + 40, base - 66, m.dark);
      cv.Line(cx - 6, base - 66, cx - 26, base - 108, 14, m.body);
      cv.Ellipse(cx - 32, base - 114 + (acting ? 6 : 0), 18, 13, m.body);
      cv.Triangle(cx - 46, base - 110, cx - 62, base - 100 + (acting ? 6 : 0), cx - 42, base - 102, m.body);
      cv.Triangle(cx - 30, base - 124, cx - 22, base - 126, cx - 20, base - 142, m.dark);
      if (acting) cv.Triangle(cx - 60, base - 100, cx - 64, base - 84, cx - 46, base - 96, Rgb(255, 150, 40));
      for (int k = 0; k < 2; ++k) cv.Rect(static_cast<int>(cx) - 8 + 34 * k, static_cast<int>(base) - 20, 12, 20, m.dark);
      cv.Line(cx + 46, base - 30, cx + 62, base - 6, 7, m.body);
      eyes(cx - 36, base - 118 + (acting ? 6 : 0), 4, 2.6);
      break;
    }
  }
  cv.Outline(x, y, w, h, kInk);
  cv.ClearClip();
}

// The order of the sets has to match the colour names in DemoMonsterLooks.
const MonsterColours& SheetColours(int sheet) {
  static constexpr MonsterColours kSets[4] = {
      {Rgb(90, 190, 90), Rgb(40, 110, 50), Rgb(170, 240, 160), Rgb(40, 40, 60)},
      {Rgb(210, 80, 70), Rgb(130, 40, 40), Rgb(250, 170, 140), Rgb(40, 30, 30)},
      {Rgb(80, 130, 220), Rgb(40, 60, 140), Rgb(170, 210, 250), Rgb(30, 30, 60)},
      {Rgb(150, 90, 190), Rgb(80, 40, 110), Rgb(220, 180, 250), Rgb(250, 230, 80)},
  };
  return kSets[sheet % 4];
}

// Cell of a size type and variant inside its quadrant.
void MonsterCell(int sizeType, int variant, int& x, int& y, int& w, int& h) {
  static constexpr int kSize[4][2] = {{64, 80}, {128, 80}, {64, 160}, {128, 160}};
  // Places the variants inside a quadrant of 256 x 256, leaving room on the right of each for the
  // acting frame. A size type has 4, 3, 2 or 1 variants; the remaining entries are just filling.
  static constexpr int kOffset[4][4][2] = {
      {{0, 0}, {128, 0}, {0, 80}, {128, 160}},
      {{0, 0}, {0, 80}, {0, 160}, {0, 0}},
      {{0, 0}, {128, 0}, {0, 0}, {0, 0}},
      {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
  };
  w = kSize[sizeType][0];
  h = kSize[sizeType][1];
  // Size types 0 and 1 take the upper quadrants, 2 and 3 the lower. Type 1, variant 2 is at (256,
  // 160), 128 x 80, with its acting frame at x 384.
  x = (sizeType % 2) * 256 + kOffset[sizeType][variant][0];
  y = (sizeType / 2) * 256 + kOffset[sizeType][variant][1];
}

Canvas DrawMonsterSheet(int sheet) {
  Canvas cv(kWidth, kWidth);
  for (const DemoMonsterLook& m : DemoMonsterLooks()) {
    if (m.picture != sheet) continue;
    int x, y, w, h;
    MonsterCell(m.sizeType, m.variant, x, y, w, h);
    // Turns size type and variant into DrawMonster's number: the four small ones are 0 to 3, the
    // three wide ones 4 to 6, the two tall ones 7 and 8, and the big one 9. The wolf, type 1 and
    // variant 1, is 5.
    const int kind = m.sizeType == 0 ? m.variant : m.sizeType == 1 ? 4 + m.variant : m.sizeType == 2 ? 7 + m.variant : 9;
    // The same as the cell's width, so the acting frame is directly beside the resting one.
    const int actX = m.sizeType % 2 ? 128 : 64;
    DrawMonster(cv, kind, x, y, w, h, SheetColours(sheet), false);
    DrawMonster(cv, kind, x + actX, y, w, h, SheetColours(sheet), true);
  }
  return cv;
}

// ---------------------------------------------------------------------------
// Title pictures and the picture scene.

// Title background (slot 0): a night sky that repeats vertically (the title
// scrolls it without a seam).
Canvas DrawTitleBackground() {
  Canvas cv(kWidth, 256);
  for (int y = 0; y < 256; ++y) {
    // One full wave over the 256 rows, so the last row leads back to the first.
    const double t = 0.5 + 0.5 * std::sin(y * 2 * kPi / 256.0);
    cv.Rect(0, y, kWidth, 1, Mix(Rgb(16, 20, 64), Rgb(48, 40, 110), t));
  }
  Noise n(42);
  for (int k = 0; k < 6; ++k) {
    const double cx = n.Below(512), cy = n.Below(256), rx = 40 + n.Below(40);
    // Each cloud is drawn three times, a picture height apart. One that crosses the top edge goes
    // on at the bottom, and the other way round.
    for (int dy = -256; dy <= 256; dy += 256) cv.Ellipse(cx, cy + dy, rx, 9, Rgb(70, 64, 140));
  }
  for (int k = 0; k < 220; ++k) {
    const int x = n.Below(512), y = n.Below(256);
    const Colour c = k % 7 == 0 ? Rgb(255, 240, 180) : k % 3 ? Rgb(200, 210, 255) : kWhite;
    cv.Put(x, y, c);
    if (k % 11 == 0) {
      cv.Put(x - 1, y, c);
      cv.Put(x + 1, y, c);
      // Adding 255 and taking the remainder is one row up with the wrap from row 0 to row 255.
      // Left and right are not wrapped, as the picture only scrolls upright; Put drops what falls
      // outside.
      cv.Put(x, (y + 255) % 256, c);
      cv.Put(x, (y + 1) % 256, c);
    }
  }
  return cv;
}

// Slot 2: the logo (0, 0, 160, 48), the menu words (160, 0 / 160, 32,
// 96 x 32), the loading label (256, 0, 256, 44) and the loading picture
// (0, 256, 512, 256).
Canvas DrawTitleSheet() {
  Canvas cv(kWidth, kWidth);
  DrawLabel(cv, 0, 0, 160, 48, "Tamsi", 5, Rgb(255, 236, 140), Rgb(230, 150, 40));
  // The words sit in the top of their cells: the title's cursor bar runs
  // under the chosen one, whatever its bob.
  DrawLabel(cv, 160, 0, 96, 16, "NEW GAME", 2, kWhite, Rgb(190, 200, 240));
  DrawLabel(cv, 160, 32, 96, 16, "CONTINUE", 2, kWhite, Rgb(190, 200, 240));
  DrawLabel(cv, 256, 0, 256, 44, "NOW LOADING", 3, kWhite, Rgb(170, 190, 230));
  for (int y = 256; y < 512; ++y) cv.Rect(0, y, kWidth, 1, Mix(Rgb(8, 8, 24), Rgb(24, 20, 56), (y - 256) / 255.0));
  // A crest: a ring with a sword through it, below the loading label (which
  // the title centres on source x 261 of this picture, shown three times
  // enlarged).
  const int cx = 261, cy = 170 + 256;
  // A full disc with a smaller, dark one on top leaves a ring 10 pixels wide. The sword goes on
  // after both.
  cv.Ellipse(cx, cy, 56, 56, Rgb(200, 160, 60));
  cv.Ellipse(cx, cy, 46, 46, Rgb(20, 18, 48));
  cv.Rect(cx - 4, cy - 60, 8, 112, Rgb(210, 215, 230));
  cv.Triangle(cx - 4, cy + 52, cx + 4, cy + 52, cx, cy + 64, Rgb(210, 215, 230));
  cv.Rect(cx - 22, cy - 36, 44, 8, Rgb(240, 200, 70));
  // The grip is painted over the upper end of the blade's rectangle, above the guard, so the sword
  // points down.
  cv.Rect(cx - 3, cy - 56, 6, 20, Rgb(90, 50, 30));
  return cv;
}

// Slot 3: the picture scene, a sunrise over the hills (512 x 256, shown
// three times enlarged; about 416 x 240 of it is on screen).
Canvas DrawPictureScene() {
  Canvas cv(kWidth, 256);
  for (int y = 0; y < 256; ++y) cv.Rect(0, y, kWidth, 1, Mix(Rgb(60, 90, 180), Rgb(255, 190, 120), y / 170.0));
  cv.Ellipse(208, 150, 34, 34, Rgb(255, 236, 170));
  for (int i = 0; i < kWidth; ++i) {
    const double h1 = 70 + 14 * std::sin(i * 0.02) + 6 * std::sin(i * 0.07);
    const double h2 = 40 + 10 * std::sin(i * 0.03 + 1.5);
    // The far hills go first and the near green ones over their lower part, column by column.
    cv.Rect(i, static_cast<int>(256 - h1 - 30), 1, static_cast<int>(h1 + 30), Rgb(110, 90, 130));
    cv.Rect(i, static_cast<int>(256 - h2), 1, static_cast<int>(h2), Rgb(60, 110, 70));
  }
  // The party watching the sun.
  for (int k = 0; k < 4; ++k) {
    // The first four of the party, each in the look of its other sheets, seen from behind and
    // standing still.
    Look l = CharacterLook(40 + k);
    const int cx = 150 + k * 36;
    cv.Clip(cx - 16, 150, 32, 80);
    DrawWalker(cv, cx, 150, l, 1, 0, 0);
    cv.Outline(cx - 16, 150, 32, 80, kInk);
    cv.ClearClip();
  }
  DrawLabel(cv, 100, 14, 216, 40, "THE END", 4, kWhite, Rgb(255, 220, 160));
  return cv;
}

// ---------------------------------------------------------------------------
// Names.

const std::vector<std::u16string>& NameTable() {
  static const std::vector<std::u16string> table = [] {
    // 424 slots, all pointing to the empty picture to begin with, so a slot nothing is assigned to
    // still names a file that exists.
    std::vector<std::u16string> t(424, kDemoNullPicture);
    t[0] = u"grp\\title0.png";
    t[2] = u"grp\\title1.png";
    t[3] = u"grp\\scene0.png";
    t[5] = u"grp\\window.png";
    for (int c = 0; c < 48; ++c) {
      t[24 + c] = DemoCharacterPicture(c);
      t[72 + c] = DemoBattleSheet(c);
    }
    t[120] = kDemoInterfaceSheet;
    t[121] = u"grp\\weapon.png";
    t[125] = u"grp\\hitmark.png";
    t[129] = u"grp\\effect.png";
    t[131] = u"grp\\face.png";
    for (int k = 0; k < 8; ++k) t[160 + k] = kDemoTileSheets[k];
    // Slots 185 to 279 show their own file where someone on the maps is drawn in them, and
    // otherwise repeat the common NPC pictures in turn.
    for (int e = 185; e < 280; ++e)
      t[e] = SlotHasItsOwnPeople(e) ? DemoNumberedName(u"grp\\sht", e, u".png")
                                    : DemoNpcPicture((e - 185) % kDemoNpcPictureCount);
    // Must come after the loop, which has already put another name into this slot.
    t[184 + kDemoChestSheet / 2] = u"grp\\chest.png";
    for (int b = 0; b < 16; ++b) t[280 + b] = DemoBattleBackground(b);
    for (int p = 0; p < kDemoMonsterSheetCount; ++p) t[296 + p] = DemoMonsterSheet(p);
    t[296 + kDemoHumanoidPicture] = DemoHumanoidSheet();
    return t;
  }();
  // The table lives until the program ends, so the pointers that DemoPictureName gives out stay
  // valid.
  return table;
}

}  // namespace

// This name and those below are used both for the slots and for the files to draw, so a changed
// pattern keeps the two together.
std::u16string DemoCharacterPicture(int c) { return DemoNumberedName(u"grp\\chr", c, u".png"); }
std::u16string DemoBattleSheet(int c) { return DemoNumberedName(u"grp\\btl", c, u".png"); }
std::u16string DemoNpcPicture(int k) { return DemoNumberedName(u"grp\\npc", k, u".png"); }
std::u16string DemoBattleBackground(int n) { return DemoNumberedName(u"grp\\bg", n, u".png"); }
std::u16string DemoMonsterSheet(int p) { return DemoNumberedName(u"grp\\mon", p, u".png"); }
std::u16string DemoHumanoidSheet() { return DemoNumberedName(u"grp\\mon", kDemoHumanoidPicture, u".png"); }

// Tells whether the sheet behind a map layer has a picture for this value. For an animated tile
// only the value of its first frame counts; those of its other frames answer false.
bool DemoTileDrawn(int layer, std::uint16_t value) {
  static constexpr int kSheetOfLayer[17] = {0, 1, 3, 2, 0, 1, 3, 2, 3, 3, 4, 5, 7, 6, 7, 7, 7};
  if (layer < 0 || layer > 16) return false;
  // Kept between calls, because building the list creates a painter object for each tile.
  static const std::vector<TileDef> defs = TileDefs();
  for (const TileDef& d : defs)
    if (d.sheet == kSheetOfLayer[layer] && d.value == value) return true;
  return false;
}

// A night scene has the name of its day scene. Outside 0 to 15 the answer is an empty string, not
// null, so it can be printed as it is.
const char* DemoBattleBackgroundScene(int n) { return n >= 0 && n < 16 ? kBackgroundScenes[n % 8].what : ""; }

const std::vector<DemoMonsterLook>& DemoMonsterLooks() {
  static const std::vector<DemoMonsterLook> looks = [] {
    static constexpr const char* kWhat[10] = {"slime", "bat", "mushroom", "rat", "snake", "wolf", "crab", "ghost", "treant", "dragon"};
    // The three tables are read together, one column per monster. Size and variant have to lead
    // DrawMonsterSheet to the figure named in kWhat: the crab's 1 and 2 give 4 + 2 = 6.
    static constexpr int kSize[10] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 3};
    static constexpr int kVariant[10] = {0, 1, 2, 3, 0, 1, 2, 0, 1, 0};
    // The colours of SheetColours, sheet by sheet.
    static constexpr const char* kColour[kDemoMonsterSheetCount] = {"green", "red", "blue", "violet"};
    std::vector<DemoMonsterLook> v;
    // Ten entries for each sheet, in order, so entry 24 is the fifth of sheet 2, the blue snake.
    for (int p = 0; p < kDemoMonsterSheetCount; ++p)
      for (int k = 0; k < 10; ++k) v.push_back({p, kSize[k], kSize[k], kVariant[k], kWhat[k], kColour[p]});
    return v;
  }();
  return looks;
}

const char16_t* DemoPictureName(int entry) {
  // Null tells the caller that there is no such entry. The upper bound is the table's last index.
  if (entry < 0 || entry > 423) return nullptr;
  return NameTable()[static_cast<std::size_t>(entry)].c_str();
}

// Writes a UTF-16 text with a byte order mark in which each name takes the same space: 16 units
// and a line end, 36 bytes in all. Name i therefore starts at byte 2 + 36 i. Shorter names are
// filled up with zeros, longer ones are cut at 16 units, and one of exactly 16 has no zero behind
// it.
bool WriteDemoFixedNames(const std::string& path, const std::vector<std::u16string>& names) {
  std::vector<unsigned char> bytes = {0xFF, 0xFE};
  for (const std::u16string& name : names) {
    for (std::size_t u = 0; u < 16; ++u) {
      const char16_t c = u < name.size() ? name[u] : 0;
      // Low byte first, as the mark FF FE at the start announces.
      bytes.push_back(static_cast<unsigned char>(c & 0xFF));
      bytes.push_back(static_cast<unsigned char>(c >> 8));
    }
    for (unsigned char b : {0x0D, 0x00, 0x0A, 0x00}) bytes.push_back(b);
  }
  std::error_code ec;
  // The error code is not looked at here; the result comes from WriteDemoFile alone.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return WriteDemoFile(path, bytes);
}

// Run before anything is drawn. It compares each pair of met people once, then makes sure that
// each sheet in the table shows somebody from MetPeople. Without the second check a wrong id would
// go unnoticed, since CharacterLook falls back to PersonLook.
bool CheckDemoPeople() {
  const std::map<int, Look>& people = MetPeople();
  for (auto a = people.begin(); a != people.end(); ++a)
    for (auto b = std::next(a); b != people.end(); ++b)
      if (SameLook(a->second, b->second)) {
        std::fprintf(stderr, "make_demo_data: people %d and %d look alike\n", a->first, b->first);
        return false;
      }
  for (const SheetPerson& p : kSheetPeople)
    if (!people.count(p.person)) {
      std::fprintf(stderr, "make_demo_data: sheet %d shows person %d, who has no look of their own\n", p.sheet, p.person);
      return false;
    }
  return true;
}

// -1 means that the sheet has nobody of its own and shows a common figure.
int DemoSheetPerson(int sheet) {
  for (const SheetPerson& p : kSheetPeople)
    if (p.sheet == sheet) return p.person;
  return -1;
}

// Collects the jobs, creates the folders, and leaves it to BuildDemoFilesCached to call draw.
// False as soon as a check, a folder or a file fails.
bool BuildDemoPictures(const std::string& dataDir) {
  // Stops before any folder or file is touched, so a mistake in the people tables leaves existing
  // data as it was.
  if (!CheckDemoPeople()) return false;
  // One job per picture file; each draws and writes its own canvas.
  std::vector<std::pair<std::u16string, std::function<Canvas()>>> jobs;
  jobs.emplace_back(kDemoNullPicture, [] { return Canvas(kWidth, 16); });
  jobs.emplace_back(u"grp\\title0.png", DrawTitleBackground);
  jobs.emplace_back(u"grp\\title1.png", DrawTitleSheet);
  jobs.emplace_back(u"grp\\scene0.png", DrawPictureScene);
  jobs.emplace_back(u"grp\\window.png", DrawWindowSkins);
  jobs.emplace_back(kDemoInterfaceSheet, DrawInterfaceSheet);
  jobs.emplace_back(u"grp\\weapon.png", DrawWeaponSheet);
  jobs.emplace_back(u"grp\\hitmark.png", DrawHitSheet);
  jobs.emplace_back(u"grp\\effect.png", DrawParticleSheet);
  jobs.emplace_back(u"grp\\face.png", [] {
    Canvas cv(kWidth, 480);
    // Eight faces a row and six rows, in the left half of the picture. Character 10 is at (64,
    // 80).
    for (int c = 0; c < 48; ++c) DrawFace(cv, 32 * (c % 8), 80 * (c / 8), CharacterLook(c));
    return cv;
  });
  for (int c = 0; c < 48; ++c) {
    // c is captured by value, here and in the jobs below, because the job runs after the loop has
    // ended.
    jobs.emplace_back(DemoCharacterPicture(c), [c] {
      // Only the left half: a character picture can be the leader's in slot
      // 184, whose right half is sheet 1, the sheet the map scripts use to
      // hide an object.
      Canvas cv(kWidth, 480);
      DrawFieldSheet(cv, 0, CharacterLook(c));
      return cv;
    });
    jobs.emplace_back(DemoBattleSheet(c), [c] {
      Canvas cv(kWidth, kWidth);
      // The id also picks the pose-table row, so each character's hand fits the way that character
      // swings.
      DrawBattleSheet(cv, CharacterLook(c), c);
      return cv;
    });
  }
  for (int k = 0; k < kDemoNpcPictureCount; ++k)
    jobs.emplace_back(DemoNpcPicture(k), [k] {
      Canvas cv(kWidth, 480);
      DrawFieldSheet(cv, 0, NpcLook(k, 0));
      DrawFieldSheet(cv, 256, NpcLook(k, 1));
      return cv;
    });
  for (int s = 0; s < 8; ++s) jobs.emplace_back(kDemoTileSheets[s], [s] { return DrawTileSheet(s); });
  for (int b = 0; b < 16; ++b) jobs.emplace_back(DemoBattleBackground(b), [b] { return DrawBattleBackground(b); });
  for (int p = 0; p < kDemoMonsterSheetCount; ++p) jobs.emplace_back(DemoMonsterSheet(p), [p] { return DrawMonsterSheet(p); });
  // The same range and the same test as in NameTable, so a file is drawn for each name the table
  // gives out.
  for (int e = 185; e < 280; ++e)
    if (SlotHasItsOwnPeople(e))
      jobs.emplace_back(DemoNumberedName(u"grp\\sht", e, u".png"), [e] {
        Canvas cv(kWidth, 480);
        // Slot e holds sheets 2 (e - 184) and the next one: 86 and 87 for slot 227. A half without
        // a person of its own gets the common figure from SheetLook.
        DrawFieldSheet(cv, 0, SheetLook(2 * (e - 184)));
        DrawFieldSheet(cv, 256, SheetLook(2 * (e - 184) + 1));
        return cv;
      });
  jobs.emplace_back(u"grp\\chest.png", [] {
    Canvas cv(kWidth, 480);
    // Left half for the chest, right half for the sheet after it, which is how SheetLook and the
    // slot table count even and odd sheets.
    DrawChestSheet(cv, 0);
    DrawFieldSheet(cv, 256, SheetLook(kDemoChestSheet + 1));
    return cv;
  });
  // The humanoid enemy is the shadow man, the one person the demo fights.
  jobs.emplace_back(DemoHumanoidSheet(), [] {
    Canvas cv(kWidth, kWidth);
    // Row 0, because an enemy's swing follows that row of the pose tables and not the row of the
    // character's id.
    DrawBattleSheet(cv, CharacterLook(33), 0);
    return cv;
  });

  std::error_code ec;
  // The folders are made before the jobs start, since fopen does not create them. One that already
  // exists is no error.
  for (const char* folder : {"grp", "scn"}) {
    std::filesystem::create_directories(std::filesystem::path(dataDir) / folder, ec);
    if (ec) {
      std::fprintf(stderr, "make_demo_data: cannot create %s/%s: %s\n", dataDir.c_str(), folder, ec.message().c_str());
      return false;
    }
  }
  const std::vector<std::u16string>& t = NameTable();
  // The table is cut in two: slots 0 to 159 go to the common list and 160 to 183 to the map list.
  // Later slots are in neither of the two.
  const std::vector<std::u16string> base(t.begin(), t.begin() + 160), map(t.begin() + 160, t.begin() + 184);
  // Captures by reference, so it may only be called while this function is still running.
  auto draw = [&] {
    const bool drawn = RunDemoJobs(static_cast<int>(jobs.size()), [&](int j) {
      const std::string path = DemoNativePath(dataDir, jobs[j].first);
      // The canvas lives only for this statement, so a job holds just one picture in memory, and
      // jobs share none.
      if (WritePalettePng(path, jobs[j].second())) return true;
      std::fprintf(stderr, "make_demo_data: cannot write %s\n", path.c_str());
      return false;
    });
    // The lists are written only when all the pictures are there, so a fresh list does not name a
    // picture that failed in this run.
    if (!drawn) return false;
    // Pairs with pointers, so the two lists of names are not copied into the loop's initializer.
    for (const auto& [list, names] : {std::pair{kDemoBasePictureList, &base}, std::pair{kDemoMapPictureList, &map}}) {
      const std::string path = DemoNativePath(dataDir, list);
      if (!WriteDemoFixedNames(path, *names)) {
        std::fprintf(stderr, "make_demo_data: cannot write %s\n", path.c_str());
        return false;
      }
    }
    return true;
  };
  std::vector<std::u16string> files = {kDemoBasePictureList, kDemoMapPictureList};
  // Taken from the jobs themselves, so a new picture enters the list of output files without a
  // second entry.
  for (const auto& job : jobs) files.push_back(job.first);
  // The date and time are those of the compilation, so the string is a different one each time
  // this code is compiled anew.
  return BuildDemoFilesCached("pictures", __DATE__ " " __TIME__ " " __FILE__, dataDir, files, draw);
}
