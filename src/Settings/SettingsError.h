#pragma once
// A preference write that was refused because the value could not be read back as written; the
// stored value stays as it was.
#include "Platform/Async/Error.h"

namespace Settings {

class SettingsError : public Platform::Error {
public:
    using Error::Error;
};

} // namespace Settings
