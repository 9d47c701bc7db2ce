#pragma once
// The share dialog's state, as a screen binds it: the screen asks for the dialog with `presented`; one
// dialog shows at a time. The dialog ends in one of three ways: closed without a choice (presented
// false, didComplete false), a completed choice (presented false, then didComplete true), or a choice
// that was started and then cancelled (the dialog stays up and nothing is written). The screen taking
// `presented` back closes the dialog without writing didComplete. Main thread.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Vantrel {

class ShareSheetController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with the share screen")
    Q_PROPERTY(bool presented READ isPresented WRITE setPresented NOTIFY presentedChanged)
    Q_PROPERTY(bool didComplete READ didComplete WRITE setDidComplete NOTIFY didCompleteChanged)
    Q_PROPERTY(bool showing READ isShowing NOTIFY showingChanged)

public:
    enum class Outcome { closedWithoutChoice, completed, cancelled };
    Q_ENUM(Outcome)

    explicit ShareSheetController(QObject *parent = nullptr);

    bool isPresented() const { return presented_; }
    // True asks for the dialog (a second request while it shows is ignored); false closes a dialog
    // that shows, writing no completion.
    void setPresented(bool presented);
    bool didComplete() const { return didComplete_; }
    void setDidComplete(bool completed);
    // Whether the dialog is up.
    bool isShowing() const { return showing_; }

    // How the dialog ended; ignored while none shows.
    Q_INVOKABLE void finish(Vantrel::ShareSheetController::Outcome outcome);

signals:
    void presentedChanged();
    void didCompleteChanged();
    void showingChanged();

private:
    void setShowing(bool showing);

    bool presented_ = false;
    bool didComplete_ = false;
    bool showing_ = false;
};

} // namespace Vantrel
