#include "VantrelApp/SceneGraph/SceneGraphChoice.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

namespace VantrelApp {

bool rasterisesOnProcessor(QByteArrayView renderer) {
    // Mesa's software drivers: llvmpipe, softpipe, and the classic swrast ("Software Rasterizer").
    const QByteArray name = renderer.toByteArray().toLower();
    return name.contains("llvmpipe") || name.contains("softpipe") || name.contains("software rasterizer");
}

namespace {

// The name of the renderer of an OpenGL context made as Qt Quick would make one; empty without OpenGL.
QByteArray openGlRenderer() {
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    QByteArray renderer(name ? name : "");
    context.doneCurrent();
    return renderer;
}

} // namespace

std::optional<QString> chooseSceneGraph() {
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND") ||
        QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL)
        return std::nullopt;
    const QByteArray renderer = openGlRenderer();
    if (!rasterisesOnProcessor(renderer))
        return std::nullopt;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return QString::fromUtf8(renderer);
}

} // namespace VantrelApp
