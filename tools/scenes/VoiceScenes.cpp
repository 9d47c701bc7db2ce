/*
 * Makes voice panels, each in a scripted world of its own, and keeps the worlds until this object
 * goes, since they own the panels handed to QML.
 */
#include "VoiceScenes.h"

#include "Support/VoicePanelWorld.h"

#include <algorithm>

VoiceScenes::VoiceScenes() = default;
VoiceScenes::~VoiceScenes() = default;

Vantrel::VeliskViewModel *VoiceScenes::panel(const QString &state) {
    auto &world = *worlds_.emplace_back(std::make_unique<TestSupport::VoicePanelWorld>());
    world.panel = TestSupport::makePanel(world, state);
    if (state == u"errorAlert") {
        // The clock moves on only at a later turn of the event loop, after the caller has the
        // panel. With the panel as context, the call is dropped if the panel goes first.
        QTimer::singleShot(0, world.panel.get(),
                           [clock = world.clock] { clock->advance(Vantrel::VeliskViewModel::settleDelay); });
    }
    return world.panel.get();
}

Vantrel::MicrophoneAccess *VoiceScenes::microphonePage(Vantrel::VeliskViewModel *panel) {
    // Worlds are matched by the panel's address; a panel made elsewhere gives null.
    const auto world = std::find_if(worlds_.begin(), worlds_.end(), [panel](const auto &candidate) {
        return candidate->panel.get() == panel;
    });
    if (world == worlds_.end())
        return nullptr;
    auto access = (*world)->container.resolve(Vantrel::microphoneAccessKey);
    access->openPage();
    return access.get();
}
