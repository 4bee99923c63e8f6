#pragma once

#include <QCoro/QCoroTask>

#include <memory>

class KnownFolders;

/// The offline media folder ("kova_offline_media" in the application-support folder) as a
/// whole: the pictures, files and voice messages of the user whose session it served.
class OfflineMediaFolder {
public:
    /// Removes the folder with everything in it, on a worker thread. True when nothing of
    /// it is left; a folder that is not there counts as removed. Fails only when the
    /// application-support folder cannot be found.
    static QCoro::Task<bool> remove(std::shared_ptr<KnownFolders> folders);
};
