#pragma once
// The logged-in screens' view models as the app makes them from its container: the page host of a
// new login and, under it, the main screen's view model, whose conversation area makes the message
// list of each conversation and the share screen of each shared message from the same container.
#include "Platform/Async/Clock.h"
#include "Platform/Container/Container.h"
#include "Vantrel/UI/Main/PageHostViewModel.h"

namespace Vantrel {

// The container must outlive the page host; the app shell drops the host before its container.
PageHostViewModel *makePageHost(Platform::Container &container, std::shared_ptr<Platform::Clock> clock,
                                QObject *parent);

} // namespace Vantrel
