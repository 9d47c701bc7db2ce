#pragma once
// What the history list decides as the user scrolls, pulls and comes back: a pull past the top by
// more than refreshThreshold loads the first page again, once per pull (armed again only back at
// the top), and the refresh always ends; rows and the last row that come into view load the next
// page unless a search is on; the position of a list scrolled down is kept for the next opening, by
// row and offset in it, since the list makes its rows lazily; while the search field has the focus,
// the keyboard that comes up over the list gives it a bottom inset of the part it covers. Lives with
// the history's view model, so the position outlasts the list. Main thread.
#include "Platform/Reactive/Subscription.h"
#include "Styleguide/Keyboard.h"
#include "Vantrel/SharedServices.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace Vantrel {

class HistoryViewModel;

class HistoryListController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the history's view model")
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(int rememberedRow READ rememberedRow NOTIFY rememberedChanged)
    Q_PROPERTY(qreal rememberedOffset READ rememberedOffset NOTIFY rememberedChanged)
    Q_PROPERTY(qreal keyboardInset READ keyboardInset NOTIFY keyboardInsetChanged)
    Q_PROPERTY(int keyboardAnimationMs READ keyboardAnimationMs NOTIFY keyboardInsetChanged)

public:
    static constexpr qreal refreshThreshold = 80;
    // The inset's animation when the keyboard gives no duration.
    static constexpr int defaultKeyboardAnimationMs = 300;

    HistoryListController(HistoryViewModel *viewModel, Tracker track,
                          std::optional<Platform::Publisher<Styleguide::KeyboardEvent>> keyboard,
                          QObject *parent = nullptr);

    bool refreshing() const { return refreshing_; }
    // The row at the list's top and how far it is scrolled past; -1 and 0 for the top.
    int rememberedRow() const { return rememberedRow_; }
    qreal rememberedOffset() const { return rememberedOffset_; }
    // The list's bottom inset for the keyboard, and how long its change animates.
    qreal keyboardInset() const { return keyboardInset_; }
    int keyboardAnimationMs() const { return keyboardAnimationMs_; }

    // The list opens: unfiltered.
    Q_INVOKABLE void opened();
    // The list shows ("iOS: Navigation: History"), and a recent conversation may get its title.
    Q_INVOKABLE void shown();
    // The search field gets the focus ("Begin Search") or loses it.
    Q_INVOKABLE void searchFocusChanged(bool focused);
    // The history's area, in the coordinates of the keyboard's frame (the window's).
    Q_INVOKABLE void setViewRect(qreal x, qreal y, qreal width, qreal height);
    // How far the list is scrolled from its top, negative while pulled past it.
    Q_INVOKABLE void scrolled(qreal top);
    // A conversation's row came into view.
    Q_INVOKABLE void rowShown(const QString &conversationId);
    // Whether the last row is in view now; coming into view asks for the next page.
    Q_INVOKABLE void fetchRowVisible(bool visible);
    // The list closes scrolled to top (from its top) with row at the top, offset into it.
    Q_INVOKABLE void closing(qreal top, int row, qreal offset);

signals:
    void refreshingChanged();
    void rememberedChanged();
    void keyboardInsetChanged();

private:
    void setRefreshing(bool refreshing);
    void keyboardEvent(const Styleguide::KeyboardEvent &event);
    static QCoro::Task<void> refresh(QPointer<HistoryListController> self,
                                     QPointer<HistoryViewModel> viewModel);

    QPointer<HistoryViewModel> viewModel_;
    Tracker track_;
    bool canRefresh_ = true;
    bool refreshing_ = false;
    bool fetchRowVisible_ = false;
    int rememberedRow_ = -1;
    qreal rememberedOffset_ = 0;
    bool searchFocused_ = false;
    QRectF viewRect_;
    qreal keyboardInset_ = 0;
    int keyboardAnimationMs_ = defaultKeyboardAnimationMs;
    Platform::Subscription keyboard_;
};

} // namespace Vantrel
