#pragma once

/// Where a call stands ("estado" on the wire).
enum class CallState { Ringing, Active, Ended };
