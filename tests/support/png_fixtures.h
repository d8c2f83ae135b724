// Valid PNG files of every common kind for the tests (written through
// png_writer), one that declares a huge size in a small file, and the chunk
// surgery the mutation run does on the shipped picture: CRC repair and
// replacing the image data.
#ifndef ORBITRAK_PNG_FIXTURES_H
#define ORBITRAK_PNG_FIXTURES_H

#include "png_writer.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Writes a PNG file of the given size, colour type and bit depth (8, or 16
// for grey, RGB and RGBA) drawn like the shipped satellite: a pure magenta
// background with a few coloured shapes in its top-left 64 x 48. Grey is
// (3r + 6g + b) / 10 of each colour; RGBA makes the magenta fully transparent,
// and so does the tRNS chunk of a palette picture (magenta is its entry 0).
void write_satellite_like_png(const std::filesystem::path &path, int width, int height,
                              PngColour colour, int bit_depth = 8);

// A whole, valid PNG of width x height one-bit grey pixels, all black, its
// rows deflated as they are made: a file of some tens of kilobytes for a
// size whose decoded surface would take hundreds of megabytes.
std::vector<std::uint8_t> black_one_bit_png(int width, int height);

// Recomputes the CRC of every chunk whose length field still fits the file,
// so that damage inside a chunk reaches the decoder instead of the CRC check.
void repair_png_chunk_crcs(std::vector<std::uint8_t> &png);

// The image data of a PNG: its IDAT chunks joined and inflated, which is the
// filtered rows. Empty when the file has no IDAT or it does not inflate.
std::vector<std::uint8_t> png_image_data(const std::vector<std::uint8_t> &png);

// The same PNG with its IDAT chunks replaced by one that holds data deflated.
std::vector<std::uint8_t> with_png_image_data(const std::vector<std::uint8_t> &png,
                                              const std::vector<std::uint8_t> &data);

// Whole-file helpers.
std::vector<std::uint8_t> read_bytes(const std::filesystem::path &path);
void write_bytes(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes);

#endif
