// drop_system_index.h — finds drops near a point without looking at all of them.
//
// Provides:
//   DropIndex  a grid of square cells over the surface; each drop sits in the cell of its
//              centre (positions off the surface fall into the nearest border cell), together
//              with its creation order and whether it ended in the current step. FindFirst
//              looks only at the cells within reach of the point and returns the live drop of
//              lowest order whose enlarged circle holds the point.
//
// The owner keeps the cells true: Insert a new drop, Update a drop after it moved, MarkEnded
// and Remove. Every call takes the drop's current cell, which Insert and Update return.
// The reach of a search is the largest radius any indexed drop can have, so radii may change
// freely up to that bound (NoteRadius raises it).
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

class Drop;

class DropIndex {
 public:
  static constexpr int32_t kCellSize = 32;

  DropIndex(int32_t width, int32_t height);

  int32_t Insert(Drop& drop, uint64_t order);
  int32_t Update(Drop& drop, int32_t cell);
  void MarkEnded(const Drop& drop, int32_t cell);
  void Remove(const Drop& drop, int32_t cell);
  void Clear();
  void NoteRadius(int32_t radius);

  struct Found {
    Drop* drop = nullptr;
    uint64_t order = std::numeric_limits<uint64_t>::max();
  };
  // Improves `best` with the indexed drops other than `skip`: the live one of lowest order
  // (below best.order) with Overlaps(x, y, r).
  Found FindFirst(int32_t x, int32_t y, int32_t r, const Drop* skip, Found best) const;

 private:
  struct Entry {
    Drop* drop;
    uint64_t order;
    bool ended;
  };

  int32_t Column(int64_t x) const;
  int32_t Row(int64_t y) const;
  int32_t CellOf(const Drop& drop) const;
  Entry& EntryOf(const Drop& drop, int32_t cell);

  int32_t columns_, rows_;
  int32_t reach_;
  std::vector<std::vector<Entry>> cells_;
};
