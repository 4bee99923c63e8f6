#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

/// The text of the separator between the days of a chat history: "Hoje", "Ontem" or the
/// day and month (and the year when it is not the current one). Reads the clock once the
/// component is complete and again whenever `date` changes, never on its own.
class DateSeparatorLabel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY dateChanged)
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY languageCodeChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
public:
    explicit DateSeparatorLabel(QObject* parent = nullptr);

    QDateTime date() const { return m_date; }
    void setDate(const QDateTime& date);
    QString languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code);
    QString text() const { return m_text; }

    /// Replaces the clock's local date (tests; QML uses the container's clock).
    void setToday(std::function<QDate()> today);

    /// The label of `date` (its local calendar day) seen on `today`; month names in the
    /// language of `languageCode`. An invalid date gives an empty text.
    static QString textFor(const QDateTime& date, const QDate& today, const QString& languageCode);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void dateChanged();
    void languageCodeChanged();
    void textChanged();

private:
    void refresh();

    QDateTime m_date;
    QString m_languageCode;
    QString m_text;
    std::function<QDate()> m_today;
    bool m_complete = false;
};
