/*
 * Keeps the scales of the pictures being rendered in one list, which each Rendering joins on
 * construction and leaves on destruction, and announces a new largest scale through change().
 */
#include "Styleguide/PictureScale.h"

#include "Platform/Async/MainThread.h"

#include <QQmlEngine>

#include <algorithm>

namespace Styleguide {

PictureScale *PictureScale::shared() {
    Platform::assertMainThread("PictureScale::shared");
    static PictureScale *const instance = new PictureScale;
    return instance;
}

PictureScale *PictureScale::create(QQmlEngine *, QJSEngine *) {
    PictureScale *instance = shared();
    // The engine would otherwise take ownership of the instance and could delete it while C++
    // still uses it.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

double PictureScale::value() const {
    return rendering_.isEmpty() ? 1.0
                                : std::max(1.0, *std::max_element(rendering_.begin(), rendering_.end()));
}

void PictureScale::change(const std::function<void()> &edit) {
    const double before = value();
    edit();
    // With 2 and 3 in the list, ending the 2 leaves value() at 3 and is silent; ending the 3
    // emits.
    if (value() != before)
        emit valueChanged();
}

PictureScale::Rendering::Rendering(double scale)
    : scale_(scale) {
    PictureScale *shared = PictureScale::shared();
    shared->change([&] { shared->rendering_.append(scale_); });
}

PictureScale::Rendering::~Rendering() {
    PictureScale *shared = PictureScale::shared();
    // removeOne() takes out a single entry, so another picture at the same scale still counts.
    shared->change([&] { shared->rendering_.removeOne(scale_); });
}

} // namespace Styleguide
