#pragma once
// The share screen's and the select-text sheet's models for the scenes: a prompt and a reply with a
// list, a table and code, on a fixed day; a select-text sheet over the same reply; a folder of pictures
// to save into. QML reads it as the
// singleton ShareScenes.
#include "Platform/Reactive/Published.h"
#include "Vantrel/UI/Share/SelectTextSheetModel.h"
#include "Vantrel/UI/Share/ShareMessageViewModel.h"

#include <QObject>
#include <QTemporaryDir>
#include <QtQml/qqmlregistration.h>

class ShareScenes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    ShareScenes();
    ~ShareScenes() override;

    // A new model each time, so that each scene starts fresh.
    Q_INVOKABLE Vantrel::ShareMessageViewModel *shareModel();
    Q_INVOKABLE Vantrel::SelectTextSheetModel *selectTextModel();
    // A folder with a few subfolders for "Save image as…" to show, the same on every machine.
    Q_INVOKABLE QString picturesFolder();

private:
    QTemporaryDir folder_;
    Platform::Published<Tarvik::MessageList> messages_;
    Platform::Published<std::optional<Tarvik::User>> user_;
};
