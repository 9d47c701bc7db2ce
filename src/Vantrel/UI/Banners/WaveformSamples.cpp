/*
 * Backs a list view with a deque whose length is set at construction and announces each change of
 * rows to Qt.
 */
#include "Vantrel/UI/Banners/WaveformSamples.h"

namespace Vantrel {

WaveformSamples::WaveformSamples(int count, QObject *parent)
    : QAbstractListModel(parent) {
    for (int i = 0; i < count; ++i)
        samples_.push_back(Styleguide::Sample::make(0));
}

void WaveformSamples::append(float value) {
    if (samples_.empty())
        return;
    // Removal and insertion are announced separately, because each begin call must name rows as
    // they stand at that moment: with 30 samples, row 0 goes, 29 remain, and the new sample enters
    // at row 29.
    beginRemoveRows({}, 0, 0);
    samples_.pop_front();
    endRemoveRows();
    const int row = int(samples_.size());
    beginInsertRows({}, row, row);
    samples_.push_back(Styleguide::Sample::make(value));
    endInsertRows();
}

int WaveformSamples::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(samples_.size());
}

QVariant WaveformSamples::data(const QModelIndex &index, int role) const {
    if (role != Qt::UserRole || !index.isValid() || index.row() >= int(samples_.size()))
        return {};
    return samples_[size_t(index.row())].toVariant();
}

QHash<int, QByteArray> WaveformSamples::roleNames() const {
    return {{Qt::UserRole, "modelData"}};
}

} // namespace Vantrel
