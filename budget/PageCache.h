#pragma once

#include "budget/Sqlite.h"

namespace budget {

// The page cache for a command that changes rows all over a large budget
// (an import, a rename or merge): the changed pages of the tables and their
// indexes then stay in memory until the commit, and each is written to the
// journal once.
inline constexpr int LargeWorkCacheKiB = 64 * 1024;

// Sets a connection's page cache for its lifetime, then gives the memory
// back by restoring the size it had.
class PageCacheSize {
public:
    PageCacheSize(Database& db, int kib);
    PageCacheSize(const PageCacheSize&) = delete;
    PageCacheSize& operator=(const PageCacheSize&) = delete;
    ~PageCacheSize();

private:
    Database& db_;
    qint64 previous_ = 0;
};

} // namespace budget
