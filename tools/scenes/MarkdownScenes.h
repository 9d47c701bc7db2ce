#pragma once
// Image hosts for the Markdown scenes, on the local emulator: one that answers (a chart, and 404 for
// any other name) and one that never answers, so an image stays loading; and when a scene's views
// are ready for their picture. QML reads it as the singleton MarkdownScenes.
#include <QObject>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace Emulator {
class Server;
}

class MarkdownScenes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    MarkdownScenes();
    ~MarkdownScenes() override;

    // A 600 × 300 chart from the answering host.
    Q_INVOKABLE QUrl chart() const;
    // A name the answering host does not have: 404.
    Q_INVOKABLE QUrl missing() const;
    // An image whose host never answers.
    Q_INVOKABLE QUrl pending() const;

    // Whether a MarkdownView shows what it will keep showing: its items compiled, its images loaded or
    // failed (but those of the host that never answers) and its code highlighted.
    Q_INVOKABLE bool settled(QQuickItem *markdownView) const;

private:
    std::unique_ptr<Emulator::Server> answering_;
    std::unique_ptr<Emulator::Server> silent_;
};
