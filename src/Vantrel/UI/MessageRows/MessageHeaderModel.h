#pragma once
// What a row's author header shows, for QML: the row hands in the message's header values as the
// message list names them, and reads the name, icon, shape and colour that MessageHeaderLook
// chooses. Setting a value equal to the present one changes nothing. Main thread.
#include "Vantrel/UI/MessageRows/MessageHeaderLook.h"

#include <QColor>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace Vantrel {

class MessageHeaderModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Inputs. Without a message the header shows nothing.
    Q_PROPERTY(bool hasMessage MEMBER hasMessage_ WRITE setHasMessage NOTIFY inputChanged)
    // The raw role ("user", "assistant", ...) and model family ("qrm3_5", "qrm4").
    Q_PROPERTY(QString authorRole MEMBER authorRole_ WRITE setAuthorRole NOTIFY inputChanged)
    Q_PROPERTY(QString model MEMBER model_ WRITE setModel NOTIFY inputChanged)
    // The signed-in user's given name and picture, for user rows.
    Q_PROPERTY(QString userName MEMBER userName_ WRITE setUserName NOTIFY inputChanged)
    Q_PROPERTY(QUrl userPictureUrl MEMBER userPictureUrl_ WRITE setUserPictureUrl NOTIFY inputChanged)
    // A plug-in's name and logo on the rows of its answers; empty on every other row.
    Q_PROPERTY(QString pluginName MEMBER pluginName_ WRITE setPluginName NOTIFY inputChanged)
    Q_PROPERTY(QUrl pluginLogoUrl MEMBER pluginLogoUrl_ WRITE setPluginLogoUrl NOTIFY inputChanged)
    Q_PROPERTY(bool dark MEMBER dark_ WRITE setDark NOTIFY inputChanged)
    // Outputs.
    Q_PROPERTY(QString authorName READ authorName NOTIFY headerChanged)
    // "none", "logo" (the app's own), "remote" (a picture at iconUrl) or "pluginLogo" (a plug-in's
    // logo at iconUrl); iconUrl may be empty.
    Q_PROPERTY(QString icon READ icon NOTIFY headerChanged)
    Q_PROPERTY(QUrl iconUrl READ iconUrl NOTIFY headerChanged)
    Q_PROPERTY(double iconSize READ iconSize CONSTANT)
    Q_PROPERTY(double cornerRadius READ cornerRadius NOTIFY headerChanged)
    Q_PROPERTY(double iconPadding READ iconPadding NOTIFY headerChanged)
    // Transparent without a message.
    Q_PROPERTY(QColor iconBackground READ iconBackground NOTIFY headerChanged)

public:
    explicit MessageHeaderModel(QObject *parent = nullptr);

    void setHasMessage(bool value) { assign(hasMessage_, value); }
    void setAuthorRole(const QString &value) { assign(authorRole_, value); }
    void setModel(const QString &value) { assign(model_, value); }
    void setUserName(const QString &value) { assign(userName_, value); }
    void setUserPictureUrl(const QUrl &value) { assign(userPictureUrl_, value); }
    void setPluginName(const QString &value) { assign(pluginName_, value); }
    void setPluginLogoUrl(const QUrl &value) { assign(pluginLogoUrl_, value); }
    void setDark(bool value) { assign(dark_, value); }

    QString authorName() const { return header_.authorName; }
    QString icon() const;
    QUrl iconUrl() const { return header_.iconURL; }
    double iconSize() const { return MessageHeaderLook::iconSize; }
    double cornerRadius() const { return MessageHeaderLook::cornerRadius(header_.shape); }
    double iconPadding() const { return header_.iconPadding; }
    QColor iconBackground() const { return background_; }

signals:
    void inputChanged();
    void headerChanged();

private:
    template <typename T>
    void assign(T &field, const T &value) {
        if (field == value)
            return;
        field = value;
        emit inputChanged();
        update();
    }
    void update();

    bool hasMessage_ = false;
    QString authorRole_;
    QString model_;
    QString userName_;
    QUrl userPictureUrl_;
    QString pluginName_;
    QUrl pluginLogoUrl_;
    bool dark_ = false;
    MessageHeaderLook::Header header_;
    QColor background_ = Qt::transparent;
};

} // namespace Vantrel
