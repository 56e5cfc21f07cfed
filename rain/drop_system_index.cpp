/*
 * Keeps each drop in a bucket for its 32-pixel cell, so a point query scans only the cells a
 * search square can reach. Insert and Update work out the cell from the drop's centre and return
 * it. The owner passes that cell back to later calls, because EntryOf searches only that one
 * bucket. Ended drops stay in their bucket, flagged, until Remove.
 */
#include "rain/drop_system_index.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "rain/drop.h"
#include "rain/drop_parameters.h"

// Dividing rounds up, so a partial last column gets a cell: a width of 100 gives 4 columns. reach_
// starts at kGrowthCap because radii can grow to it after insertion.
DropIndex::DropIndex(int32_t width, int32_t height)
    : columns_(std::max<int32_t>(1, (width + kCellSize - 1) / kCellSize)),
      rows_(std::max<int32_t>(1, (height + kCellSize - 1) / kCellSize)),
      reach_(kGrowthCap),
      cells_(static_cast<size_t>(columns_) * rows_) {}

// Truncating division and clamping are both monotonic, so a range of positions maps onto a
// range of cells, and a drop off the surface is still found from the border cells.
int32_t DropIndex::Column(int64_t x) const {
  return static_cast<int32_t>(std::clamp<int64_t>(x / kCellSize, 0, columns_ - 1));
}

int32_t DropIndex::Row(int64_t y) const {
  return static_cast<int32_t>(std::clamp<int64_t>(y / kCellSize, 0, rows_ - 1));
}

int32_t DropIndex::CellOf(const Drop& drop) const { return Row(drop.Y()) * columns_ + Column(drop.X()); }

DropIndex::Entry& DropIndex::EntryOf(const Drop& drop, int32_t cell) {
  std::vector<Entry>& entries = cells_[cell];
  const auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.drop == &drop; });
  assert(it != entries.end());
  return *it;
}

void DropIndex::NoteRadius(int32_t radius) { reach_ = std::max(reach_, radius); }

int32_t DropIndex::Insert(Drop& drop, uint64_t order) {
  NoteRadius(drop.Radius());
  const int32_t cell = CellOf(drop);
  cells_[cell].push_back({&drop, order, false});
  return cell;
}

int32_t DropIndex::Update(Drop& drop, int32_t cell) {
  const int32_t now = CellOf(drop);
  if (now != cell) {
    const Entry entry = EntryOf(drop, cell);
    Remove(drop, cell);
    cells_[now].push_back(entry);
  }
  return now;
}

void DropIndex::MarkEnded(const Drop& drop, int32_t cell) { EntryOf(drop, cell).ended = true; }

// The last entry overwrites the removed one, so bucket order is not kept. FindFirst compares
// orders, not positions, so this does no harm.
void DropIndex::Remove(const Drop& drop, int32_t cell) {
  std::vector<Entry>& entries = cells_[cell];
  Entry& entry = EntryOf(drop, cell);
  entry = entries.back();
  entries.pop_back();
}

void DropIndex::Clear() {
  for (std::vector<Entry>& entries : cells_) entries.clear();
}

DropIndex::Found DropIndex::FindFirst(int32_t x, int32_t y, int32_t r, const Drop* skip, Found best) const {
  // A matching drop has its centre within reach_ + |r| of the point. With reach 8, r 2 and x 100,
  // the search covers x 90 to 110, which is columns 2 to 3.
  const int64_t span = int64_t{reach_} + std::abs(int64_t{r});
  const int32_t left = Column(x - span), right = Column(x + span);
  const int32_t top = Row(y - span), bottom = Row(y + span);
  for (int32_t row = top; row <= bottom; ++row) {
    for (int32_t column = left; column <= right; ++column) {
      for (const Entry& e : cells_[row * columns_ + column]) {
        if (e.order < best.order && !e.ended && e.drop != skip && e.drop->Overlaps(x, y, r)) best = {e.drop, e.order};
      }
    }
  }
  return best;
}
