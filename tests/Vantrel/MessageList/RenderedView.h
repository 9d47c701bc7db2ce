#pragma once
// A QML view rendered offscreen with the software scene graph, in a window of the size under test,
// for the message list's rendered tests.
#include "Support/Frames.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace MessageListTesting {

// The window sizes the rendered tests run at: a phone, and a window wider than the compact threshold.
inline void addSizeRows() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << QSize(390, 844);
    QTest::newRow("wide") << QSize(1024, 768);
}

struct RenderedView {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> view;

    // The modules' qmldirs lie at the root of the resources, which 6.4 does not search by itself:
    // there a view that imports the app's module finds its QML types.
    RenderedView() { engine.addImportPath(QStringLiteral("qrc:/")); }

    // The software scene graph, set before the first window of the test program.
    static void useSoftwareRendering() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    // Makes the component's item, fills a window of the size with it and shows it; on an error the
    // view stays null and the error is logged.
    void show(QQmlComponent &component, QSize size, const QVariantMap &initial = {}) {
        window.resize(size);
        if (!component.isError())
            view.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(initial)));
        if (!view) {
            qWarning() << component.errorString();
            return;
        }
        view->setParentItem(window.contentItem());
        view->setSize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Lets a few frames run.
    void frames(int n = 4) {
        for (int i = 0; i < n; ++i)
            QVERIFY(TestSupport::renderFrame(window));
    }
};

} // namespace MessageListTesting
