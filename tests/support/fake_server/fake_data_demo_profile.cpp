/*
 * Draws gradient pictures and uses them as avatars, covers and shared images, and adds profile
 * texts, a note, links and documents for the demo users. Pictures end up in different stores
 * depending on how they are looked up: by user name, by upload path or by message id. Sidebar rows
 * must already exist when the avatars are seeded, because the group picture is attached to a row
 * found by its title.
 */
#include "support/fake_server/fake_data_demo.h"

#include "support/fake_server/fake_server_state.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

// Returns a PNG whose colours run from the top left corner to the bottom right one, since the
// gradient ends at the image's width and height.
QByteArray demoGradientPng(const QSize& size, const QColor& from, const QColor& to)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    // Painting ends explicitly because the painter is still in scope when the image is saved
    // below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void seedDemoAvatars(FakeServerState& state)
{
    state.profile.avatars.insert(QStringLiteral("ana"), demoGradientPng({96, 96}, QColor("#F6A5C0"), QColor("#7B61FF")));
    state.profile.avatars.insert(QStringLiteral("bia"), demoGradientPng({96, 96}, QColor("#FFD36E"), QColor("#F76B1C")));
    // This avatar is 120 by 90 while the others here are square, so a client has to crop or fit it
    // to show it in a square or circle.
    state.profile.avatars.insert(QStringLiteral("caio"), demoGradientPng({120, 90}, QColor("#5BC0EB"), QColor("#1D3557")));
    // The upload store is keyed by folder and file name, while the sidebar row below holds just
    // the file name. Both have to change together, or the row points to a picture that is not
    // there.
    state.messages.uploadedFiles.insert(QStringLiteral("group_avatars/equipe-kova.png"),
                                        FakeStoredFile{demoGradientPng({96, 96}, QColor("#20A078"), QColor("#0B4F6C")), "image/png"});
    // The row is matched by its exact title; if none matches, the picture is stored but no row
    // refers to it.
    for (QJsonObject& row : state.sidebar.rows)
        if (row.value(QStringLiteral("title")).toString() == QLatin1String("Equipe Kova"))
            row.insert(QStringLiteral("avatar"), QStringLiteral("equipe-kova.png"));
}

void seedDemoProfiles(FakeServerState& state)
{
    // `operator[]` creates the user if absent, and inserting one key leaves the other fields of an
    // existing profile alone.
    state.users[QStringLiteral("demo")].insert(QStringLiteral("about"), QStringLiteral("Testando o Kova no computador."));
    state.users[QStringLiteral("ana")].insert(QStringLiteral("about"),
                                              QStringLiteral("Produto e atendimento. Prefiro mensagens de manhã."));
    seedDemoAvatars(state);
    state.messages.uploadedFiles.insert(QStringLiteral("profile_covers/ana.png"),
                                        FakeStoredFile{demoGradientPng({600, 150}, QColor("#5BC0EB"), QColor("#20A078")), "image/png"});
    // The cover is recorded by bare file name; its bytes sit in the upload store under
    // `profile_covers/` with that name.
    state.profile.covers.insert(QStringLiteral("ana"), QStringLiteral("ana.png"));
    // Notes are kept per writer and then per contact: this is what "demo" wrote about "ana", not
    // the reverse.
    state.profile.notes[QStringLiteral("demo")].insert(QStringLiteral("ana"), QStringLiteral("Aniversário em março."));

    // What "demo" and "ana" exchanged: enough pictures for two pages, a few links and files.
    const QStringList palette{"#20A078", "#5BC0EB", "#F6A5C0", "#FFD36E", "#7B61FF", "#F76B1C"};
    QJsonArray media;
    // One counter runs through the three loops: pictures take 70000 to 70059, links 70060 to 70062
    // and documents 70063 to 70065. `filesById` also holds the files of ordinary messages, so
    // their ids must stay out of the picture range.
    qint64 id = 70000;
    for (int i = 0; i < 60; ++i, ++id) {
        // The second colour is two places further on, wrapping at the end: for i = 5 the pair is
        // palette[5] and palette[1]. With six colours the two always differ.
        const QColor from(palette[i % palette.size()]);
        const QColor to(palette[(i + 2) % palette.size()]);
        state.messages.filesById.insert(id, FakeStoredFile{demoGradientPng({160, 160}, from, to), "image/png"});
        // Days stay within 1 to 28 and minutes within 10 to 59, so the time is valid for any i: i
        // = 59 gives day 4 and 10:19.
        media.append(QJsonObject{{QStringLiteral("id"), id},
                                 {QStringLiteral("sender"), i % 2 ? QStringLiteral("ana") : QStringLiteral("demo")},
                                 {QStringLiteral("msg_type"), QStringLiteral("image")},
                                 {QStringLiteral("formatted_time"), QStringLiteral("%1/05 10:%2").arg(1 + i % 28).arg(10 + i % 50)}});
    }
    QJsonArray links;
    const QStringList urls{"https://kova.example/roteiro", "https://docs.example/planilha-de-custos",
                           "https://video.example/watch?v=demo"};
    // The leading 0 in the date is fixed text, which holds for up to nine links.
    for (int i = 0; i < urls.size(); ++i, ++id)
        links.append(QJsonObject{{QStringLiteral("id"), id},
                                 {QStringLiteral("sender"), i % 2 ? QStringLiteral("demo") : QStringLiteral("ana")},
                                 {QStringLiteral("msg_type"), QStringLiteral("text")},
                                 {QStringLiteral("message"), QStringLiteral("Dá uma olhada: ") + urls[i]},
                                 {QStringLiteral("first_url"), urls[i]},
                                 {QStringLiteral("formatted_time"), QStringLiteral("0%1/06 09:15").arg(i + 1)}});
    QJsonArray docs;
    const QList<QPair<QString, qint64>> files{{"contrato.pdf", 248000}, {"orçamento 2026.xlsx", 1536},
                                             {"apresentação.pptx", 5400000}};
    // Documents get a name and a size but no bytes in `filesById`, unlike the pictures above.
    for (int i = 0; i < files.size(); ++i, ++id)
        docs.append(QJsonObject{{QStringLiteral("id"), id},
                                {QStringLiteral("sender"), QStringLiteral("ana")},
                                {QStringLiteral("msg_type"), QStringLiteral("file")},
                                {QStringLiteral("file_name"), files[i].first},
                                {QStringLiteral("file_size"), files[i].second},
                                {QStringLiteral("formatted_time"), QStringLiteral("1%1/06 14:00").arg(i)}});
    // Attachments are keyed by owner, contact and kind, so the same three arrays are stored once
    // for each side of the conversation.
    for (const auto& [owner, contact] : {std::pair{"demo", "ana"}, std::pair{"ana", "demo"}}) {
        state.profile.attachments.insert(FakeProfileState::attachmentsKey(QLatin1String(owner), QLatin1String(contact), QStringLiteral("media")), media);
        state.profile.attachments.insert(FakeProfileState::attachmentsKey(QLatin1String(owner), QLatin1String(contact), QStringLiteral("links")), links);
        state.profile.attachments.insert(FakeProfileState::attachmentsKey(QLatin1String(owner), QLatin1String(contact), QStringLiteral("docs")), docs);
    }
}
