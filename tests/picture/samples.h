#pragma once

// Pictures made byte by byte for the decoders' tests, the fuzz corpus and the benchmarks: whole
// ones of each kind, and ones that cost far more to decode than their pixels need.

#include <cstdint>
#include <string>
#include <vector>

namespace fm::picture::samples {

// A PNG from its raw rows (each a filter byte and packed pixels), deflated whole.
std::string png(std::uint32_t width, std::uint32_t height, int depth, int colourType, bool interlaced,
                const std::string& rawRows);
// A 1 × 1 RGBA PNG whose image data inflates to `inflated` bytes of zeros (whole mebibytes).
std::string pngBomb(std::uint64_t inflated);

// An 8 × 8 grey progressive JPEG of mid grey in `scans` scans (1 to 883): the DC scan, then
// successive approximation of the AC coefficients one by one, every one a valid step.
std::string progressiveJpeg(int scans);
// A side × side grey progressive JPEG (side a multiple of 8, below 1448): its DC scan followed by
// `emptyScans` identical scans that add nothing, each ending the bands of every block at once.
std::string emptyScansJpeg(int emptyScans, int side = 8);
// The JPEG without its Huffman table segments (a decoder must then use the standard tables).
std::string withoutHuffmanTables(const std::string& jpeg);
// The JPEG with every scan pointing at Huffman tables 3, which it never defines.
std::string withUndefinedHuffmanTables(const std::string& jpeg);

// A GIF of `width` × `height` over a four-colour table, its pixels' colour indexes row by row;
// index `transparent` (0–3, or -1 for none) is transparent.
std::string gif(std::uint16_t width, std::uint16_t height, const std::vector<std::uint8_t>& indexes,
                int transparent = -1, bool interlaced = false);
// The four colours of gif()'s table, RGB.
extern const std::uint8_t kGifColours[4][3];

}  // namespace fm::picture::samples
