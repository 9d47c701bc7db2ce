#include "TVKMarkdown/Views/ImageSharer.h"

namespace TVKMarkdown {

namespace {
ImageSharer installed;
} // namespace

void setImageSharer(ImageSharer sharer) {
    installed = std::move(sharer);
}

const ImageSharer &imageSharer() {
    return installed;
}

} // namespace TVKMarkdown
