#pragma once
// Which scene graph draws the app's windows. Qt Quick draws through OpenGL; where the only OpenGL is a
// rasteriser running on the processor (Mesa's llvmpipe or softpipe: a computer or remote desktop
// without a graphics card), the app draws with Qt's software scene graph instead. Through such an
// OpenGL, Qt's renderer keeps copies of every glyph's geometry for the rasteriser and has it run the
// whole scene again at each frame, all on the processor: a reply of 1,000,000 characters in one
// paragraph took the app from 210 MB to 1.7 GB, and a blinking caret then kept a core a quarter busy.
// The software scene graph paints only what changed (the same reply: 330 MB, nothing between frames).
// A scene graph the user chose (QT_QUICK_BACKEND, QSG_RHI_BACKEND) stands. Main thread.
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace VantrelApp {

// Whether an OpenGL renderer's name (GL_RENDERER) names a rasteriser that runs on the processor.
bool rasterisesOnProcessor(QByteArrayView renderer);

// Chooses the software scene graph when the OpenGL this process would draw with rasterises on the
// processor. Before the first window; after the application object. Returns the renderer's name
// when it chose so.
std::optional<QString> chooseSceneGraph();

} // namespace VantrelApp
