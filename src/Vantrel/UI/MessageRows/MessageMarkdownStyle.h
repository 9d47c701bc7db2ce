#pragma once
// Makes a row's Markdown view a message view, or the view of the content warning's notice.
//
// A message view gets the message options (the text and code colours of
// the scheme, the text under the author's name with 40 on the left and 28 on the right, tables
// inset 10, corners of 18 and 20 between items, the right-to-left switch as it was when the view
// was handed over), the citation links with their image provider on the view's engine, and the
// message actions in a code block's menu. The notice gets the subheadline font and the label colour
// for its text and its underlined links, and exposes the tint of its box (warningBackground).
//
// The actions come from a host with two invokable methods, as the messages view model has them:
// menuEntries(messageId) gives the offered actions as maps with "action" (a number) and "title",
// and perform(action, messageId, code) runs one with the code block's code. Without a host, a code
// block offers no message action. Main thread.
#include "TVKMarkdown/MarkdownOptions.h"
#include "TVKMarkdown/Views/MarkdownViewModel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace Vantrel {

class MessageMarkdownStyle : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(TVKMarkdown::MarkdownViewModel *view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(bool dark READ isDark WRITE setDark NOTIFY darkChanged)
    // Read when the view is handed over; later changes do not reach it.
    Q_PROPERTY(bool disableRTLDetection MEMBER disableRTLDetection_ NOTIFY disableRTLDetectionChanged)
    Q_PROPERTY(QObject *actions MEMBER actions_ NOTIFY actionsChanged)
    Q_PROPERTY(QString messageId MEMBER messageId_ NOTIFY messageIdChanged)
    // The content warning's notice instead of a message; blocked picks its red over orange.
    Q_PROPERTY(bool notice MEMBER notice_ NOTIFY noticeChanged)
    Q_PROPERTY(bool blocked READ isBlocked WRITE setBlocked NOTIFY blockedChanged)
    Q_PROPERTY(QColor warningBackground READ warningBackground NOTIFY blockedChanged)

public:
    explicit MessageMarkdownStyle(QObject *parent = nullptr);

    TVKMarkdown::MarkdownViewModel *view() const;
    void setView(TVKMarkdown::MarkdownViewModel *view);
    bool isDark() const { return dark_; }
    void setDark(bool dark);
    bool isBlocked() const { return blocked_; }
    void setBlocked(bool blocked);
    QColor warningBackground() const;

    // The message options over the base options (the user's text scale).
    static TVKMarkdown::MarkdownOptions options(TVKMarkdown::MarkdownOptions base, bool dark,
                                                bool disableRTLDetection);
    static TVKMarkdown::MarkdownOptions noticeOptions(TVKMarkdown::MarkdownOptions base, bool dark,
                                                      bool disableRTLDetection);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void viewChanged();
    void darkChanged();
    void disableRTLDetectionChanged();
    void actionsChanged();
    void messageIdChanged();
    void noticeChanged();
    void blockedChanged();

private:
    void configureView();
    void applyOptions();
    // The offered action numbers of the shown message.
    QList<int> offeredActions() const;

    QPointer<TVKMarkdown::MarkdownViewModel> view_;
    bool dark_ = false;
    bool disableRTLDetection_ = false;
    bool viewRTLSwitch_ = false;
    QPointer<QObject> actions_;
    QString messageId_;
    bool notice_ = false;
    bool blocked_ = false;
    bool complete_ = false;
};

} // namespace Vantrel
