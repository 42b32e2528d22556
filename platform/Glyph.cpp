#include "platform/Glyph.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>

#include "platform/Text16.h"

namespace platform {

namespace {

// A font file held open while it is added. Faces read it as they load
// glyphs rather than from a copy in memory (the game's font is 4 MB), and
// read it with pread rather than through a mapping: a file cut short under
// the running game then reads short, which FreeType reports as an error,
// where a mapped page past the end would kill the process.
struct FontFile {
  int fd = -1;
  unsigned long size = 0;
  FontFile() = default;
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;
  ~FontFile() {
    if (fd >= 0) ::close(fd);
  }
};

// Only a regular file that is not empty; a folder, a device or a pipe is not
// a font, and opening a pipe without O_NONBLOCK would wait for a writer.
std::shared_ptr<const FontFile> OpenFontFile(const std::string& native) {
  if (native.empty()) return nullptr;
  auto file = std::make_shared<FontFile>();
  file->fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st;
  if (file->fd < 0 || ::fstat(file->fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return nullptr;
  file->size = static_cast<unsigned long>(st.st_size);
  return file;
}

// Up to count bytes of the file at offset; fewer at its end (or the end of a
// file cut short) and on an error.
unsigned long ReadAt(const FontFile& file, unsigned long offset, unsigned char* buffer, unsigned long count) {
  unsigned long done = 0;
  while (done < count) {
    ssize_t n = ::pread(file.fd, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<unsigned long>(n);
  }
  return done;
}

// The stream one face reads through. FreeType does not free a stream it was
// handed, so it frees itself when FreeType closes it: at FT_Done_Face, or
// before FT_Open_Face returns an error. It holds the file open meanwhile, so
// removing the file while a font is alive leaves that font whole.
//
// FreeType reads a stream that is not in memory field by field (two bytes a
// call, a hundred thousand calls in the game's loading), so small reads are
// served from a few cached blocks of the file; large ones (whole tables)
// go straight to the file.
struct FaceStream {
  static constexpr unsigned long kBlock = 4096;
  static constexpr int kBlocks = 4;
  struct Block {
    unsigned long start = 0;
    unsigned long length = 0;  // bytes read into it; 0 while it holds none
    unsigned long last_used = 0;
    unsigned char bytes[kBlock];
  };

  FT_StreamRec rec{};
  std::shared_ptr<const FontFile> file;
  Block blocks[kBlocks];
  unsigned long reads = 0;

  // The block holding start (a multiple of kBlock), read in when it is not
  // held, over the one used longest ago.
  const Block& BlockAt(unsigned long start) {
    Block* oldest = &blocks[0];
    for (Block& b : blocks) {
      if (b.length > 0 && b.start == start) {
        b.last_used = ++reads;
        return b;
      }
      if (b.last_used < oldest->last_used) oldest = &b;
    }
    oldest->start = start;
    oldest->length = ReadAt(*file, start, oldest->bytes, kBlock);
    oldest->last_used = ++reads;
    return *oldest;
  }
};

unsigned long ReadFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
  FaceStream& s = *static_cast<FaceStream*>(stream->descriptor.pointer);
  // A seek: nonzero fails it.
  if (count == 0) return offset > stream->size ? 1 : 0;
  if (count > FaceStream::kBlock) return ReadAt(*s.file, offset, buffer, count);
  unsigned long done = 0;
  while (done < count) {
    const unsigned long at = offset + done;
    const FaceStream::Block& b = s.BlockAt(at - at % FaceStream::kBlock);
    const unsigned long in = at - b.start;
    if (in >= b.length) break;  // past what the file holds: a short read
    const unsigned long n = std::min(count - done, b.length - in);
    std::copy(b.bytes + in, b.bytes + in + n, buffer + done);
    done += n;
  }
  return done;
}

void CloseFaceStream(FT_Stream stream) { delete static_cast<FaceStream*>(stream->descriptor.pointer); }

FT_Error OpenFace(FT_Library lib, const std::shared_ptr<const FontFile>& file, FT_Face* face) {
  auto* s = new FaceStream;
  s->file = file;
  s->rec.size = file->size;
  s->rec.descriptor.pointer = s;
  s->rec.read = ReadFontFile;
  s->rec.close = CloseFaceStream;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = &s->rec;
  return FT_Open_Face(lib, &args, 0, face);
}

// One font file added for the run.
struct AddedFont {
  std::string native_path;
  int count = 0;  // additions not yet removed
  std::shared_ptr<const FontFile> file;
  int face_count = 0;
  std::vector<std::u16string> families;  // every family name the file gives
  std::string family;                    // its first family name, UTF-8
};

struct FontRegistry {
  FT_Library library = nullptr;
  std::vector<AddedFont> fonts;  // in the order added
};

FontRegistry& Registry() {
  static FontRegistry r;
  return r;
}

FT_Library Library() {
  FontRegistry& r = Registry();
  if (!r.library && FT_Init_FreeType(&r.library) != 0) r.library = nullptr;
  return r.library;
}

std::u16string FromUtf16Be(const FT_Byte* s, FT_UInt len) {
  std::u16string out;
  for (FT_UInt i = 0; i + 1 < len; i += 2) out.push_back(static_cast<char16_t>((s[i] << 8) | s[i + 1]));
  return out;
}

// The family names in a face's name table: name ids 1 (family) and 16
// (typographic family) in every language, so a face is found by its
// localised name as the Windows font mapper finds it.
void CollectFamilies(FT_Face face, std::vector<std::u16string>& out) {
  FT_UInt n = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < n; ++i) {
    FT_SfntName name;
    if (FT_Get_Sfnt_Name(face, i, &name) != 0) continue;
    if (name.name_id != TT_NAME_ID_FONT_FAMILY && name.name_id != TT_NAME_ID_TYPOGRAPHIC_FAMILY) continue;
    std::u16string s;
    if (name.platform_id == TT_PLATFORM_MICROSOFT || name.platform_id == TT_PLATFORM_APPLE_UNICODE) {
      s = FromUtf16Be(name.string, name.string_len);
    } else if (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN) {
      for (FT_UInt k = 0; k < name.string_len; ++k)
        if (name.string[k] < 0x80) s.push_back(name.string[k]);
    }
    if (!s.empty() && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  }
  if (face->family_name) {
    std::u16string s = text16::FromUtf8(face->family_name);
    if (!s.empty() && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  }
}

char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Face names compare without regard to ASCII case, as GDI compares them.
bool SameFace(const std::u16string& a, const char16_t* b) {
  std::size_t n = text16::Length(b, 64);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

void Put16(std::uint8_t* p, std::uint32_t rgb) {
  std::uint16_t v = static_cast<std::uint16_t>((((rgb >> 19) & 31) << 10) | (((rgb >> 11) & 31) << 5) | ((rgb >> 3) & 31));
  p[0] = static_cast<std::uint8_t>(v & 0xFF);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint32_t Get16(const std::uint8_t* p) {
  std::uint32_t v = p[0] | (p[1] << 8);
  std::uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
  r = (r << 3) | (r >> 2);
  g = (g << 3) | (g >> 2);
  b = (b << 3) | (b >> 2);
  return (r << 16) | (g << 8) | b;
}

}  // namespace

int AddFontFile(const char16_t* path) {
  FontRegistry& r = Registry();
  std::string native = text16::ToNativePath(path);
  for (AddedFont& f : r.fonts)
    if (f.native_path == native) {
      ++f.count;
      return f.face_count;
    }
  std::shared_ptr<const FontFile> file = OpenFontFile(native);
  if (!file) return 0;
  FT_Library lib = Library();
  if (!lib) return 0;
  FT_Face face = nullptr;
  if (OpenFace(lib, file, &face) != 0) return 0;
  AddedFont f;
  f.native_path = native;
  f.count = 1;
  f.face_count = static_cast<int>(std::max<FT_Long>(1, face->num_faces));
  CollectFamilies(face, f.families);
  f.family = face->family_name ? face->family_name : "";
  FT_Done_Face(face);
  f.file = std::move(file);
  r.fonts.push_back(std::move(f));
  return r.fonts.back().face_count;
}

std::u16string FindSystemJapaneseFont() {
  // A configuration of its own, read afresh: the call is made once, and only
  // when the data folder's font is unusable.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return {};
  std::u16string found;
  FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
  if (want) {
    FcConfigSubstitute(config, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, want, &result);
    FcChar8* file = nullptr;
    FcLangSet* langs = nullptr;
    // The best match may be any font at all when nothing covers Japanese.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
        FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual) {
      found = text16::FromUtf8(reinterpret_cast<const char*>(file));
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(want);
  }
  FcConfigDestroy(config);
  return found;
}

bool RemoveFontFile(const char16_t* path) {
  FontRegistry& r = Registry();
  std::string native = text16::ToNativePath(path);
  for (auto it = r.fonts.begin(); it != r.fonts.end(); ++it) {
    if (it->native_path != native) continue;
    if (--it->count <= 0) r.fonts.erase(it);
    return true;
  }
  return false;
}

GlyphFont::~GlyphFont() { Release(); }

void GlyphFont::Release() {
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  face_ = nullptr;
  family_.clear();
  matched_ = false;
}

bool GlyphFont::Create(const char16_t* face_name, int height, int width, GlyphQuality quality) {
  Release();
  FontRegistry& r = Registry();
  if (r.fonts.empty() || !Library()) return false;
  const AddedFont* chosen = nullptr;
  for (const AddedFont& f : r.fonts) {
    for (const std::u16string& fam : f.families)
      if (face_name && SameFace(fam, face_name)) chosen = &f;
    if (chosen) break;
  }
  matched_ = chosen != nullptr;
  // No font of that name: the mapper takes the nearest one it has, which
  // for this program is always the font it added.
  if (!chosen) chosen = &r.fonts.front();
  FT_Face face = nullptr;
  if (OpenFace(r.library, chosen->file, &face) != 0) return false;
  face_ = face;
  family_ = chosen->family;

  // GDI's cell metrics: a positive height is ascent plus descent (the
  // Windows ascent and descent of the OS/2 table), a width the average
  // character width.
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  double em = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  double asc = face->ascender, desc = -face->descender, avg = face->max_advance_width / 2.0;
  if (os2 && os2->version != 0xFFFF) {
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      asc = os2->usWinAscent;
      desc = os2->usWinDescent;
    }
    if (os2->xAvgCharWidth > 0) avg = os2->xAvgCharWidth;
  }
  if (asc + desc <= 0) asc = em, desc = 0;
  if (avg <= 0) avg = em / 2;
  if (height <= 0) height = 16;
  double y_ppem = em * height / (asc + desc);
  double x_ppem = width > 0 ? em * width / avg : y_ppem;
  FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(x_ppem * 64)),
                   static_cast<FT_F26Dot6>(std::lround(y_ppem * 64)), 72, 72);
  ascent_ = static_cast<int>(std::lround(asc * height / (asc + desc)));
  // ClearType draws as plain antialiasing: the glyphs end up in textures,
  // where sub-pixel colour fringes would only show as coloured edges.
  antialiased_ = quality != GlyphQuality::Default;
  return true;
}

void GlyphFont::DrawChar(DibSection& bmp, char16_t ch, int left, int top, int right, int bottom,
                         std::uint32_t colorref) const {
  if (!face_ || ch == 0 || (bmp.bits_per_pixel != 16 && bmp.bits_per_pixel != 32) || !bmp.Complete()) return;
  FT_Face face = static_cast<FT_Face>(face_);
  FT_Int32 flags = FT_LOAD_RENDER | (antialiased_ ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME));
  if (FT_Load_Char(face, ch, flags) != 0) return;
  const FT_Bitmap& g = face->glyph->bitmap;
  int ox = left + face->glyph->bitmap_left;
  int oy = top + ascent_ - face->glyph->bitmap_top;
  int x0 = std::max({left, 0, ox}), x1 = std::min({right, bmp.width, ox + static_cast<int>(g.width)});
  int y0 = std::max({top, 0, oy}), y1 = std::min({bottom, bmp.height, oy + static_cast<int>(g.rows)});
  std::uint32_t cr = colorref & 0xFF, cg = (colorref >> 8) & 0xFF, cb = (colorref >> 16) & 0xFF;
  std::uint32_t rgb = (cr << 16) | (cg << 8) | cb;
  bool mono = g.pixel_mode == FT_PIXEL_MODE_MONO;
  for (int y = y0; y < y1; ++y) {
    const unsigned char* src = g.buffer + static_cast<std::ptrdiff_t>(y - oy) * g.pitch;
    std::uint8_t* row = bmp.Row(y);
    for (int x = x0; x < x1; ++x) {
      int gx = x - ox;
      std::uint32_t a = mono ? (((src[gx >> 3] >> (7 - (gx & 7))) & 1) ? 255u : 0u) : src[gx];
      if (a == 0) continue;
      std::uint8_t* p = row + (bmp.bits_per_pixel == 16 ? 2 * x : 4 * x);
      std::uint32_t out = rgb;
      if (a < 255) {
        std::uint32_t old = bmp.bits_per_pixel == 16 ? Get16(p) : ((p[2] << 16) | (p[1] << 8) | p[0]);
        auto mix = [a](std::uint32_t d, std::uint32_t s) { return (d * (255 - a) + s * a + 127) / 255; };
        out = (mix((old >> 16) & 0xFF, cr) << 16) | (mix((old >> 8) & 0xFF, cg) << 8) | mix(old & 0xFF, cb);
      }
      if (bmp.bits_per_pixel == 16) {
        Put16(p, out);
      } else {
        p[0] = static_cast<std::uint8_t>(out & 0xFF);
        p[1] = static_cast<std::uint8_t>((out >> 8) & 0xFF);
        p[2] = static_cast<std::uint8_t>((out >> 16) & 0xFF);
      }
    }
  }
}

}  // namespace platform
