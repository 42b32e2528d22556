#include "world/TextFormats.h"

#include <cstdio>

#include "platform/FileIo.h"

namespace {

constexpr char16_t kCr = 13;
constexpr char16_t kLf = 10;

// One little-endian UTF-16 unit at a time from a buffered file; a lone
// trailing byte is the end of the file.
class UnitReader {
 public:
  UnitReader(const char16_t* path, long start) : file_(platform::OpenFile(path, "rb")) {
    if (file_ && std::fseek(file_, start, SEEK_SET) != 0) at_end_ = true;
  }
  ~UnitReader() {
    if (file_) std::fclose(file_);
  }
  UnitReader(const UnitReader&) = delete;
  UnitReader& operator=(const UnitReader&) = delete;

  bool opened() const { return file_ != nullptr; }

  bool Next(char16_t& unit) {
    if (!file_ || at_end_) return false;
    int lo = std::getc(file_);
    int hi = lo == EOF ? EOF : std::getc(file_);
    if (hi == EOF) {
      at_end_ = true;
      return false;
    }
    unit = static_cast<char16_t>(lo | (hi << 8));
    return true;
  }

  // Reads up to n units; returns how many arrived.
  int Record(char16_t* out, int n) {
    int got = 0;
    while (got < n && Next(out[got])) ++got;
    return got;
  }

 private:
  std::FILE* file_;
  bool at_end_ = false;
};

// A CR LF pair ends a line: the LF just read with a CR read right before it
// within this same load. Nothing before the load's first unit is consulted,
// so a file that opens with LF cannot reach before its table.
class LineEnds {
 public:
  bool Take(char16_t unit) {
    bool end = unit == kLf && prev_is_cr_;
    prev_is_cr_ = unit == kCr;
    return end;
  }

 private:
  bool prev_is_cr_ = false;
};

}  // namespace

bool TextFormatLines(const char16_t* path, char16_t* table, std::size_t tableUnits,
                     std::int32_t* lengths, std::size_t lengthCount, int width, int first,
                     int last) {
  UnitReader in(path, 2);
  if (!in.opened()) return false;
  if (width < 1 || first < 0) return true;
  LineEnds ends;
  for (int k = first; k <= last; ++k) {
    std::size_t base = static_cast<std::size_t>(width) * static_cast<std::size_t>(k);
    for (int p = 0; p < width; ++p) {
      if (base + p >= tableUnits) return true;
      char16_t u;
      if (!in.Next(u)) return true;
      table[base + p] = u;
      if (ends.Take(u)) {
        if (static_cast<std::size_t>(k) < lengthCount) lengths[k] = p - 1;
        break;
      }
    }
  }
  return true;
}

bool TextFormatBlocks(const char16_t* path, char16_t* texts, std::size_t tableUnits, int first,
                      int last) {
  UnitReader in(path, 6);
  if (!in.opened()) return false;
  if (first < 0) return true;
  LineEnds ends;
  for (int k = first; k <= last; ++k) {
    std::size_t base = static_cast<std::size_t>(kTextBlockUnits) * static_cast<std::size_t>(k);
    int lines = 0;
    for (int p = 0; p < kTextBlockUnits && lines < 6; ++p) {
      if (base + p >= tableUnits) return true;
      char16_t u;
      if (!in.Next(u)) return true;
      texts[base + p] = u;
      if (ends.Take(u)) ++lines;
    }
  }
  return true;
}

bool TextFormatFixed(const char16_t* path, char16_t (*names)[kFixedNameUnits], std::size_t count,
                     int first, int last) {
  UnitReader in(path, 2);
  if (!in.opened()) return false;
  if (first < 0) return true;
  constexpr int kRecordUnits = 18;
  for (int k = first; k <= last && static_cast<std::size_t>(k) < count; ++k) {
    char16_t rec[kRecordUnits];
    int got = in.Record(rec, kRecordUnits);
    for (int i = 0; i < got; ++i) names[k][i] = rec[i];
    if (got < kRecordUnits) break;
    if (rec[16] == kCr && rec[17] == kLf) names[k][16] = names[k][17] = 0;
  }
  return true;
}

int TextLineLength(const std::int32_t* lengths, int k, int width) {
  int n = lengths[k];
  if (n < 0) return 0;
  return n > width ? width : n;
}
