/*
 * Strips from each header of the final answer the values that redirect heads left in front of its
 * own.
 */
#include "Platform/Http/RedirectHeads.h"

namespace Platform::Http {

HeaderList withoutRedirectValues(const HeaderList &headers, const QList<HeaderList> &redirectHeads) {
    HeaderList own;
    for (auto [name, value] : headers) {
        // Qt joins cookies with a line break, every other header with a comma.
        const QByteArray separator = name.compare("Set-Cookie", Qt::CaseInsensitive) == 0 ? "\n" : ", ";
        // Heads are peeled in order: with "a" then "b", the value "a, b, c" becomes "b, c", then
        // "c".
        for (const HeaderList &head : redirectHeads) {
            for (const auto &[redirectName, redirectValue] : head) {
                // Without a separator after it, an equal value is the answer's own and stays.
                if (redirectName.compare(name, Qt::CaseInsensitive) == 0 &&
                    value.startsWith(redirectValue + separator))
                    value.remove(0, redirectValue.size() + separator.size());
            }
        }
        own.append({name, value});
    }
    return own;
}

} // namespace Platform::Http
