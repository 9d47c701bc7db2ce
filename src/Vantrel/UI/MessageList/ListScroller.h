#pragma once
// What the message list's controller asks of the list on screen: its lock, a lock with a move to
// the last row, and a move to one row. The list view's adaptor implements it; tests record it.
#include "Vantrel/UI/MessageList/ScrollLockMachine.h"

#include <optional>

namespace Vantrel {

class ListScroller {
public:
    virtual ~ListScroller() = default;
    virtual std::optional<ScrollLock> lock() const = 0;
    virtual void lockScroll(std::optional<ScrollLock> lock, ScrollAnimation animation) = 0;
    // Centres the row at index, dropping the lock; -1 (a row the list does not hold) only drops it.
    virtual void scrollToRow(int index) = 0;
};

} // namespace Vantrel
