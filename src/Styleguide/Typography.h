#pragma once
// The type scale as QML sees it: each text style's pixel size times the user's text scale, the
// families, and the kit's fonts. One process-wide instance, so that views and the Markdown options
// read one text scale. Main thread.
#include "Styleguide/TypeScale.h"
#include "TVKMarkdown/MarkdownOptions.h"

#include <QFont>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace Styleguide {

class Typography final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY textScaleChanged)
    Q_PROPERTY(double body READ body NOTIFY textScaleChanged)
    Q_PROPERTY(double callout READ callout NOTIFY textScaleChanged)
    Q_PROPERTY(double subheadline READ subheadline NOTIFY textScaleChanged)
    Q_PROPERTY(double footnote READ footnote NOTIFY textScaleChanged)
    Q_PROPERTY(double caption1 READ caption1 NOTIFY textScaleChanged)
    Q_PROPERTY(double caption2 READ caption2 NOTIFY textScaleChanged)
    Q_PROPERTY(double headline READ headline NOTIFY textScaleChanged)
    Q_PROPERTY(double title1 READ title1 NOTIFY textScaleChanged)
    Q_PROPERTY(double title2 READ title2 NOTIFY textScaleChanged)
    Q_PROPERTY(double title3 READ title3 NOTIFY textScaleChanged)
    // The free families that stand in for the two custom ones.
    Q_PROPERTY(QString sansFamily READ sansFamily CONSTANT)
    Q_PROPERTY(QString serifFamily READ serifFamily CONSTANT)
    // The kit's fonts by name at the current scale: Typography.kitFonts.recordButton.
    Q_PROPERTY(QVariantMap kitFonts READ kitFonts NOTIFY textScaleChanged)

public:
    static Typography *shared();
    static Typography *create(QQmlEngine *, QJSEngine *);

    double textScale() const { return textScale_; }
    // Scales from 0.5 to 3 (the platform's range of text sizes); others are brought into it.
    void setTextScale(double scale);

    double body() const { return size(TextStyle::Body); }
    double callout() const { return size(TextStyle::Callout); }
    double subheadline() const { return size(TextStyle::Subheadline); }
    double footnote() const { return size(TextStyle::Footnote); }
    double caption1() const { return size(TextStyle::Caption1); }
    double caption2() const { return size(TextStyle::Caption2); }
    double headline() const { return size(TextStyle::Headline); }
    double title1() const { return size(TextStyle::Title1); }
    double title2() const { return size(TextStyle::Title2); }
    double title3() const { return size(TextStyle::Title3); }
    QString sansFamily() const;
    QString serifFamily() const;

    QVariantMap kitFonts() const;

    // Options for reply text at the user's text scale, so that it is as large as QML's labels of
    // the same style.
    TVKMarkdown::MarkdownOptions markdownOptions() const {
        return TVKMarkdown::MarkdownOptions::atTextScale(textScale_);
    }

signals:
    void textScaleChanged();

private:
    Typography() = default;
    double size(TextStyle style) const { return scaledPixelSize(style, textScale_); }

    double textScale_ = 1.0;
};

} // namespace Styleguide
