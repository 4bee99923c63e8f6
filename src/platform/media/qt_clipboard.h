#pragma once

#include "platform/media/clipboard.h"

/// The clipboard of the running GUI application (X11 or Wayland selection "CLIPBOARD").
class QtClipboard final : public Clipboard {
public:
    const QMimeData* mimeData() const override;
    void setText(const QString& text) override;
    void setMimeData(std::unique_ptr<QMimeData> data) override;
};
