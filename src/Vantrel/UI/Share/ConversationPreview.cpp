#include "Vantrel/UI/Share/ConversationPreview.h"

#include "TVKMarkdown/Views/MarkdownViewModel.h"
#include "Vantrel/UI/MessageRows/MessageDisplayContent.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace Vantrel {
namespace {

// The rows the previews of one QML engine gave back; they die with the engine. Found among the
// engine's children by its own type, so it needs its meta-object: findChild on a class without one
// matches any child.
class RowPool : public QObject {
    Q_OBJECT

public:
    static RowPool *of(QQmlEngine *engine) {
        auto *pool = engine->findChild<RowPool *>(QString(), Qt::FindDirectChildrenOnly);
        return pool ? pool : new RowPool(engine);
    }
    QQuickItem *take(QQmlComponent *delegate) {
        for (qsizetype i = 0; i < rows_.size(); ++i) {
            if (rows_[i].delegate == delegate && rows_[i].row) {
                QQuickItem *row = rows_.takeAt(i).row;
                return row;
            }
        }
        return nullptr;
    }
    void give(QQuickItem *row, QQmlComponent *delegate) {
        row->setParentItem(nullptr);
        row->setParent(this);
        rows_.append({row, delegate});
        while (rows_.size() > ConversationPreview::maxPooledRows)
            delete rows_.takeFirst().row;
    }

private:
    explicit RowPool(QObject *parent)
        : QObject(parent) {}
    struct Entry {
        QPointer<QQuickItem> row;
        QQmlComponent *delegate;
    };
    QList<Entry> rows_;
};

// Positioners and layouts work out their implicit size when polished: a row is polished from its
// leaves up, so that its implicit height is current at once.
void polishTree(QQuickItem *item) {
    for (QQuickItem *child : item->childItems())
        polishTree(child);
    item->ensurePolished();
}

} // namespace

ConversationPreview::ConversationPreview(QQuickItem *parent)
    : QQuickItem(parent)
    , container_(new QQuickItem(this))
    , engine_([this](qsizetype index, qreal width) { return measure(index, width); }) {
    container_->setTransformOrigin(QQuickItem::TopLeft);
    container_->setClip(true);
}

ConversationPreview::~ConversationPreview() {
    recycleRows();
}

void ConversationPreview::setModel(ShareMessageViewModel *model) {
    if (model_ == model)
        return;
    disconnect(modelConnection_);
    disconnect(userConnection_);
    model_ = model;
    if (model_) {
        modelConnection_ =
            connect(model_, &ShareMessageViewModel::messagesChanged, this, &ConversationPreview::reload);
        // The user's rows show the user: their heights are measured again.
        userConnection_ = connect(model_, &ShareMessageViewModel::currentUserChanged, this, [this] {
            for (const auto &row : std::as_const(rows_))
                row->setProperty("messageId", QString());
            engine_.setMessageIds(engine_.messageIds());
            polish();
        });
    }
    emit modelChanged();
    reload();
}

void ConversationPreview::setDelegate(QQmlComponent *delegate) {
    if (delegate_ == delegate)
        return;
    recycleRows();
    delegate_ = delegate;
    emit delegateChanged();
    shown_.clear();
    reload();
}

QList<QQuickItem *> ConversationPreview::rows() const {
    QList<QQuickItem *> result;
    for (const auto &row : rows_)
        result.append(row.data());
    return result;
}

QVariantMap ConversationPreview::rowProperties(const Tarvik::Message &message,
                                               const std::optional<Tarvik::User> &user) {
    const bool byUser = message.role == Tarvik::Message::Role::user;
    const TVKMarkdown::MarkdownContent content = MessageDisplay::displayContent(message);
    return {
        {QStringLiteral("messageId"), message.id},
        {QStringLiteral("authorRole"), Tarvik::rawValue(message.role)},
        {QStringLiteral("userName"), byUser && user ? user->givenName.value_or(QString()) : QString()},
        {QStringLiteral("userPictureUrl"), byUser && user ? user->pictureURL.value_or(QUrl()) : QUrl()},
        {QStringLiteral("displayContent"), content.text},
        {QStringLiteral("displayPlainText"), content.kind == TVKMarkdown::MarkdownContent::Kind::PlainText},
        {QStringLiteral("isFlagged"), message.isFlagged},
        {QStringLiteral("isBlocked"), message.isBlocked}};
}

void ConversationPreview::reload() {
    const QList<Tarvik::Message> messages = model_ ? model_->messages() : QList<Tarvik::Message>();
    if (messages == shown_ && rows_.size() == messages.size())
        return;
    shown_ = messages;
    recycleRows();
    QStringList ids;
    if (delegate_ && qmlEngine(this)) {
        for (const Tarvik::Message &message : messages) {
            QQuickItem *row = takeRow();
            if (!row)
                break;
            row->setParentItem(container_);
            row->setParent(container_);
            rows_.append(row);
            ids.append(message.id);
        }
    }
    engine_.setMessageIds(ids);
    polish();
}

QQuickItem *ConversationPreview::takeRow() {
    QQmlEngine *engine = qmlEngine(this);
    if (QQuickItem *row = RowPool::of(engine)->take(delegate_))
        return row;
    QObject *made = delegate_->create(qmlContext(this));
    auto *row = qobject_cast<QQuickItem *>(made);
    if (!row)
        delete made;
    return row;
}

void ConversationPreview::recycleRows() {
    QQmlEngine *engine = qmlEngine(this);
    for (const auto &row : std::exchange(rows_, {})) {
        if (!row)
            continue;
        row->setProperty("messageId", QString());
        if (engine && delegate_)
            RowPool::of(engine)->give(row, delegate_);
        else
            delete row.data();
    }
}

QSizeF ConversationPreview::measure(qsizetype index, qreal width) {
    QQuickItem *row = rows_.value(index);
    if (!row || index >= shown_.size())
        return {};
    row->setWidth(width);
    // A row gets its message once per message list; a later try at another width only lays its text
    // out again. Its Markdown compiles now instead of on a worker, so its height is its final one.
    const Tarvik::Message &message = shown_.at(index);
    if (row->property("messageId").toString() != message.id) {
        const auto properties = rowProperties(message, model_ ? model_->currentUser() : std::nullopt);
        for (auto property = properties.cbegin(); property != properties.cend(); ++property)
            row->setProperty(property.key().toUtf8().constData(), property.value());
        for (auto *markdown : row->findChildren<TVKMarkdown::MarkdownViewModel *>())
            markdown->compileNow();
    }
    polishTree(row);
    return QSizeF(width, row->implicitHeight());
}

void ConversationPreview::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        polish();
}

void ConversationPreview::updatePolish() {
    const auto layout = engine_.layout(size());
    if (!layout)
        return;
    scale_ = layout->scale;
    container_->setScale(layout->scale);
    container_->setSize(layout->virtualSize);
    qreal bottom = 0, top = layout->virtualSize.height();
    for (qsizetype i = 0; i < rows_.size() && i < layout->frames.size(); ++i) {
        const QRectF frame = layout->frames.at(i);
        rows_[i]->setPosition(frame.topLeft());
        rows_[i]->setSize(frame.size());
        top = std::min(top, frame.top());
        bottom = std::max(bottom, frame.bottom());
    }
    contentHeight_ = (bottom - std::min(top, bottom)) * scale_;
    emit laidOut();
}

} // namespace Vantrel

#include "ConversationPreview.moc"
