#pragma once

/// The machine's capture devices as Qt Multimedia lists them: what the permissions page
/// reports and what a recording looks for.
namespace InputDevices {

/// Whether the machine has a microphone.
bool hasAudioInput();
/// Whether the machine has a camera.
bool hasVideoInput();

} // namespace InputDevices
