/*
 * Holds a searchable checklist: the candidates, query and ticked keys change through their own
 * methods, each of which emits its signal and then calls rebuild. rebuild filters the candidates,
 * marks the ticked ones and sorts a fresh copy, leaving the source list and the selection
 * untouched.
 */
#include "screens/conversations/add_to_list_selection.h"

#include <QVariantMap>

#include <algorithm>

AddToListSelection::AddToListSelection(QObject* parent)
    : QObject(parent)
{
}

void AddToListSelection::setCandidates(const QVariantList& candidates)
{
    m_candidates = candidates;
    emit candidatesChanged();
    rebuild();
}

void AddToListSelection::setQuery(const QString& text)
{
    // Lower-cased once here; rebuild relies on it when it searches the lower-cased labels and
    // peers.
    const QString query = text.trimmed().toLower();
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    rebuild();
}

void AddToListSelection::toggle(const QString& key)
{
    // removeOne returns false for a key that is not ticked, so a key unticked and ticked again
    // goes to the end.
    if (!m_selected.removeOne(key))
        m_selected.append(key);
    emit selectionChanged();
    rebuild();
}

void AddToListSelection::rebuild()
{
    QList<QVariantMap> shown;
    for (const QVariant& value : std::as_const(m_candidates)) {
        QVariantMap candidate = value.toMap();
        const QString label = candidate.value(QStringLiteral("label")).toString();
        const QString peer = candidate.value(QStringLiteral("peer")).toString();
        if (!m_query.isEmpty() && !label.toLower().contains(m_query) && !peer.toLower().contains(m_query))
            continue;
        candidate.insert(QStringLiteral("checked"), m_selected.contains(candidate.value(QStringLiteral("key")).toString()));
        shown.append(candidate);
    }
    // Labels that differ only in case count as equal and keep their candidate order.
    std::stable_sort(shown.begin(), shown.end(), [](const QVariantMap& a, const QVariantMap& b) {
        return a.value(QStringLiteral("label")).toString().toLower() < b.value(QStringLiteral("label")).toString().toLower();
    });
    QVariantList out;
    out.reserve(shown.size());
    for (const QVariantMap& candidate : shown)
        out.append(candidate);
    m_shown = out;
    emit shownChanged();
}
