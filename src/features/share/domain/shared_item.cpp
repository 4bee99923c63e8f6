/*
 * Labels a shared item by its trimmed text or its file name.
 */
#include "features/share/domain/shared_item.h"

#include <QFileInfo>

QString SharedItem::summary() const
{
    if (kind == SharedKind::text)
        return text.trimmed();
    return name.isEmpty() ? QFileInfo(path).fileName() : name;
}
