// artwork.h — the pictures the screen saver shows in its dialogs and preview.
//
// Provides:
//   TitlePicture(font)     the 200 x 120 title picture: a night street seen through a fogged,
//                          rain-covered window, the product name across the middle. `font` is
//                          the bold sans-serif TrueType file the name is set in.
//   TabIcon(id)            the 32 x 32 tab icons of the options sheet: 120 rain, 132 lightning,
//                          122 display, 146 sound, 124 background
//   ProgramIcon(size)      the program icon (100): a pane of rainy glass
//   WizardPicture()        the installer's 120 x 258 side picture (bitmap 102): a tall rainy
//                          pane at night
//   EncodeRle8Bitmap(c)    the canvas as an 8-bit Windows bitmap, RLE8-compressed, with a
//                          256-colour palette chosen for it by median cut
//
// Every function is deterministic: the same files come out of every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/artwork/canvas.h"

namespace Artwork {

inline constexpr int kTitleWidth = 200;
inline constexpr int kTitleHeight = 120;
inline constexpr int kWizardWidth = 120;
inline constexpr int kWizardHeight = 258;
inline constexpr int kTabIconIds[] = {120, 132, 122, 146, 124};

Canvas TitlePicture(const std::vector<uint8_t>& font);
Canvas TabIcon(int id);
Canvas ProgramIcon(int size);
Canvas WizardPicture();
std::vector<uint8_t> EncodeRle8Bitmap(const Canvas& canvas);

}  // namespace Artwork
