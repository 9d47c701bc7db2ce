#pragma once
// The share dialog for a reply's image: given to an engine as its Markdown views' image sharer, it writes the
// image to the share folder and presents the share dialog over the window of the item view that
// asked. One dialog at a time: a share asked while one is up is ignored. The dialog and its picture
// go when the dialog closes. Main thread.
#include "Vantrel/UI/Share/SharedPicture.h"

#include <QPointer>
#include <QQuickItem>

namespace Vantrel {

class ImageShare {
public:
    // Makes the "Share" of an image in the Markdown views engine shows open the share dialog; files
    // as the share screen's unless given (tests), targets the desktop's own unless given (the app
    // gives the share screen's).
    static void provide(QQmlEngine &engine, ShareImageFiles::Options files = {},
                        ShareTargets targets = ShareTargets());
    // The picture of the dialog that is up; none when no image share shows.
    static SharedPicture *current();

    // The dialog over from's window, for image.
    static void share(const QImage &image, QQuickItem *from, ShareImageFiles::Options files,
                      ShareTargets targets);
};

} // namespace Vantrel
