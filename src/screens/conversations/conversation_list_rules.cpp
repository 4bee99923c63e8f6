#include "screens/conversations/conversation_list_rules.h"

#include "core/result/error_cause.h"
#include "features/conversations/domain/sidebar_action_exception.h"

#include <QSet>

namespace conversation_list {

QString filterName(ListFilter filter)
{
    switch (filter) {
    case ListFilter::tudo:
        return QStringLiteral("tudo");
    case ListFilter::naoLidas:
        return QStringLiteral("naoLidas");
    case ListFilter::grupos:
        return QStringLiteral("grupos");
    case ListFilter::favoritos:
        return QStringLiteral("favoritos");
    }
    return QStringLiteral("tudo");
}

QString filterTextForm(ListFilter filter)
{
    return QStringLiteral("_ListFilter.") + filterName(filter);
}

QString filterLabel(ListFilter filter)
{
    switch (filter) {
    case ListFilter::tudo:
        return QStringLiteral("Tudo");
    case ListFilter::naoLidas:
        return QStringLiteral("Não lidas");
    case ListFilter::grupos:
        return QStringLiteral("Grupos");
    case ListFilter::favoritos:
        return QStringLiteral("Favoritos");
    }
    return {};
}

std::optional<ListFilter> filterFromName(QStringView name)
{
    for (ListFilter f : {ListFilter::tudo, ListFilter::naoLidas, ListFilter::grupos, ListFilter::favoritos})
        if (name == filterName(f))
            return f;
    return std::nullopt;
}

QString normalizedQuery(const QString& text)
{
    return text.toLower().trimmed();
}

bool matchesQuery(const Conversation& conversation, const QString& query, const QString& nickname)
{
    if (query.isEmpty())
        return true;
    QString haystack = conversation.title + QLatin1Char(' ') + conversation.lastPreview.value_or(QString());
    if (conversation.peer && !conversation.peer->isEmpty())
        haystack += QLatin1Char(' ') + *conversation.peer;
    if (!nickname.trimmed().isEmpty())
        haystack += QLatin1Char(' ') + nickname;
    return haystack.toLower().contains(query);
}

bool passesFilter(const Conversation& conversation, ListFilter filter)
{
    switch (filter) {
    case ListFilter::tudo:
        return true;
    case ListFilter::naoLidas:
        return conversation.unreadCount > 0;
    case ListFilter::grupos:
        return conversation.type == ConversationType::group;
    case ListFilter::favoritos:
        return conversation.isFavorite;
    }
    return true;
}

bool isUnread(const Conversation& conversation)
{
    return conversation.unreadCount >= 1 || conversation.manualUnread;
}

bool filterChipSelected(ListFilter chip, ListFilter current, std::optional<qint64> activeListId)
{
    if (chip == ListFilter::tudo)
        return current == ListFilter::tudo && !activeListId;
    return chip == current;
}

QString listChipLabel(const CustomList& list)
{
    if (list.count() >= 1)
        return list.title() + QLatin1Char(' ') + QString::number(list.count());
    return list.title();
}

EmptyStateText emptyStateFor(bool queryEmpty, bool listActive)
{
    if (!queryEmpty)
        return {QStringLiteral("searchOff"), QStringLiteral("Nenhum resultado"), QStringLiteral("Tente outro termo de busca.")};
    if (listActive)
        return {QStringLiteral("chatBubbleOutline"), QStringLiteral("Esta lista ainda não tem conversas"),
                QStringLiteral("Use o botão abaixo para incluir conversas.")};
    return {QStringLiteral("chatBubbleOutline"), QStringLiteral("Sem conversas ainda"),
            QStringLiteral("Adicione um contato para começar.")};
}

UnreadBadge unreadBadgeFor(const Conversation& conversation, bool inMentionSet)
{
    if (!isUnread(conversation))
        return {};
    if (conversation.unreadCount >= 1 && inMentionSet)
        return {BadgeKind::mention, QStringLiteral("@")};
    if (conversation.unreadCount <= 0)
        return {BadgeKind::dot, {}};
    if (conversation.unreadCount <= 99)
        return {BadgeKind::count, QString::number(conversation.unreadCount)};
    return {BadgeKind::count, QStringLiteral("99+")};
}

QList<SheetEntry> sheetEntries(const Conversation& c, std::optional<qint64> activeListId, const QList<CustomList>& lists)
{
    QList<SheetEntry> entries;
    if (isUnread(c))
        entries.append({QStringLiteral("marcar_lida"), QStringLiteral("Marcar como lida"), QStringLiteral("markEmailRead")});
    else
        entries.append({QStringLiteral("marcar_nao_lida"), QStringLiteral("Marcar como não lida"),
                        QStringLiteral("markEmailUnread")});
    if (c.isArchived)
        entries.append({QStringLiteral("unarchive"), QStringLiteral("Desarquivar"), QStringLiteral("unarchive")});
    else
        entries.append({QStringLiteral("archive"), QStringLiteral("Arquivar"), QStringLiteral("archive")});
    if (c.isPinned)
        entries.append({QStringLiteral("unpin"), QStringLiteral("Desafixar"), QStringLiteral("pin")});
    else
        entries.append({QStringLiteral("pin"), QStringLiteral("Fixar"), QStringLiteral("pinOutline")});
    if (c.isFavorite)
        entries.append({QStringLiteral("desfavoritar"), QStringLiteral("Remover dos favoritos"), QStringLiteral("star")});
    else
        entries.append({QStringLiteral("favoritar"), QStringLiteral("Adicionar aos favoritos"), QStringLiteral("starBorder")});
    if (c.isMuted)
        entries.append({QStringLiteral("dessilenciar"), QStringLiteral("Reativar notificações"),
                        QStringLiteral("notificationsActive")});
    else
        entries.append({QStringLiteral("silenciar"), QStringLiteral("Silenciar notificações"),
                        QStringLiteral("notificationsOff")});
    const QString key = c.targetKey();
    qsizetype in = 0;
    for (const CustomList& list : lists)
        if (list.items().contains(key))
            ++in;
    entries.append({QStringLiteral("listas"),
                    in >= 1 ? QStringLiteral("Listas (%1)").arg(in) : QStringLiteral("Listas"),
                    QStringLiteral("playlistAddCheck")});
    if (activeListId)
        entries.append({QStringLiteral("custom_list_remove_item"), QStringLiteral("Remover desta lista"),
                        QStringLiteral("playlistRemove")});
    return entries;
}

QList<ListaMenuEntry> entradasDeListas(const Conversation& conversation, const QList<CustomList>& lists)
{
    const QString key = conversation.targetKey();
    QList<ListaMenuEntry> entries;
    entries.reserve(lists.size());
    for (const CustomList& list : lists)
        entries.append({list.id(), list.title(), list.items().contains(key)});
    return entries;
}

QList<FilterMenuEntry> filtersMenuEntries(const QList<CustomList>& lists, std::optional<qint64> activeListId)
{
    QList<FilterMenuEntry> entries;
    for (ListFilter f : {ListFilter::tudo, ListFilter::naoLidas, ListFilter::grupos, ListFilter::favoritos})
        entries.append({QStringLiteral("entry"), QStringLiteral("filter:") + filterName(f), filterLabel(f), {}, false});
    const FilterMenuEntry divider{QStringLiteral("divider"), {}, {}, {}, false};
    if (!lists.isEmpty()) {
        entries.append(divider);
        for (const CustomList& list : lists)
            entries.append({QStringLiteral("entry"), QStringLiteral("list:") + QString::number(list.id()), list.title(),
                            QStringLiteral("folder"), activeListId == list.id()});
    }
    entries.append(divider);
    entries.append({QStringLiteral("entry"), QStringLiteral("action:newList"), QStringLiteral("Nova lista"),
                    QStringLiteral("add"), false});
    if (!lists.isEmpty())
        entries.append({QStringLiteral("entry"), QStringLiteral("action:manageLists"), QStringLiteral("Gerenciar listas"),
                        QStringLiteral("folder"), false});
    return entries;
}

QString addResultMessage(const AddItemsResult& result, const QString& listTitle, const QHash<QString, QString>& labels)
{
    const QString quoted = QLatin1Char('"') + listTitle + QLatin1Char('"');
    if (result.failures.isEmpty()) {
        if (result.added == 1)
            return QStringLiteral("1 conversa adicionada a ") + quoted + QLatin1Char('.');
        return QString::number(result.added) + QStringLiteral(" conversas adicionadas a ") + quoted + QLatin1Char('.');
    }
    const AddItemFailure& first = result.failures.first();
    if (result.added == 0)
        return QStringLiteral("Não foi possível adicionar: ") + first.message;
    const QString label = labels.value(first.target, first.target);
    return QStringLiteral("%1 de %2 adicionadas. Falhou: %3 — %4")
        .arg(QString::number(result.added), QString::number(result.total()), label, first.message);
}

std::optional<QString> newListName(const QString& typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QString listCreatedMessage(const QString& title)
{
    return QStringLiteral("Lista \"") + title + QStringLiteral("\" criada.");
}

QString failureText(const std::exception_ptr& failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const SidebarActionException& e) {
        return e.message();
    } catch (...) {
        return ErrorCause::describeException(failure);
    }
}

QString failureTextWithoutPrefix(const std::exception_ptr& failure)
{
    QString text = failureText(failure);
    const qsizetype at = text.indexOf(QLatin1StringView("Exception: "));
    if (at >= 0)
        text.remove(at, 11);
    return text;
}

} // namespace conversation_list
