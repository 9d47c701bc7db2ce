#include "TVKMarkdown/Views/MarkdownItemActions.h"

#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>

namespace TVKMarkdown {

MarkdownItemActions::MarkdownItemActions(QObject *parent)
    : QObject(parent) {}

QVariant MarkdownItemActions::itemData() const {
    return item_ ? QVariant::fromValue(*item_) : QVariant();
}

void MarkdownItemActions::setItemData(const QVariant &data) {
    item_ = data.canConvert<MarkdownItem>() ? std::optional(data.value<MarkdownItem>()) : std::nullopt;
    emit inputChanged();
}

void MarkdownItemActions::setView(MarkdownViewModel *view) {
    view_ = view;
    emit inputChanged();
}

QVariantList MarkdownItemActions::entries() {
    built_.clear();
    if (item_ && std::holds_alternative<MarkdownCode>(item_->value) && view_)
        built_ = callerEntries(item_, view_->contextMenuActions());
    else if (item_ && std::holds_alternative<MarkdownTable>(item_->value))
        built_ = tableEntries(std::get<MarkdownTable>(item_->value));
    QVariantList list;
    for (const auto &entry : built_)
        list.append(
            QVariantMap{{QStringLiteral("title"), entry.title}, {QStringLiteral("icon"), entry.icon}});
    return list;
}

void MarkdownItemActions::trigger(int index) {
    if (index < 0 || index >= built_.size())
        return;
    // The entry may replace this view's item or destroy the view: run a copy.
    const auto run = built_.at(index).trigger;
    run();
}

bool MarkdownItemActions::startDrag() {
    const QString text = dragText(item_);
    if (text.isEmpty())
        return false;
    // QDrag::exec runs a loop of its own until the drop: the one nested loop allowed, started from a
    // queued call of its own so no other queued call is inside it. Nothing of this object is used
    // after it returns.
    QMetaObject::invokeMethod(
        qApp,
        [text] {
            auto *mime = new QMimeData;
            mime->setText(text);
            QDrag *drag = new QDrag(qApp);
            drag->setMimeData(mime);
            drag->exec(Qt::CopyAction);
            drag->deleteLater();
        },
        Qt::QueuedConnection);
    return true;
}

} // namespace TVKMarkdown
