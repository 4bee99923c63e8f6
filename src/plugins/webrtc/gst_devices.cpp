#include "plugins/webrtc/gst_devices.h"

#include "core/errors/app_exception.h"
#include "core/logger/app_logger.h"
#include "platform/camera/camera_sources.h"
#include "plugins/webrtc/gst_includes.h"

namespace GstDevices {

GstElement* firstOf(const char* deviceClass)
{
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, deviceClass, nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    GstElement* element = nullptr;
    for (GList* item = devices; item && !element; item = item->next) {
        GstDevice* device = GST_DEVICE(item->data);
        GstStructure* properties = gst_device_get_properties(device);
        const bool outputMonitor =
            properties && g_strcmp0(gst_structure_get_string(properties, "device.class"), "monitor") == 0;
        if (properties)
            gst_structure_free(properties);
        if (!outputMonitor)
            element = gst_device_create_element(device, nullptr);
    }
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return element;
}

GstElement* fromDescription(const QString& description)
{
    GError* error = nullptr;
    const QByteArray text = (description + QStringLiteral(" ! identity")).toUtf8();
    GstElement* bin = gst_parse_bin_from_description(text.constData(), TRUE, &error);
    if (error) {
        appLog().w(QStringLiteral("[gst] fonte inválida: %1").arg(QString::fromUtf8(error->message)));
        g_error_free(error);
        if (bin)
            gst_object_unref(gst_object_ref_sink(bin));
        return nullptr;
    }
    return bin;
}

namespace {

/// The source `description` names, else the system's first device of `deviceClass`; throws
/// `missing` when the system has none, `unbuilt` when the description does not build.
GstElement* describedOrFirst(const std::optional<QString>& description, const char* deviceClass,
                             const QString& missing, const QString& unbuilt)
{
    if (!description) {
        if (GstElement* device = firstOf(deviceClass))
            return device;
        throw AppException(missing);
    }
    if (GstElement* source = fromDescription(*description))
        return source;
    throw AppException(unbuilt, *description);
}

} // namespace

GstElement* camera(const std::optional<QString>& description)
{
    const QString variable = QLatin1String(CameraSources::kCameraVariable);
    return describedOrFirst(description, "Video/Source", QStringLiteral("Nenhuma câmera encontrada."),
                            QStringLiteral("A câmera indicada em %1 não pôde ser aberta.").arg(variable));
}

GstElement* microphone(const std::optional<QString>& description)
{
    return describedOrFirst(description, "Audio/Source", QStringLiteral("Nenhum microfone encontrado."), unusableText());
}

QString unusableText()
{
    return QStringLiteral("Não foi possível usar o microfone ou a câmera.");
}

bool linkInto(GstElement* pipeline, GstElement* source, const char* target)
{
    gst_bin_add(GST_BIN(pipeline), source);
    GstElement* input = gst_bin_get_by_name(GST_BIN(pipeline), target);
    const bool linked = input && gst_element_link(source, input);
    if (input)
        gst_object_unref(input);
    return linked;
}

} // namespace GstDevices
