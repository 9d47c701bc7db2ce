#pragma once
// A view model its screen no longer shows goes on a later turn, since QML may still read it during
// this one; the pointer lets go of it at once, so the next read makes a new one.
#include <QPointer>

namespace Vantrel {

template <typename T>
void dropLater(QPointer<T> &viewModel) {
    if (viewModel)
        viewModel->deleteLater();
    viewModel = nullptr;
}

} // namespace Vantrel
