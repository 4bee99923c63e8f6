/*
 * Creates user profiles and the contact rows that link them to "demo". A row has a direction, from
 * owner to contact: an accepted contact takes two rows, one each way, while a pending request
 * takes one row owned by whoever sent it. Row ids come from the state's counter.
 */
#include "support/fake_server/fake_data_demo.h"

#include "support/fake_server/fake_server_state.h"

// Enough people for the contacts pages of "demo": accepted contacts under many letters
// (one with unread messages, one whose name starts with a digit), requests received with
// and without a greeting, and requests sent.
void seedDemoContacts(FakeServerState& state)
{
    struct Person {
        const char* name;
        const char* display;
        const char* about;
    };
    const Person people[] = {
        {"bruno", "Bruno Almeida", "Sempre a postos"},
        {"carla", "Carla Mendes", ""},
        {"diego", "Diego Ramos", "Backend"},
        {"elisa", "Elisa Prado", ""},
        {"fabio", "Fábio Nunes", "Em reunião"},
        {"gabi", "Gabriela Torres", ""},
        {"helena", "Helena Dias", "Suporte"},
        {"igor", "Igor Matos", ""},
        {"julia", "Júlia Castro", "Produto"},
        {"marcos", "Marcos Vieira", ""},
        {"nina", "Nina Rocha", "Financeiro"},
        {"otavio", "Otávio Lopes", ""},
        {"paula", "Paula Freitas", ""},
        {"tiago", "Tiago Moura", "QA"},
        {"vera", "Vera Lúcia", ""},
        {"ze42", "2º andar", "Recepção"},
        {"lia", "Lia Campos", ""},
        {"sofia", "Sofia Reis", ""},
        {"caio", "Caio Pires", ""},
        {"renata", "Renata Melo", ""},
    };
    // The display and about texts hold accented letters, so they are decoded as UTF-8. An empty
    // about text leaves the key out of the profile instead of storing an empty string.
    for (const Person& p : people) {
        QJsonObject profile{{QStringLiteral("display_name"), QString::fromUtf8(p.display)}};
        if (*p.about)
            profile.insert(QStringLiteral("about"), QString::fromUtf8(p.about));
        // Replaces any profile already stored under this user name.
        state.users.insert(QString::fromUtf8(p.name), profile);
    }

    // The extra fields are copied first, so the id, names and status written afterwards win if a
    // key appears in both. Owner and status are read as Latin-1 and should stay plain ASCII.
    const auto relation = [&state](const char* owner, const char* contact, const char* status,
                                   const QJsonObject& extra = {}) {
        QJsonObject row = extra;
        row.insert(QStringLiteral("id"), state.nextContactId++);
        row.insert(QStringLiteral("owner_name"), QLatin1String(owner));
        row.insert(QStringLiteral("contact_name"), QString::fromUtf8(contact));
        row.insert(QStringLiteral("status"), QLatin1String(status));
        state.contactRows.append(row);
    };
    for (const char* name : {"bruno", "carla", "diego", "elisa", "fabio", "gabi", "helena", "igor", "julia", "marcos",
                             "nina", "otavio", "paula", "tiago", "vera", "ze42"}) {
        // The unread count goes on the row owned by "demo"; the opposite row gets none.
        const bool unread = QLatin1String(name) == QLatin1String("julia");
        relation("demo", name, "accepted", unread ? QJsonObject{{QStringLiteral("unread_count"), 3}} : QJsonObject{});
        relation(name, "demo", "accepted");
    }

    // Here the other person is the owner, so "demo" receives the request; in the last two rows
    // "demo" is the owner and has sent it.
    relation("lia", "demo", "pending", QJsonObject{{QStringLiteral("request_message"), QStringLiteral("Oi! Sou da equipe de design.")}});
    relation("sofia", "demo", "pending");
    relation("demo", "caio", "pending", QJsonObject{{QStringLiteral("request_message"), QStringLiteral("Vamos conversar por aqui?")}});
    relation("demo", "renata", "pending");
}
