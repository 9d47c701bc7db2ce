#pragma once
// What the history list decides as the user scrolls, pulls and comes back: a pull past the top by
// more than refreshThreshold loads the first page again, once per pull (armed again only back at
// the top), and the refresh always ends; rows and the last row that come into view load the next
// page unless a search is on; the position of a list scrolled down is kept for the next opening, by
// row and offset in it, since the list makes its rows lazily. Lives with the history's view model,
// so the position outlasts the list. Main thread.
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

public:
    static constexpr qreal refreshThreshold = 80;

    HistoryListController(HistoryViewModel *viewModel, Tracker track, QObject *parent = nullptr);

    bool refreshing() const { return refreshing_; }
    // The row at the list's top and how far it is scrolled past; -1 and 0 for the top.
    int rememberedRow() const { return rememberedRow_; }
    qreal rememberedOffset() const { return rememberedOffset_; }

    // The list opens: unfiltered.
    Q_INVOKABLE void opened();
    // The list shows ("iOS: Navigation: History"), and a recent conversation may get its title.
    Q_INVOKABLE void shown();
    // The search field gets the focus.
    Q_INVOKABLE void searchBegan();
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

private:
    void setRefreshing(bool refreshing);
    static QCoro::Task<void> refresh(QPointer<HistoryListController> self,
                                     QPointer<HistoryViewModel> viewModel);

    QPointer<HistoryViewModel> viewModel_;
    Tracker track_;
    bool canRefresh_ = true;
    bool refreshing_ = false;
    bool fetchRowVisible_ = false;
    int rememberedRow_ = -1;
    qreal rememberedOffset_ = 0;
};

} // namespace Vantrel
