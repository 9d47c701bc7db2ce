#pragma once
// How the logged-in screens' view models are made: the page host of each login, the main screen's
// view model under it, its conversation area, the sheets it presents (history, settings), the
// settings' debug screen with its flag and icon screens, the sheets of its conversation area (the
// message list of each conversation, the share screen of each message) and the configurator of a
// new conversation with its plug-in selection and that one's store. Each is made by the view model
// above it through one factory from the container, whose key lies beside the view model's type.
// The factories live in the session scope and resolve what a screen needs at its first make, once
// per login, through a handle on their login's session; a test overrides a factory to stand in for
// a sheet.
#include "Platform/Container/Container.h"

namespace Vantrel {

void registerLoggedInScreens(Platform::Container &container);

} // namespace Vantrel
