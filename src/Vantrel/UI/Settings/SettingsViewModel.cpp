#include "Vantrel/UI/Settings/SettingsViewModel.h"

namespace Vantrel {

SettingsViewModel::Dependencies SettingsViewModel::Dependencies::resolve(Platform::Container &) {
    return {};
}

SettingsViewModel::SettingsViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies)) {}

} // namespace Vantrel
