#pragma once
// The page the Markdown view benchmarks show a reply in, as a reply shows in the message list: a
// MarkdownView in a clipping flickable that keeps the reply's end in sight and tells the view what
// shows, in a 390 x 844 window.
#include "TVKMarkdown/Views/MarkdownViewModel.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>

namespace Bench {

inline constexpr char kReplyPage[] = R"(
import QtQuick
import TVKMarkdown
Flickable {
    id: page
    property alias reply: reply
    clip: true
    contentWidth: width
    contentHeight: reply.height
    contentY: Math.max(0, contentHeight - height)
    MarkdownView {
        id: reply
        width: page.width
        shownTop: page.contentY
        shownHeight: page.height
    }
}
)";

// kReplyPage in a window that sizes it, with its reply, the reply's view model and its column of item
// views.
struct ReplyPage {
    ReplyPage() {
        window.setResizeMode(QQuickView::SizeRootObjectToView);
        window.resize(390, 844);
        component.setData(kReplyPage, QUrl());
        window.setContent(QUrl(), &component, component.create());
        reply = window.rootObject()->property("reply").value<QQuickItem *>();
        view = reply->property("viewModel").value<TVKMarkdown::MarkdownViewModel *>();
        column = reply->property("itemViews").value<QQuickItem *>();
    }

    QQuickView window;
    QQmlComponent component{window.engine()};
    QQuickItem *reply = nullptr;
    TVKMarkdown::MarkdownViewModel *view = nullptr;
    QQuickItem *column = nullptr;
};

} // namespace Bench
