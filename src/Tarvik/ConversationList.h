#pragma once
// The repository's list of conversations, newest first, as an immutable value. It is held as runs
// that never change once made, so a list that grew by a page at its end shares every run of the
// list it grew from: making it costs the page, and a reader can tell in a few steps that it is the
// earlier list plus a tail (startsWith). Each conversation is held once, shared, so the same
// filing of a conversation is the same object in every list that holds it. Any thread for reading.
#include "Tarvik/Conversation.h"

#include <QList>

#include <iterator>
#include <memory>

namespace Tarvik {

class ConversationList {
public:
    using Shared = std::shared_ptr<const Conversation>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Conversation;
        using difference_type = qsizetype;
        using pointer = const Conversation *;
        using reference = const Conversation &;

        const_iterator() = default;
        reference operator*() const { return *list_->runs_.at(run_).at(index_); }
        pointer operator->() const { return list_->runs_.at(run_).at(index_).get(); }
        const_iterator &operator++();
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator &other) const {
            return run_ == other.run_ && index_ == other.index_;
        }

    private:
        friend class ConversationList;
        const_iterator(const ConversationList *list, qsizetype run)
            : list_(list)
            , run_(run) {}
        const ConversationList *list_ = nullptr;
        qsizetype run_ = 0;
        qsizetype index_ = 0;
    };

    ConversationList() = default;
    // One run of the given order.
    explicit ConversationList(QList<Shared> conversations);
    // Copies of the given conversations, in their order, as one run.
    ConversationList(const QList<Conversation> &conversations);

    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    const Conversation &at(qsizetype index) const { return *shared(index); }
    const Conversation &operator[](qsizetype index) const { return at(index); }
    const Conversation &first() const { return *runs_.first().first(); }
    const Conversation &last() const { return *runs_.last().last(); }
    // The held object itself: the same one in every list made from the same filing.
    const Shared &shared(qsizetype index) const;

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, runs_.size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // This list followed by tail, sharing this list's runs.
    ConversationList appended(QList<Shared> tail) const;
    // Whether this list is earlier followed by nothing or more: the same runs, not merely equal
    // conversations. A list made whole (not by appended) starts with no other list but an empty one.
    bool startsWith(const ConversationList &earlier) const;

    QList<Conversation> toList() const;

private:
    // Never an empty run.
    QList<QList<Shared>> runs_;
    // Per run, the index just past its last conversation.
    QList<qsizetype> ends_;
    qsizetype size_ = 0;
};

} // namespace Tarvik
