#pragma once
// Where the backend client gets the access token for each authenticated request. The sign-in
// session implements it (renewing the token when needed); its failures reach the caller unchanged
// and nothing is sent.
#include <QString>
#include <qcoro/qcorotask.h>

namespace API {

class TokenProvider {
public:
    virtual ~TokenProvider() = default;
    virtual QCoro::Task<QString> token() = 0;
};

} // namespace API
