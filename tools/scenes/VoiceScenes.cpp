#include "VoiceScenes.h"

#include "Support/VoicePanelWorld.h"

VoiceScenes::VoiceScenes() = default;
VoiceScenes::~VoiceScenes() = default;

Vantrel::VeliskViewModel *VoiceScenes::panel(const QString &state) {
    auto &world = *worlds_.emplace_back(std::make_unique<TestSupport::VoicePanelWorld>());
    world.panel = TestSupport::makePanel(world, state);
    if (state == u"errorAlert") {
        QTimer::singleShot(0, world.panel.get(),
                           [clock = world.clock] { clock->advance(Vantrel::VeliskViewModel::settleDelay); });
    }
    return world.panel.get();
}
