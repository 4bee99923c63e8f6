#pragma once

#include "screens/contacts/contact_row.h"
#include "shared/models/keyed_list_model.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

/// A list of contact rows that a view-model replaces as a whole, keyed by the rows' keys;
/// the view is told only what changed.
class ContactRowsModel : public KeyedListModel<ContactRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the contacts view-models")

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        KeyRole,
        TitleRole,
        SubtitleRole,
        AvatarUrlRole,
        ContactNameRole,
        IdRole,
        UnreadBadgeRole,
        BusyRole,
    };

    explicit ContactRowsModel(QObject* parent = nullptr);

    /// Makes `rows` the list. Keys are expected unique; a repeated key is made unique.
    void setRows(QList<ContactRow> rows);
};

/// The kind of a row as QML reads it ("header", "title", "contact", "received", "sent").
QString contactRowKindName(ContactRow::Kind kind);
