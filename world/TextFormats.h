// The three layouts of the data folder's UTF-16 text files (little-endian,
// byte-order mark, CR LF line ends). Each reader fills a fixed table in
// place and never writes outside it; a file that ends early leaves the rest
// of the table as it was. They return false only when the file cannot be
// opened; the caller reports that.
#pragma once
#include <cstddef>
#include <cstdint>

// Fixed names: a slot of this many units per name.
constexpr int kFixedNameUnits = 36;
// Six-line texts: a slot of this many units per text.
constexpr int kTextBlockUnits = 800;

// Counted lines. Entry k is the slot of width units at table[width * k];
// entries first..last are filled in order from byte 2 of the file. After each
// unit, an LF that follows a CR ends the entry and records its length (units
// before the CR) in lengths[k]. A line of width units or more fills its slot
// and runs on into the next slot with no length set; a line of width - 1
// units leaves its LF at unit 0 of the next slot, whose length becomes -1.
// The CR and LF stay in the slot. tableUnits and lengthCount bound the writes.
bool TextFormatLines(const char16_t* path, char16_t* table, std::size_t tableUnits,
                     std::int32_t* lengths, std::size_t lengthCount, int width, int first,
                     int last);

// Six-line texts. Text k is the 800-unit slot at texts[800 * k]; texts
// first..last are filled in order from byte 6 of the file (the mark and two
// more units are skipped). A text ends after its 6th CR LF or when its slot is
// full; the next text starts with the next unit of the file.
bool TextFormatBlocks(const char16_t* path, char16_t* texts, std::size_t tableUnits, int first,
                      int last);

// Fixed names. From byte 2 the file is a run of 36-byte records (16 name
// units, CR, LF); record n lands in units 0-17 of names[first + n], and a CR
// LF at units 16-17 becomes two zeros, which ends a 16-unit name. Units 18-35
// of a slot are never written. count bounds the slots.
bool TextFormatFixed(const char16_t* path, char16_t (*names)[kFixedNameUnits], std::size_t count,
                     int first, int last);

// The usable length of entry k of a counted-lines table: the recorded length
// clamped to 0..width, so that the -1 of a spilled line reads as empty.
int TextLineLength(const std::int32_t* lengths, int k, int width);
