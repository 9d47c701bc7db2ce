// The renderers the app draws past with the software scene graph: Mesa's rasterisers on the
// processor, by the names their drivers give; a graphics card's driver keeps OpenGL.
#include "VantrelApp/SceneGraph/SceneGraphChoice.h"
#include "Support/TestMain.h"

#include <QTest>

using namespace VantrelApp;

class SceneGraphChoiceTest : public QObject {
    Q_OBJECT

private slots:
    void rasterisersOnTheProcessorAreKnown_data() {
        QTest::addColumn<QByteArray>("renderer");
        QTest::addColumn<bool>("onProcessor");
        QTest::newRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
        QTest::newRow("softpipe") << QByteArray("softpipe") << true;
        QTest::newRow("classic swrast") << QByteArray("Mesa DRI Intel(R) Software Rasterizer") << true;
        QTest::newRow("a card") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
        QTest::newRow("a card of another maker")
            << QByteArray("AMD Radeon RX 6600 (radeonsi, navi23)") << false;
        QTest::newRow("no OpenGL") << QByteArray() << false;
    }
    void rasterisersOnTheProcessorAreKnown() {
        QFETCH(QByteArray, renderer);
        QFETCH(bool, onProcessor);
        QCOMPARE(rasterisesOnProcessor(renderer), onProcessor);
    }
};

VANTREL_TEST_CLASS(SceneGraphChoiceTest)
#include "SceneGraphChoiceTest.moc"
