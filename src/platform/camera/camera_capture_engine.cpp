/*
 * Turns the WebRTC plugin's root object into the camera interface. A plugin that lacks the
 * interface and one that fails to load are logged differently, but both reach the caller as the
 * same AppException.
 */
#include "platform/camera/camera_capture_engine.h"

#include "core/errors/app_exception.h"
#include "core/logger/app_logger.h"
#include "core/plugins/web_rtc_engine_plugin.h"

#include <exception>

CameraCaptureEngine& cameraCaptureEngine()
{
    EnginePlugin& plugin = webRtcEnginePlugin();
    try {
        // The cast matches on the interface id given to Q_DECLARE_INTERFACE, so a plugin built
        // with another id gives null here.
        if (auto* engine = qobject_cast<CameraCaptureEngine*>(plugin.instance()))
            return *engine;
        appLog().w(QStringLiteral("[camera] %1 não oferece a câmera").arg(plugin.path()));
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[camera] o módulo da câmera não carregou: %1").arg(QString::fromUtf8(error.what())));
    }
    throw AppException(QStringLiteral("A câmera não está disponível neste computador."));
}
