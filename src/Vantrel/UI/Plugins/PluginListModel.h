#pragma once
// The rows of a plug-in list (the installed plug-ins, the store): each plug-in's id, texts, logo
// address and installed state, whether it is selected and whether an install or uninstall of it is
// under way. A list that only grew by a page adds rows, and a list of the same plug-ins changes them
// in place, so paging and installing never move the list's scroll position. Main thread.
#include "Tarvik/Plugin.h"

#include <QAbstractListModel>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace Vantrel {

class PluginListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by a plug-in list's view model")

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        DescriptionRole,
        LogoRole,
        InstalledRole,
        SelectedRole,
        UpdatingRole
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Tarvik::Plugin> &plugins() const { return plugins_; }
    void setPlugins(const QList<Tarvik::Plugin> &plugins);
    void setSelectedIDs(const QSet<QString> &ids) { setMarks(selected_, ids, SelectedRole); }
    void setUpdatingIDs(const QSet<QString> &ids) { setMarks(updating_, ids, UpdatingRole); }

private:
    void setMarks(QSet<QString> &marks, const QSet<QString> &ids, Role role);
    void rowsChanged(const QSet<QString> &ids, const QList<int> &roles);

    QList<Tarvik::Plugin> plugins_;
    QSet<QString> selected_;
    QSet<QString> updating_;
};

// The logo address a cell may load: https, or http while the backend itself is reached over http on
// this device (the emulator), and then only from this device. Anything else (a file, a resource, a
// data address, another host over http) is shown as the placeholder: an empty URL.
QUrl shownLogoURL(const std::optional<QUrl> &logoURL);

} // namespace Vantrel
