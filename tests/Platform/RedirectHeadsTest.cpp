// The head of a final answer that Qt joined to the head of a redirect it followed: each value the
// answer shares with the redirect comes out as the answer's own, and nothing else changes.
#include "Platform/Http/RedirectHeads.h"
#include "Support/TestMain.h"

#include <QTest>

using Platform::Http::HeaderList;

// Each row gives the heads of the redirects in the order they were followed, the head held at the
// end and the head that must be left of it.
class RedirectHeadsTest : public QObject {
    Q_OBJECT

private slots:
    void theAnswersOwnValuesRemain_data() {
        QTest::addColumn<QList<HeaderList>>("redirects");
        QTest::addColumn<HeaderList>("held");
        QTest::addColumn<HeaderList>("own");
        const HeaderList found{{"Content-Type", "text/plain; charset=utf-8"},
                               {"Location", "http://127.0.0.1:8000/images/wide.png"}};
        // The held value is the redirect's, then a comma and a space, then the answer's, so
        // image/png remains. Content-Length has no counterpart in the redirect and stays, and the
        // redirect's Location must not turn up.
        QTest::newRow("joined to a redirect's value")
            << QList<HeaderList>{found}
            << HeaderList{{"Content-Type", "text/plain; charset=utf-8, image/png"},
                          {"Content-Length", "1908"}}
            << HeaderList{{"Content-Type", "image/png"}, {"Content-Length", "1908"}};
        // Names are matched without regard to case, and the result keeps the spelling of the held
        // head.
        QTest::newRow("names in another case")
            << QList<HeaderList>{found}
            << HeaderList{{"content-type", "text/plain; charset=utf-8, image/png"}}
            << HeaderList{{"content-type", "image/png"}};
        // The redirects' values come off the front in order: first no-store, then private, which
        // leaves max-age=60.
        QTest::newRow("each of two redirects")
            << QList<HeaderList>{{{"Cache-Control", "no-store"}}, {{"Cache-Control", "private"}}}
            << HeaderList{{"Cache-Control", "no-store, private, max-age=60"}}
            << HeaderList{{"Cache-Control", "max-age=60"}};
        QTest::newRow("cookies, joined by a line break")
            << QList<HeaderList>{{{"Set-Cookie", "a=1"}}} << HeaderList{{"Set-Cookie", "a=1\nb=2"}}
            << HeaderList{{"Set-Cookie", "b=2"}};
        // Qt cleared the redirect's head before the answer's, as it does almost always.
        QTest::newRow("a value the answer shares, not joined")
            << QList<HeaderList>{found} << HeaderList{{"Content-Type", "text/plain; charset=utf-8"}}
            << HeaderList{{"Content-Type", "text/plain; charset=utf-8"}};
        // After text/plain comes a semicolon, not a joining comma, so the value is the answer's
        // own and must not be cut to its parameters.
        QTest::newRow("a value that only begins alike")
            << QList<HeaderList>{{{"Content-Type", "text/plain"}}}
            << HeaderList{{"Content-Type", "text/plain; charset=utf-8"}}
            << HeaderList{{"Content-Type", "text/plain; charset=utf-8"}};
        // A comma within the answer's own list is no sign of joining when there was no redirect.
        QTest::newRow("no redirect") << QList<HeaderList>{} << HeaderList{{"Vary", "Accept, Origin"}}
                                     << HeaderList{{"Vary", "Accept, Origin"}};
    }
    void theAnswersOwnValuesRemain() {
        QFETCH(QList<HeaderList>, redirects);
        QFETCH(HeaderList, held);
        QFETCH(HeaderList, own);
        QCOMPARE(Platform::Http::withoutRedirectValues(held, redirects), own);
    }
};

VANTREL_TEST_CLASS(RedirectHeadsTest)
#include "RedirectHeadsTest.moc"
