/*
 * Serves profiles, avatars and shared conversation media out of the server state. The profile and
 * attachment handlers first settle the acting user and refuse the request when there is none.
 * Profile reads build a fresh reply from several tables, while writes go three ways: multipart
 * image uploads, notes on a contact, or the user's own texts. What a write stores is what later
 * reads look up, so a test can post something and fetch it back.
 */
#include "support/fake_server/fake_profile_endpoints.h"

#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/fake_data_user.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

// One form part that carried both a name and a file name; plain text fields never become one.
struct FakeFormFile {
    QString field;
    QString fileName;
    QByteArray bytes;
};

/// The file parts of a multipart form; empty when the body is not one.
QList<FakeFormFile> fakeFormFiles(const FakeRequest& request)
{
    QList<FakeFormFile> files;
    const QByteArray type = request.header("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    if (!type.startsWith("multipart/form-data") || at < 0)
        return files;
    // The 9 skips the length of "boundary=". In the body each boundary has two dashes in front, so
    // "boundary=b" gives the delimiter "--b".
    const QByteArray delimiter = "--" + type.mid(at + 9).trimmed();
    qsizetype from = request.body.indexOf(delimiter);
    while (from >= 0) {
        const qsizetype start = from + delimiter.size();
        // Two more dashes after the delimiter mark the end of the form.
        if (request.body.mid(start, 2) == "--")
            break;
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            break;
        // Cuts off the line break after the delimiter and the one before the next. With "--b" at
        // 0, start is 3 and the part runs from 5 up to next, so the file's bytes stay exact.
        const QByteArray part = request.body.mid(start + 2, next - start - 2);
        const qsizetype headerEnd = part.indexOf("\r\n\r\n");
        if (headerEnd >= 0) {
            const QString header = QString::fromUtf8(part.left(headerEnd));
            static const QRegularExpression name(QStringLiteral("name=\"([^\"]*)\""));
            static const QRegularExpression file(QStringLiteral("filename=\"([^\"]*)\""));
            const auto nameMatch = name.match(header);
            const auto fileMatch = file.match(header);
            if (nameMatch.hasMatch() && fileMatch.hasMatch())
                files.append({nameMatch.captured(1), fileMatch.captured(1), part.mid(headerEnd + 4)});
        }
        // Steps over the line break, so from again points at a delimiter as the loop expects.
        from = next + 2;
    }
    return files;
}

// Optional keys are left out when nothing is stored, rather than sent as null or empty.
QJsonObject fakeProfileReply(FakeServerState& state, const QString& name)
{
    const QJsonObject known = fakeProfileOf(state, name);
    QJsonObject reply{{QStringLiteral("name"), name}};
    for (const char* key : {"display_name", "about"})
        if (known.contains(QLatin1String(key)))
            reply.insert(QLatin1String(key), known.value(QLatin1String(key)));
    if (state.profile.covers.contains(name))
        reply.insert(QStringLiteral("profile_cover"), state.profile.covers.value(name));
    if (state.profile.lastSeen.contains(name))
        reply.insert(QStringLiteral("last_seen"), state.profile.lastSeen.value(name));
    return reply;
}

FakeResponse fakeProfileRead(const FakeRequest& request, FakeServerState& state, const QString& me)
{
    const QString contact = request.queryValue(QStringLiteral("contact"));
    if (contact.isEmpty()) {
        QJsonObject mine = fakeProfileReply(state, me);
        mine.insert(QStringLiteral("painel"), false);
        return FakeResponse::json(mine);
    }
    if (!fakeUserExists(state, contact))
        return refusal(404, QStringLiteral("Usuário não encontrado."));
    QJsonObject theirs = fakeProfileReply(state, contact);
    // Chained value() calls give an empty string for an unknown owner or contact and add no
    // entries to the table.
    const QString notes = state.profile.notes.value(me).value(contact);
    if (!notes.isEmpty())
        theirs.insert(QStringLiteral("notes"), notes);
    return FakeResponse::json(theirs);
}

FakeResponse fakeProfileUpload(const FakeRequest& request, FakeServerState& state, const QString& me)
{
    const QList<FakeFormFile> files = fakeFormFiles(request);
    // Exactly one file is accepted, and its field name decides between avatar and cover.
    if (files.size() != 1 || (files[0].field != u"avatar" && files[0].field != u"cover"))
        return refusal(400, QStringLiteral("Envie um arquivo de imagem."));
    const FakeFormFile& file = files[0];
    if (file.bytes.isEmpty())
        return refusal(400, QStringLiteral("Arquivo vazio."));
    // Logged before the cover is named, because the name uses the log's size. If the first upload
    // is an avatar and the second a cover, both by "eu", the cover becomes "eu_2.img"; the growing
    // number keeps a user's later covers from replacing earlier files.
    state.profile.uploads.append({me, file.field, file.fileName, file.bytes});
    if (file.field == u"avatar") {
        state.profile.avatars.insert(me, file.bytes);
    } else {
        const QString stored = QStringLiteral("%1_%2.img").arg(me).arg(state.profile.uploads.size());
        // The file is keyed by its path below the uploads folder, while the profile keeps the bare
        // file name.
        state.messages.uploadedFiles.insert(QStringLiteral("profile_covers/") + stored,
                                            FakeStoredFile{file.bytes, "image/png"});
        state.profile.covers.insert(me, stored);
    }
    return success();
}

FakeResponse fakeProfileWrite(const FakeRequest& request, FakeServerState& state, const QString& me)
{
    // Checked before the body is read as JSON, since a multipart body would parse to an empty
    // object.
    if (request.header("Content-Type").startsWith("multipart/form-data"))
        return fakeProfileUpload(request, state, me);
    const QJsonObject body = request.json();
    // The mere presence of "contact" selects the notes branch, even when its value is empty.
    if (body.contains(QStringLiteral("contact"))) {
        const QString contact = body.value(QStringLiteral("contact")).toString();
        if (!fakeUserExists(state, contact))
            return refusal(404, QStringLiteral("Usuário não encontrado."));
        const QString notes = body.value(QStringLiteral("notes")).toString();
        if (notes.size() > 50000)
            return refusal(400, QStringLiteral("Notas longas demais."));
        // Empty notes are stored too; a later read then leaves "notes" out, so this is how they
        // are cleared.
        state.profile.notes[me].insert(contact, notes);
        return success();
    }
    // Both texts must be sent together, though either may be an empty string. A refusal here
    // leaves the stored profile untouched.
    if (!body.value(QStringLiteral("display_name")).isString() || !body.value(QStringLiteral("about")).isString())
        return refusal(400, QStringLiteral("Dados inválidos."));
    // Works on the stored object by reference, so its other keys survive the update.
    QJsonObject& stored = state.users[me];
    stored.insert(QStringLiteral("display_name"), body.value(QStringLiteral("display_name")));
    stored.insert(QStringLiteral("about"), body.value(QStringLiteral("about")));
    return success();
}

FakeResponse fakeAttachments(const FakeRequest& request, FakeServerState& state)
{
    const QString me = actingUserOf(request, state);
    if (me.isEmpty())
        return notSignedIn();
    const QString tab = request.queryValue(QStringLiteral("tab"));
    if (tab != u"media" && tab != u"links" && tab != u"docs")
        return refusal(400, QStringLiteral("Aba inválida."));
    // A missing or unreadable size converts to 0 and is raised to 1; 500 is lowered to 200.
    const int pageSize = qBound(1, request.queryValue(QStringLiteral("page_size")).toInt(), 200);
    const qint64 before = request.queryValue(QStringLiteral("before_id")).toLongLong();
    const QJsonArray rows = state.profile.attachments.value(
        FakeProfileState::attachmentsKey(me, request.queryValue(QStringLiteral("contact")), tab));
    QList<QJsonObject> sorted;
    // The cursor is exclusive, and a missing one converts to 0, which means starting from the
    // newest row.
    for (const QJsonValue& row : rows)
        if (before <= 0 || row.toObject().value(QStringLiteral("id")).toInteger() < before)
            sorted.append(row.toObject());
    // Paging relies on descending ids, so the rows may be stored in any order.
    std::sort(sorted.begin(), sorted.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value(QStringLiteral("id")).toInteger() > b.value(QStringLiteral("id")).toInteger();
    });
    QJsonArray items;
    for (qsizetype i = 0; i < sorted.size() && i < pageSize; ++i)
        items.append(sorted[i]);
    // With ids 9, 7, 4 and a page size of 2, the first page holds 9 and 7 and hands out 7 as the
    // cursor. Asking before 7 returns 4 and a null cursor, which ends the paging.
    const bool more = sorted.size() > pageSize;
    return success({{QStringLiteral("items"), items},
                    {QStringLiteral("next_before_id"),
                     more ? QJsonValue(items.last().toObject().value(QStringLiteral("id"))) : QJsonValue()}});
}

} // namespace

void installFakeProfileEndpoints(FakeChatServer& server)
{
    server.handle(QStringLiteral("/api/profile.php"), [](const FakeRequest& request, FakeServerState& state) {
        const QString me = actingUserOf(request, state);
        if (me.isEmpty())
            return notSignedIn();
        if (request.method == "GET")
            return fakeProfileRead(request, state, me);
        if (request.method == "POST")
            return fakeProfileWrite(request, state, me);
        return refusal(405, QStringLiteral("Método não suportado."));
    });
    server.handle(QStringLiteral("/api/serve_avatar.php"), [](const FakeRequest& request, FakeServerState& state) {
        // A query component: "+" stands for a blank.
        QString user = request.query.query(QUrl::FullyEncoded);
        // The swap is done on the encoded text, before decoding, so "a+b" becomes "a b" while an
        // encoded plus, "%2B", still decodes to a plus.
        user = QUrlQuery(user.replace(QLatin1Char('+'), QStringLiteral("%20"))).queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded);
        const auto avatar = state.profile.avatars.constFind(user);
        if (avatar == state.profile.avatars.cend())
            return refusal(404, QStringLiteral("Sem foto."));
        FakeResponse reply;
        reply.header("Content-Type", "image/png");
        reply.body = avatar.value();
        return reply;
    });
    server.handle(QStringLiteral("/api/conversation_attachments.php"), fakeAttachments);
}
