#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace kova::test {

// A home of the test program's own: a fresh folder under the temporary folder, with the
// user's home, the XDG data, config, cache, state and runtime folders and the temporary
// folder all inside it, set in the environment for this process and the programs it starts.
// Whatever Qt, GStreamer, the QML engine or the code under test writes "for the user" lands
// there, and the whole folder goes when this object does (the previous environment comes
// back). Make one before the application object, in every test program's main and in the
// support programs.
class PrivateTestHome {
public:
    PrivateTestHome();
    ~PrivateTestHome();
    PrivateTestHome(const PrivateTestHome&) = delete;
    PrivateTestHome& operator=(const PrivateTestHome&) = delete;

    /// Empty when the folder could not be made (the environment is then left as it was).
    QString root() const { return m_root; }

private:
    QString m_root;
    QList<std::pair<QByteArray, std::optional<QByteArray>>> m_previous;
};

} // namespace kova::test
