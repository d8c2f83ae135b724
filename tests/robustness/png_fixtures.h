// Odd but valid PNG files for the robustness tests, beyond what png_writer
// makes (8-bit grey, RGB and RGBA): 16 bits per channel, and a palette with a
// transparency chunk. Also the chunk CRC repair the mutation run uses.
#ifndef ORBITRAK_PNG_FIXTURES_H
#define ORBITRAK_PNG_FIXTURES_H

#include "png_writer.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// An RGB picture of the given size drawn like the shipped satellite: a pure
// magenta background with a few coloured shapes in its top-left 64 x 48.
Image make_satellite_like(int width, int height);

// The same picture as 8-bit grey, RGB or RGBA pixels for write_png; the RGBA
// version makes the magenta background fully transparent.
std::vector<std::uint8_t> satellite_like_pixels(const Image &picture, PngColour colour);

// Writes picture with 16 bits per channel (colour type 2, bit depth 16).
void write_png_rgb16(const std::filesystem::path &path, const Image &picture);

// Writes picture with an 8-bit palette (colour type 3) and a tRNS chunk that
// makes the magenta entry fully transparent. At most 256 colours.
void write_png_palette_with_transparency(const std::filesystem::path &path, const Image &picture);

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
