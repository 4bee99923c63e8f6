#pragma once

/// What happened to a call of the history. The history view picks its icon by index, so
/// the order is fixed.
enum class CallHistoryKind { Completed, Missed, Rejected, Canceled, Unknown };
