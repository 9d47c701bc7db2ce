#pragma once
// The history's sections as one flat list for the view: a row per item with its section's title
// (the view draws the headers from it), kept in step with the view model's sections by id, so a
// new page, a conversation brought to the top or a deletion is one insert, move or remove, and a
// rename sends nothing (titles come through the rows' cell view models). Main thread.
#include "Vantrel/UI/History/HistorySections.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace Vantrel {

class HistoryListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the history's view model")

public:
    enum Role {
        itemIdRole = Qt::UserRole + 1,
        conversationIdRole,
        sectionRole,
        searchPreviewRole,
        hasSearchPreviewRole,
        searchMessageIdRole,
    };

    explicit HistoryListModel(QObject *parent = nullptr);

    // Brings the rows to the sections' items (the first of each id), by id.
    void setSections(const QList<HistorySection> &sections);
    // Adds the sections' items after the last row, in one insert: the sections that follow the ones
    // shown (the first may continue the last one's title), holding no id the rows hold.
    void appendSections(const QList<HistorySection> &sections);

    // The row of a conversation; -1 when it is not listed.
    Q_INVOKABLE int rowOf(const QString &conversationId) const;
    // Takes a row out at once (a swipe delete that succeeded), before the repository's list says so.
    Q_INVOKABLE void removeConversation(const QString &conversationId);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Row {
        HistoryItem item;
        QString section;
    };
    class Steps;

    // Per row, in row order.
    QList<QString> ids_;
    QList<Row> rows_;
};

} // namespace Vantrel
