#pragma once
// The head of the final answer of a transfer whose redirects Qt followed. Now and then Qt applies a
// redirect's head to the reply after it has begun the next hop (seen under load, with a redirect
// that carries a Content-Type), and then joins each value the final answer shares with it, as it
// joins a header repeated within one answer: "text/plain; charset=utf-8, image/png" where the
// answer said "image/png". The final answer's own values are what follows such a prefix.
#include "Platform/Http/Request.h"

namespace Platform::Http {

// headers as the reply holds them, without the values joined in from the heads of the redirects
// (each as it was seen, in order) ahead of the answer's own.
HeaderList withoutRedirectValues(const HeaderList &headers, const QList<HeaderList> &redirectHeads);

} // namespace Platform::Http
