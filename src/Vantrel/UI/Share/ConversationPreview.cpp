/*
 * Turns a list of messages into a column of QML rows and places them, shrunk, inside the item. A
 * change of model, user, delegate or messages ends in reload(), which hands the old rows back and
 * has makeNextRow() build new ones, either in a loop or through queued step() calls. When the last
 * row is made the layout engine gets the message ids and a polish is asked for. updatePolish()
 * then asks the engine for a layout, the engine calls back into measure() for sizes it has not
 * cached, and the frames go to the rows. Until then rowsPending_ holds the layout back.
 */
#include "Vantrel/UI/Share/ConversationPreview.h"

#include "TVKMarkdown/Views/MarkdownViewModel.h"
#include "Vantrel/UI/MessageRows/MessageDisplayContent.h"
#include "Vantrel/UI/MessageRows/RowLayout.h"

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
    // Matches by delegate address, which is compared and not dereferenced. The row leaves the
    // list, but the pool stays its QObject parent until the caller sets another.
    QQuickItem *take(QQmlComponent *delegate) {
        for (qsizetype i = 0; i < rows_.size(); ++i) {
            if (rows_[i].delegate == delegate && rows_[i].row) {
                QQuickItem *row = rows_.takeAt(i).row;
                return row;
            }
        }
        return nullptr;
    }
    // Leaving the scene is not enough: the row must also change its QObject parent, or it would be
    // deleted with the preview's container. The oldest entries go first, so a 17th row pushes out
    // the first one given.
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
        // Becomes null if the row is destroyed elsewhere; take() skips such an entry.
        QPointer<QQuickItem> row;
        QQmlComponent *delegate;
    };
    QList<Entry> rows_;
};

} // namespace

ConversationPreview::ConversationPreview(QQuickItem *parent)
    : QQuickItem(parent)
    , container_(new QQuickItem(this))
    , engine_([this](qsizetype index, qreal width) { return measure(index, width); }) {
    container_->setTransformOrigin(QQuickItem::TopLeft);
    container_->setClip(true);
}

ConversationPreview::~ConversationPreview() {
    // Has to run here, while the container still exists: its destruction would take the rows along
    // as its children.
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
        // The user's rows show the user: every row is filled and measured again.
        userConnection_ = connect(model_, &ShareMessageViewModel::currentUserChanged, this, [this] {
            // The messages themselves have not changed, so without this reload() would see an
            // equal list and return early.
            shown_.clear();
            reload();
        });
    }
    emit modelChanged();
    reload();
}

void ConversationPreview::setDelegate(QQmlComponent *delegate) {
    if (delegate_ == delegate)
        return;
    // Must come before the new delegate is stored, because recycleRows() files the rows under
    // delegate_ and a later take() would otherwise get rows of the wrong kind.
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

// The keys must match the delegate's property names: setProperty() on an unknown name just adds a
// dynamic property that no binding reads. Values that don't apply are given as empty instead of
// being left out, so a pooled row loses what its previous message set.
QVariantMap ConversationPreview::rowProperties(const Tarvik::Message &message,
                                               const std::optional<Tarvik::User> &user) {
    const bool byUser = message.role == Tarvik::Message::Role::user;
    const TVKMarkdown::MarkdownContent content = MessageDisplay::displayContent(message);
    return {
        {QStringLiteral("messageId"), message.id},
        {QStringLiteral("authorRole"), Tarvik::rawValue(message.role)},
        {QStringLiteral("modelFamily"), MessageDisplay::modelFamily(message)},
        {QStringLiteral("userName"), byUser && user ? user->givenName.value_or(QString()) : QString()},
        {QStringLiteral("userPictureUrl"), byUser && user ? user->pictureURL.value_or(QUrl()) : QUrl()},
        {QStringLiteral("pluginName"), MessageDisplay::pluginName(message)},
        {QStringLiteral("pluginLogoUrl"), MessageDisplay::pluginLogoUrl(message)},
        {QStringLiteral("displayContent"), content.text},
        {QStringLiteral("displayPlainText"), content.kind == TVKMarkdown::MarkdownContent::Kind::PlainText},
        {QStringLiteral("isFlagged"), message.isFlagged},
        {QStringLiteral("isBlocked"), message.isBlocked}};
}

void ConversationPreview::setStepwise(bool stepwise) {
    if (stepwise_ == stepwise)
        return;
    stepwise_ = stepwise;
    // A step still in the event queue then finds nothing pending and does not queue another.
    if (!stepwise_)
        finishRows();
    emit stepwiseChanged();
}

void ConversationPreview::componentComplete() {
    QQuickItem::componentComplete();
    // The rows are made once every property is set, in the way `stepwise` asks.
    reload();
}

void ConversationPreview::reload() {
    if (!isComponentComplete())
        return;
    const QList<Tarvik::Message> messages = model_ ? model_->messages() : QList<Tarvik::Message>();
    // An equal list needs no work while its rows are being made or once they are complete. If a
    // row could not be made the counts differ, and the next reload tries again.
    if (messages == shown_ && (rowsPending_ || rows_.size() == messages.size()))
        return;
    shown_ = messages;
    recycleRows();
    // Drops the cached sizes and scale even when the new list has the same ids, since the content
    // behind an id may have changed.
    engine_.setMessageIds({});
    setReady(false);
    // Without a delegate or an engine nothing is pending, and the polish below finds no ids and
    // reports ready with no rows.
    rowsPending_ = delegate_ && qmlEngine(this);
    if (stepwise_)
        queueStep();
    else
        finishRows();
    polish();
}

// Makes the next row and gives it its message; after the last one (or one that could not be made)
// the rows made are measured and laid out.
void ConversationPreview::makeNextRow() {
    if (rows_.size() < shown_.size()) {
        if (QQuickItem *row = takeRow()) {
            row->setParentItem(container_);
            row->setParent(container_);
            // The first measure is at the full width: the row's text is laid out there once.
            row->setWidth(width());
            rows_.append(row);
            fill(rows_.size() - 1);
            if (rows_.size() < shown_.size())
                return;
        }
    }
    rowsPending_ = false;
    // Ids are taken for the rows that exist, so the engine's index i is also the index into rows_.
    // If the second of three rows fails, the engine lays out one.
    QStringList ids;
    for (qsizetype i = 0; i < rows_.size(); ++i)
        ids.append(shown_.at(i).id);
    engine_.setMessageIds(ids);
    polish();
}

void ConversationPreview::queueStep() {
    // At most one step is in the queue. A reload halfway through relies on the step already
    // queued, which carries on with the new list.
    if (stepQueued_ || !rowsPending_)
        return;
    stepQueued_ = true;
    QMetaObject::invokeMethod(this, &ConversationPreview::step, Qt::QueuedConnection);
}

void ConversationPreview::step() {
    // Cleared first, or queueStep() below would return at once and the chain would stop after one
    // row.
    stepQueued_ = false;
    if (rowsPending_)
        makeNextRow();
    queueStep();
}

void ConversationPreview::finishRows() {
    // Ends because each call either adds a row or clears rowsPending_.
    while (rowsPending_)
        makeNextRow();
}

void ConversationPreview::setReady(bool ready) {
    if (ready_ == ready)
        return;
    ready_ = ready;
    emit readyChanged();
}

QQuickItem *ConversationPreview::takeRow() {
    QQmlEngine *engine = qmlEngine(this);
    if (QQuickItem *row = RowPool::of(engine)->take(delegate_))
        return row;
    // The new object has no parent yet; makeNextRow() gives it one. A delegate whose root is not
    // an item is deleted here and counts as a failure.
    QObject *made = delegate_->create(qmlContext(this));
    auto *row = qobject_cast<QQuickItem *>(made);
    if (!row)
        delete made;
    return row;
}

void ConversationPreview::recycleRows() {
    QQmlEngine *engine = qmlEngine(this);
    // The list is emptied before the loop, so code reached from the calls below doesn't see rows
    // that are on their way out.
    for (const auto &row : std::exchange(rows_, {})) {
        if (!row)
            continue;
        // fill() skips a row that already carries the message's id. Clearing it makes a reused row
        // take its properties again, even for the same message after a change of user.
        row->setProperty("messageId", QString());
        if (engine && delegate_)
            RowPool::of(engine)->give(row, delegate_);
        else
            delete row.data();
    }
}

// A row gets its message once per message list; a later measure at another width only lays its text
// out again. Its Markdown compiles now instead of on a worker, so its height is its final one.
void ConversationPreview::fill(qsizetype index) {
    QQuickItem *row = rows_.value(index);
    if (!row || index >= shown_.size())
        return;
    const Tarvik::Message &message = shown_.at(index);
    if (row->property("messageId").toString() == message.id)
        return;
    const auto properties = rowProperties(message, model_ ? model_->currentUser() : std::nullopt);
    for (auto property = properties.cbegin(); property != properties.cend(); ++property)
        row->setProperty(property.key().toUtf8().constData(), property.value());
    for (auto *markdown : row->findChildren<TVKMarkdown::MarkdownViewModel *>())
        markdown->compileNow();
}

// The engine's callback for a size. The order matters: width and content must be in place before
// the forced layout, which brings implicitHeight up to date for them.
QSizeF ConversationPreview::measure(qsizetype index, qreal width) {
    QQuickItem *row = rows_.value(index);
    if (!row || index >= shown_.size())
        return {};
    row->setWidth(width);
    fill(index);
    layOutRowNow(row);
    return QSizeF(width, row->implicitHeight());
}

void ConversationPreview::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move changes neither scale nor frames.
    if (newGeometry.size() != oldGeometry.size()) {
        setReady(false);
        polish();
    }
}

void ConversationPreview::updatePolish() {
    // makeNextRow() asks for another polish when the last row is in.
    if (rowsPending_)
        return;
    const auto layout = engine_.layout(size());
    if (!layout) {
        setReady(true);
        return;
    }
    scale_ = layout->scale;
    container_->setScale(layout->scale);
    container_->setSize(layout->virtualSize);
    // Starting from opposite ends lets the loop find the stack's extent, and min(top, bottom)
    // below gives 0 when there are no frames. Frames from 100 to 300 at a scale of 0.5 give a
    // content height of 100.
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
    setReady(true);
}

} // namespace Vantrel

#include "ConversationPreview.moc"
