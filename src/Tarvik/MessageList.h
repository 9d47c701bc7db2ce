#pragma once
// The messages the interface lists for the shown branch, oldest first. All but the last message sit
// in one shared block, so a list made from another by changing only its last message (a streamed
// event growing the reply) shares that block with it: making it copies nothing of a long
// conversation, and a list model learns in O(1) that nothing but the last message can differ
// (sharesEarlierMessages). A plain value; copies are cheap. Any thread.
#include "Tarvik/Message.h"

#include <iterator>
#include <memory>
#include <optional>

namespace Tarvik {

class MessageList {
public:
    using Block = std::shared_ptr<const QList<Message>>;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Message;
        using difference_type = qsizetype;
        using pointer = const Message *;
        using reference = const Message &;

        const_iterator() = default;
        const_iterator(const MessageList *list, qsizetype index)
            : list_(list)
            , index_(index) {}

        reference operator*() const { return list_->at(index_); }
        pointer operator->() const { return &list_->at(index_); }
        reference operator[](difference_type n) const { return list_->at(index_ + n); }
        const_iterator &operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) { return {list_, index_++}; }
        const_iterator &operator--() {
            --index_;
            return *this;
        }
        const_iterator operator--(int) { return {list_, index_--}; }
        const_iterator &operator+=(difference_type n) {
            index_ += n;
            return *this;
        }
        const_iterator &operator-=(difference_type n) {
            index_ -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator &a, const const_iterator &b) {
            return a.index_ - b.index_;
        }
        friend bool operator==(const const_iterator &a, const const_iterator &b) {
            return a.index_ == b.index_;
        }
        friend auto operator<=>(const const_iterator &a, const const_iterator &b) {
            return a.index_ <=> b.index_;
        }

    private:
        const MessageList *list_ = nullptr;
        qsizetype index_ = 0;
    };

    MessageList() = default;
    explicit MessageList(QList<Message> messages);
    // The messages of earlier (shared, not copied), then last.
    MessageList(Block earlier, Message last);

    qsizetype size() const { return earlierSize() + (last_ ? 1 : 0); }
    bool isEmpty() const { return !last_; }
    // i in [0, size()).
    const Message &at(qsizetype i) const { return i < earlierSize() ? earlier_->at(i) : *last_; }
    const Message &first() const { return at(0); }
    // Not empty.
    const Message &last() const { return *last_; }

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // This list with its last message replaced (not empty); the earlier messages stay shared.
    MessageList withLast(Message message) const;
    // Whether both lists hold the very same block of earlier messages (not merely equal ones), so that
    // they can differ only in their last message. O(1).
    bool sharesEarlierMessages(const MessageList &other) const;

    QList<Message> toList() const;

    // Element-wise; shared earlier messages are not compared again.
    bool operator==(const MessageList &other) const;

private:
    qsizetype earlierSize() const { return earlier_ ? earlier_->size() : 0; }

    Block earlier_;
    // Absent only in the empty list.
    std::optional<Message> last_;
};

} // namespace Tarvik
