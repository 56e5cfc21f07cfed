// background_options.h — the background pictures and the order they are shown in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using PictureList = std::vector<std::string>;  // full paths, in the user's order

namespace PictureOrder {
inline constexpr int32_t kGiven = 0;
inline constexpr int32_t kRandom = 1;
}  // namespace PictureOrder

// Deliberately without a virtual destructor: nobody owns the options through this interface.
class IBackgroundOptions {
 public:
  virtual const PictureList& GetPictures() = 0;
  virtual int32_t GetPictureOrder() = 0;
  // The picture for this start; advances the stored index. Call only with a non-empty list.
  virtual std::string NextPicture() = 0;

 protected:
  ~IBackgroundOptions() = default;
};

class IBackgroundOptionsStorage : public IBackgroundOptions {
 public:
  virtual void SetPictures(const PictureList& pictures) = 0;
  virtual void SetPictureOrder(int32_t order) = 0;

 protected:
  ~IBackgroundOptionsStorage() = default;
};
