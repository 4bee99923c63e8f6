#pragma once

#include <memory>
#include <vector>

/// Items a list source reads on the database worker, each in its own allocation: the list
/// model takes each over as it is, so no item is moved or copied on the UI thread, and a
/// page needs no block of memory sized for all its items.
template <typename Item>
using CachedItems = std::vector<std::unique_ptr<Item>>;
