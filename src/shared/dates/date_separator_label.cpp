/*
 * Keeps the text of a day separator up to date from a date, a language code and a source for
 * today's date. Each setter ends in refresh(), which does nothing until the component is complete
 * or setToday has supplied a source; it then compares textFor's answer with the stored text.
 */
#include "shared/dates/date_separator_label.h"

#include "core/providers/qml_services.h"
#include "core/time/clock_provider.h"

#include <QLocale>

DateSeparatorLabel::DateSeparatorLabel(QObject* parent)
    : QObject(parent)
{
}

void DateSeparatorLabel::setDate(const QDateTime& date)
{
    if (date == m_date)
        return;
    m_date = date;
    emit dateChanged();
    refresh();
}

void DateSeparatorLabel::setLanguageCode(const QString& code)
{
    if (code == m_languageCode)
        return;
    m_languageCode = code;
    emit languageCodeChanged();
    refresh();
}

void DateSeparatorLabel::setToday(std::function<QDate()> today)
{
    m_today = std::move(today);
    refresh();
}

void DateSeparatorLabel::componentComplete()
{
    m_complete = true;
    // A source given earlier through setToday wins over the container's clock. With no container
    // either, refresh() uses the system date. The lambda shares ownership of the clock and so
    // keeps it alive.
    if (!m_today) {
        if (ProviderContainer* container = QmlServices::container(this)) {
            std::shared_ptr<Clock> clock = container->read(clockProvider);
            m_today = [clock] { return clock->now().toLocalTime().date(); };
        }
    }
    refresh();
}

QString DateSeparatorLabel::textFor(const QDateTime& date, const QDate& today, const QString& languageCode)
{
    if (!date.isValid() || !today.isValid())
        return {};
    const QDate day = date.toLocalTime().date();
    // Positive for past days. A future day gives a negative count and so gets the written date. 31
    // December seen on 2 January is 2 days back in another year, so the year is shown.
    const qint64 days = day.daysTo(today);
    if (days == 0)
        return QStringLiteral("Hoje");
    if (days == 1)
        return QStringLiteral("Ontem");
    const QLocale locale(languageCode.isEmpty() ? QStringLiteral("pt") : languageCode);
    const QString pattern = day.year() == today.year() ? QStringLiteral("d 'de' MMMM")
                                                       : QStringLiteral("d 'de' MMMM 'de' yyyy");
    return locale.toString(day, pattern);
}

void DateSeparatorLabel::refresh()
{
    // QML sets properties one by one, so earlier calls would work from half-set values.
    if (!m_complete && !m_today)
        return;
    const QDate today = m_today ? m_today() : QDate::currentDate();
    const QString text = textFor(m_date, today, m_languageCode);
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}
