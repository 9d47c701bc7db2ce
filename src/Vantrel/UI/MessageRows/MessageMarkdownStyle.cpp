/*
 * Sets up a Markdown view for a message or a notice: options first, then, for a message, the
 * citation parsers and the code block menu. The whole set-up waits for componentComplete, because
 * QML may assign the properties in any order; after that, each new view is configured as it is
 * handed over. Changes of scheme or text scale go through applyOptions, which builds the options
 * anew. Menu entries call back into this object and from there into the actions host.
 */
#include "Vantrel/UI/MessageRows/MessageMarkdownStyle.h"

#include "Styleguide/NamedColors.h"
#include "Styleguide/Typography.h"
#include "Styleguide/UIConstants.h"
#include "TVKMarkdown/Views/MarkdownViewModel.h"
#include "Vantrel/UI/MessageList/MessageActions.h"
#include "Vantrel/UI/MessageRows/CitationImageProvider.h"
#include "Vantrel/UI/MessageRows/CitationLinks.h"
#include "Vantrel/UI/MessageRows/MessageHeaderLook.h"

#include <QQmlEngine>

namespace Vantrel {

MessageMarkdownStyle::MessageMarkdownStyle(QObject *parent)
    : QObject(parent) {
    connect(Styleguide::Typography::shared(), &Styleguide::Typography::textScaleChanged, this,
            &MessageMarkdownStyle::applyOptions);
}

TVKMarkdown::MarkdownViewModel *MessageMarkdownStyle::view() const {
    return view_;
}

void MessageMarkdownStyle::setView(TVKMarkdown::MarkdownViewModel *view) {
    if (view == view_)
        return;
    view_ = view;
    emit viewChanged();
    if (complete_)
        configureView();
}

// Once per view handed over, with every other property in place.
void MessageMarkdownStyle::configureView() {
    if (!view_)
        return;
    // A copy, so later calls of applyOptions keep the value this view started with even if the
    // property changes.
    viewRTLSwitch_ = disableRTLDetection_;
    applyOptions();
    if (notice_)
        return;
    view_->setCustomLinkParsers(CitationLinks::parsers());
    QList<TVKMarkdown::MarkdownContextMenuAction> actions;
    // The callbacks go to a view this object does not own; the guarded pointer makes them do
    // nothing once this object is gone.
    const QPointer<MessageMarkdownStyle> self(this);
    for (const MessageAction action : menuOrder()) {
        const int number = int(action);
        actions.append({title(action), symbolName(action),
                        [self, number](const TVKMarkdown::MarkdownItem &item) {
                            // The host is asked at each call, so the entry follows the message
                            // shown at that moment, and nothing but a code block offers it.
                            return self && std::holds_alternative<TVKMarkdown::MarkdownCode>(item.value) &&
                                   self->offeredActions().contains(number);
                        },
                        [self, number](const TVKMarkdown::MarkdownItem &item) {
                            const auto *code = std::get_if<TVKMarkdown::MarkdownCode>(&item.value);
                            if (!self || !self->actions_ || !code)
                                return;
                            // Looked up by name and argument types at run time: a host must have
                            // perform(int, QString, QVariant), and the compiler does not notice a
                            // mismatch.
                            QMetaObject::invokeMethod(self->actions_, "perform", Q_ARG(int, number),
                                                      Q_ARG(QString, self->messageId_),
                                                      Q_ARG(QVariant, QVariant(code->code)));
                        }});
    }
    view_->setContextMenuActions(std::move(actions));
}

void MessageMarkdownStyle::setDark(bool dark) {
    if (dark == dark_)
        return;
    dark_ = dark;
    emit darkChanged();
    emit blockedChanged(); // the tint follows the scheme
    applyOptions();
}

void MessageMarkdownStyle::setBlocked(bool blocked) {
    if (blocked == blocked_)
        return;
    // Only the tint depends on this, not the options, so the view is left alone.
    blocked_ = blocked;
    emit blockedChanged();
}

QColor MessageMarkdownStyle::warningBackground() const {
    return MessageHeaderLook::warningBackground(blocked_, dark_);
}

void MessageMarkdownStyle::componentComplete() {
    complete_ = true;
    // Installed before the view is configured, so the citation images have their provider once
    // links are parsed. Without an engine this step is skipped and the view is still set up.
    if (QQmlEngine *engine = qmlEngine(this); engine && !notice_)
        CitationImageProvider::installOn(*engine);
    configureView();
}

TVKMarkdown::MarkdownOptions MessageMarkdownStyle::options(TVKMarkdown::MarkdownOptions base, bool dark,
                                                           bool disableRTLDetection) {
    base.textColor = Styleguide::namedColor(u"TextMessageBot", dark);
    base.insets = QMarginsF(40, 0, 28, 0);
    base.tableInsets = QMarginsF(10, 0, 10, 0);
    base.codeBackground = Styleguide::namedColor(u"BackgroundCode", dark);
    base.interContentCornerRadius = Styleguide::UIConstants::interContentCornerRadius;
    base.interContentSpacing = 20;
    base.disableRTLDetection = disableRTLDetection;
    return base;
}

TVKMarkdown::MarkdownOptions MessageMarkdownStyle::noticeOptions(TVKMarkdown::MarkdownOptions base, bool dark,
                                                                 bool disableRTLDetection) {
    const QColor label = Styleguide::namedColor(u"Label", dark);
    base.font = TVKMarkdown::FontSpec::preferred(TVKMarkdown::TextStyle::Subheadline, base.textScale);
    base.linkColor = label;
    // Links share the colour of the text, so the underline is what marks them.
    base.linkUnderlineStyle = TVKMarkdown::UnderlineStyle::Single;
    base.textColor = label;
    base.disableRTLDetection = disableRTLDetection;
    return base;
}

void MessageMarkdownStyle::applyOptions() {
    if (!view_)
        return;
    view_->setDark(dark_);
    const auto base = Styleguide::Typography::shared()->markdownOptions();
    view_->setOptions(notice_ ? noticeOptions(base, dark_, viewRTLSwitch_)
                              : options(base, dark_, viewRTLSwitch_));
}

QList<int> MessageMarkdownStyle::offeredActions() const {
    QList<int> offered;
    if (!actions_)
        return offered;
    QVariantList entries;
    // If the call fails, entries stays empty and no action is offered.
    QMetaObject::invokeMethod(actions_, "menuEntries", Q_RETURN_ARG(QVariantList, entries),
                              Q_ARG(QString, messageId_));
    // A map without "action" would read as 0, so the host must put the number in each.
    for (const QVariant &entry : entries)
        offered << entry.toMap().value(QStringLiteral("action")).toInt();
    return offered;
}

} // namespace Vantrel
