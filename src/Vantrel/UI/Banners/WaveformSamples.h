#pragma once
// The recording banner's sliding window of level samples: a fixed number of rows, each value pushing
// the oldest out and appending itself with a fresh id, so the bars that stay keep their identity
// (and their delegates) from one value to the next. Each row is {id, value} under the one role
// "modelData". Main thread.
#include "Styleguide/Sample.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <deque>

namespace Vantrel {

class WaveformSamples : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the banner card")

public:
    // count samples of level 0.
    explicit WaveformSamples(int count, QObject *parent = nullptr);

    // The oldest goes, value comes last. An empty window stays empty.
    void append(float value);
    const std::deque<Styleguide::Sample> &samples() const { return samples_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::deque<Styleguide::Sample> samples_;
};

} // namespace Vantrel
