#pragma once
// The general pasteboard: the text the user copies for other apps. The desktop's clipboard in the
// app, a recording stand-in in tests (the test machine has no clipboard owner worth asserting on).
// Main thread.
#include <QString>
#include <QStringList>

namespace Platform {

class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    // Replaces what the pasteboard holds with plain text.
    virtual void setText(const QString &text) = 0;
    virtual QString text() const = 0;
};

// The application's QClipboard (QGuiApplication must exist).
class SystemPasteboard final : public Pasteboard {
public:
    void setText(const QString &text) override;
    QString text() const override;
};

// Keeps every text put on it, oldest first.
class RecordingPasteboard final : public Pasteboard {
public:
    void setText(const QString &text) override { writes.append(text); }
    QString text() const override { return writes.isEmpty() ? QString() : writes.last(); }

    QStringList writes;
};

} // namespace Platform
