#pragma once
// What the remote switches need of the backend's account status check: the accounts it lists, each
// with its feature values as they travel on the wire. The backend client provides it; the switches
// never see the rest of the answer.
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace Flagpole {

struct AccountStatusFeatures {
    struct Account {
        QString accountKey;
        // Absent when the entry carries no feature list.
        std::optional<QStringList> features;
    };
    // In the order the answer's account map yields them.
    std::vector<Account> accounts;
};

class AccountStatusFetcher {
public:
    virtual ~AccountStatusFetcher() = default;
    // Runs the account status check; throws its errors unchanged. Main thread.
    virtual QCoro::Task<AccountStatusFeatures> accountStatus() = 0;
};

} // namespace Flagpole

Q_DECLARE_METATYPE(Flagpole::AccountStatusFeatures)
