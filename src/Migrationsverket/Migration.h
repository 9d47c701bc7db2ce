#pragma once
// A one-shot change to data an earlier release left on the device, run once before the main
// interface shows.
#include <QtGlobal>
#include <qcoro/qcorotask.h>

namespace Migrationsverket {

class Migration {
public:
    virtual ~Migration() = default;

    // The stamp (a time in seconds since 1970 when it was written). A migration runs only on a
    // device whose recorded stamp is lower, so every new migration needs a larger one.
    virtual qint64 id() const = 0;

    // Does the work; true when it succeeded. Never throws.
    virtual QCoro::Task<bool> executeMigration() = 0;
};

} // namespace Migrationsverket
