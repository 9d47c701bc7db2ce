#pragma once
// The image host's built-in files: the plug-ins' logos, raster and vector, well-made and not, and the
// user's picture. Files the knobs put there come first.
#include "Emulator/Knobs.h"

#include <optional>

namespace Emulator::LogoImages {

// "/images/<name>" of a built-in logo:
// - "weather.png" and "generated-<n>.png": a PNG of one colour;
// - "recipes.svg", "notes.svg" (also asked for as "notes.svg?v=2") and "generated-<n>.svg": an SVG
//   (image/svg+xml);
// - "quantum.SVG": an SVG under an upper-case extension;
// - "broken.png": bytes that claim to be a PNG and are not;
// - "oversized.svg": an SVG of about 600 KiB;
// - "external.svg": an SVG that draws a file of the machine it is opened on;
// - "slow.svg": an SVG that comes after 1.5 s.
// - "avatar.png": the signed-in user's picture, a PNG of one colour.
// "missing.svg" and any other name are not there (the host's 404 page).
std::optional<ImageFile> file(const QString &name);

// The address of "/images/<name>" (a query may follow the name) on the emulator at origin.
QUrl url(const QUrl &origin, const QString &name);

// A PNG of size x size pixels in one colour (0xRRGGBB).
QByteArray solidPng(int size, quint32 rgb);

} // namespace Emulator::LogoImages
