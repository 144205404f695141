#include "budget/PageCache.h"

namespace budget {

PageCacheSize::PageCacheSize(Database& db, int kib) : db_(db)
{
    Statement current = db.prepare(QStringLiteral("PRAGMA cache_size"));
    current.next();
    previous_ = current.integer(0);
    db.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kib));
}

PageCacheSize::~PageCacheSize()
{
    try {
        db_.exec(QStringLiteral("PRAGMA cache_size = %1").arg(previous_));
    } catch (const DbError&) {
        // The cache stays larger; nothing else depends on it.
    }
}

} // namespace budget
