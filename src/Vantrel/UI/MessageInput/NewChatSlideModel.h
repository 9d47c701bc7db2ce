#pragma once
// The new-chat slide as the composer's wrapper draws it: the composer's and the label's offset, the
// label's opacity and scale, fed by the wrapper's drag and hint, with the machine of NewChatSlide
// deciding. A committed slide asks for a new chat through newChatRequested. Main thread.
#include "Vantrel/UI/MessageInput/NewChatSlide.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Vantrel {

class NewChatSlideModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with the message list")
    Q_PROPERTY(double offset READ offset NOTIFY frameChanged)
    Q_PROPERTY(double labelOpacity READ labelOpacity NOTIFY frameChanged)
    Q_PROPERTY(double labelScale READ labelScale NOTIFY frameChanged)
    Q_PROPERTY(int springBackMs READ springBackMs CONSTANT)
    Q_PROPERTY(int hintOutMs READ hintOutMs CONSTANT)
    Q_PROPERTY(int hintSettleMs READ hintSettleMs CONSTANT)

public:
    // startNewChat of the dependencies is this model's newChatRequested.
    explicit NewChatSlideModel(NewChatSlide::Dependencies dependencies, QObject *parent = nullptr);

    double offset() const { return frame_.offset; }
    double labelOpacity() const { return frame_.labelOpacity; }
    double labelScale() const { return frame_.labelScale; }
    int springBackMs() const { return int(NewChatSlide::springBack.count()); }
    int hintOutMs() const { return int(NewChatSlide::hintOut.count()); }
    int hintSettleMs() const { return int(NewChatSlide::hintSettle.count()); }

    Q_INVOKABLE void begin(double labelWidth, double width);
    Q_INVOKABLE void move(double translation);
    Q_INVOKABLE void release();
    Q_INVOKABLE void cancel();
    // After the spring-back of release() or cancel() has run.
    Q_INVOKABLE void springBackFinished();
    Q_INVOKABLE void hintPeak(double labelWidth);
    Q_INVOKABLE void hintPeakReached();

signals:
    void frameChanged();
    void newChatRequested();

private:
    void show(NewChatSlide::Frame frame);

    NewChatSlide slide_;
    NewChatSlide::Frame frame_;
};

} // namespace Vantrel
