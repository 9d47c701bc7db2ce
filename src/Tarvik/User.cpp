/*
 * Builds a User from the backend's response and derives the initials and the staff check from its
 * optional fields.
 */
#include "Tarvik/User.h"

#include <QTextBoundaryFinder>

namespace Tarvik {

namespace {

// The first user-perceived character: a letter with its combining marks, or a whole emoji.
QString firstCharacter(const QString &text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // toNextBoundary() gives -1 when no boundary follows, as for an empty text; the whole text is
    // taken then.
    const qsizetype end = finder.toNextBoundary();
    return text.left(end < 0 ? text.size() : end);
}

} // namespace

User User::from(const API::UserResponse &response) {
    User user;
    user.id = response.id;
    user.auth0ID = response.id;
    // Skipping empty parts makes doubled or outer spaces harmless: " Ann  B Lee " gives "Ann" and
    // "Lee".
    const QStringList words = response.name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!words.isEmpty()) {
        user.givenName = words.first();
        user.familyName = words.last();
    }
    if (response.picture) {
        const QUrl picture(*response.picture, QUrl::StrictMode);
        if (picture.isValid())
            user.pictureURL = picture;
    }
    user.email = response.email;
    return user;
}

QString User::initials() const {
    if (!givenName || givenName->isEmpty() || !familyName || familyName->isEmpty())
        return QStringLiteral(":)");
    return (firstCharacter(*givenName) + firstCharacter(*familyName)).toUpper();
}

bool User::isEmployee(const QString &staffEmailDomain) const {
    return email && !staffEmailDomain.isEmpty() &&
           email->endsWith(QLatin1Char('@') + staffEmailDomain, Qt::CaseSensitive);
}

} // namespace Tarvik
