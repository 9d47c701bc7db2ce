#pragma once
// The onboarding screen's models for the scenes, each over a session that holds one token and
// never renews. QML reads it as the singleton OnboardingScenes.
#include "Vantrel/UI/Onboarding/OnboardingViewModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class OnboardingScenes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    OnboardingScenes();

    // Waiting for the address to be verified, the address known.
    Q_INVOKABLE Vantrel::OnboardingViewModel *waiting();
    // The address verified: the page would open over the screen (none is shown here).
    Q_INVOKABLE Vantrel::OnboardingViewModel *verified();
    // A token that cannot drive onboarding.
    Q_INVOKABLE Vantrel::OnboardingViewModel *failed();

private:
    Vantrel::OnboardingViewModel *make(std::optional<QString> token);
};
