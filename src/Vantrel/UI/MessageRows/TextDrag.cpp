#include "Vantrel/UI/MessageRows/TextDrag.h"

#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>

namespace Vantrel {

TextDrag::TextDrag(QObject *parent)
    : QObject(parent) {}

bool TextDrag::start(const QString &text) {
    if (text.isEmpty())
        return false;
    QMetaObject::invokeMethod(
        qApp,
        [text] {
            auto *mime = new QMimeData;
            mime->setText(text);
            auto *drag = new QDrag(qApp);
            drag->setMimeData(mime);
            drag->exec(Qt::CopyAction);
            drag->deleteLater();
        },
        Qt::QueuedConnection);
    return true;
}

} // namespace Vantrel
