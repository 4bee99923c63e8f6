/*
 * Answers from the device lists Qt Multimedia gives at the moment of each call, caching nothing.
 */
#include "plugins/media/input_devices.h"

#include <QAudioDevice>
#include <QCameraDevice>
#include <QMediaDevices>

namespace InputDevices {

bool hasAudioInput()
{
    return !QMediaDevices::audioInputs().isEmpty();
}

bool hasVideoInput()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

} // namespace InputDevices
