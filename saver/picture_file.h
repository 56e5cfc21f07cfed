// picture_file.h — opening a picture file for reading, safely.
//
// OpenPictureFile opens without blocking (a FIFO with no writer, a terminal or a tape device
// would otherwise hold the saver forever) and then refuses anything that is not a regular file,
// checked on the descriptor it opened, so the path cannot be swapped in between. The caller
// reports a refusal as it reports a missing file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace Graphics {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using PictureFile = std::unique_ptr<std::FILE, FileCloser>;

// Null when the path is missing, unreadable or not a regular file.
PictureFile OpenPictureFile(const std::string& path);

}  // namespace Graphics
