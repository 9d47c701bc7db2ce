#pragma once
// The sheets the main screen presents (the history, the settings) each have a view model of their
// own, which the main screen's view model makes through the sheet's factory when it first needs it.
// The factories are registered by name (registerLoggedInScreens), resolved once per login, so no
// view model keeps the container; a test stands in for a sheet by overriding sheetFactoriesKey.
#include "Platform/Container/Container.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>

namespace Vantrel {

// Makes a sheet's view model as a child of parent.
using SheetFactory = std::function<QObject *(QObject *parent)>;
// The sheets' factories by the sheet's name, the name the main screen's view asks for.
using SheetFactories = std::map<QString, SheetFactory>;

inline constexpr Platform::Key<SheetFactories> sheetFactoriesKey{"sheetFactories"};

} // namespace Vantrel
