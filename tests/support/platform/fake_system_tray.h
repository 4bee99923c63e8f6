/*
 * Stands in for the system tray in tests. Each call that changes the tray or opens its menu adds
 * its name to `actions` before it can fail, so a refused step still shows in the order of events.
 */
#pragma once

#include "platform/tray/system_tray.h"

#include <QStringList>

// A tray that records what it was given; `failIcon` makes setting the icon fail.
class FakeSystemTray final : public SystemTray {
    Q_OBJECT
public:
    QStringList actions;
    bool shown = true;
    bool failIcon = false;
    bool failDestroy = false;
    QString icon;
    QString toolTip;
    QList<MenuItem> items;

    void setIcon(const QString& path) override
    {
        actions << QStringLiteral("setIcon");
        if (failIcon)
            throw SystemTrayError("icon unreadable");
        icon = path;
    }
    void setToolTip(const QString& text) override
    {
        actions << QStringLiteral("setToolTip");
        toolTip = text;
    }
    void setContextMenu(const QList<MenuItem>& menu) override
    {
        actions << QStringLiteral("setContextMenu");
        items.clear();
        // Ids restart at 101 with each menu: three entries get 101, 102 and 103, so an id kept
        // from an earlier menu may now name another entry.
        int id = 100;
        for (MenuItem item : menu) {
            item.id = ++id;
            items << item;
        }
    }
    QList<MenuItem> menu() const override { return items; }
    void popUpContextMenu() override { actions << QStringLiteral("popUp"); }
    void destroy() override
    {
        actions << QStringLiteral("destroy");
        if (failDestroy)
            throw SystemTrayError("cannot remove");
        shown = false;
    }
    bool isShown() const override { return shown; }

    // The first entry with the key wins; -1 means that none has it.
    int idOf(const QString& key) const
    {
        for (const MenuItem& item : items)
            if (item.key == key)
                return item.id;
        return -1;
    }
};
