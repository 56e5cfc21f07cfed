// lightning_texture.h — the picture of the lightning texture, and its RLE8 bitmap file.
//
// Provides:
//   LightningTextureAlpha()  256 x 64 alpha values, row 0 at the top: a horizontal glowing bar.
//                            The core (rows 26..38) is 255 from column 0 to a blunt, soft tip
//                            at column 226; around it a glow falls from 65 next to the core to
//                            0 about 26 pixels away, so only fading glow remains right of the tip
//                            and the picture is 0 at rows 0 and 63 and at column 255.
//   EncodeRle8Bitmap()       a Windows bitmap file of 8-bit pixels, RLE8-compressed, with the
//                            grey-ramp palette (index i is grey level i), rows stored bottom-up.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int kLightningTextureWidth = 256;
inline constexpr int kLightningTextureHeight = 64;
inline constexpr int kLightningCoreTop = 26;
inline constexpr int kLightningCoreBottom = 38;
inline constexpr int kLightningTipColumn = 226;

std::vector<uint8_t> LightningTextureAlpha();
// `pixels` holds width x height values, row 0 at the top.
std::vector<uint8_t> EncodeRle8Bitmap(const std::vector<uint8_t>& pixels, int width, int height);
