#include "Auth/AuthState.h"

namespace Auth {

QString AuthState::description() const {
    return token_ ? QStringLiteral("token(<redacted>)") : QStringLiteral("noToken");
}

QDebug operator<<(QDebug debug, const AuthState &state) {
    QDebugStateSaver saver(debug);
    debug.noquote() << state.description();
    return debug;
}

} // namespace Auth
