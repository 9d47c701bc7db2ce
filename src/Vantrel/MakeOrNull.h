#pragma once
// A child screen's view model is made by its factory on the parent's getter, which QML calls: the
// factory resolves the screen's services there, at its first make, and throws ContainerError when it
// cannot (a composition fault, or a first make after its login's session ended). An exception must
// not cross Qt's meta-call, so the getter gives null instead, with a warning naming the screen, and
// the view shows nothing for it.
#include "Platform/Container/Container.h"

#include <utility>

namespace Vantrel {

template <typename Factory, typename... Args>
auto makeOrNull(const Factory &make, Args &&...args) -> decltype(make(std::forward<Args>(args)...)) {
    try {
        return make(std::forward<Args>(args)...);
    } catch (const Platform::ContainerError &error) {
        qCWarning(platformLog) << "a screen was not made:" << error.what();
        return nullptr;
    }
}

} // namespace Vantrel
