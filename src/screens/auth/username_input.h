#pragma once

#include <QString>
#include <QVariantMap>
#include <QObject>
#include <QtQml/qqmlregistration.h>

/// The one input rule of every user-name field: only ASCII letters and digits are kept,
/// letters become lower case, and the name holds at most 10 characters. The caret stays
/// after the same kept character it followed in the edit.
struct UsernameEdit {
    QString text;
    int cursor = 0;

    bool operator==(const UsernameEdit&) const = default;
};

class UsernameInput : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static constexpr int kMaxLength = 10;

    using QObject::QObject;

    /// The field after an edit that turned `oldText` (caret `oldCursor`) into `newText`
    /// (caret `newCursor`). The rules run in this order: drop every character other than
    /// [a-zA-Z0-9], lower-case, then limit the length: a result longer than the limit is
    /// cut to it, unless the field was already full, in which case the edit is refused and
    /// the old text and caret stay.
    static UsernameEdit apply(const QString& oldText, int oldCursor, const QString& newText, int newCursor);

    /// For QML: {"text": ..., "cursor": ...}.
    Q_INVOKABLE QVariantMap edit(const QString& oldText, int oldCursor, const QString& newText, int newCursor) const;

    /// True when `name` matches ^[a-z0-9]{2,10}$ (case-sensitive).
    Q_INVOKABLE static bool isValidUsername(const QString& name);
};
