#pragma once

#include <QString>

/// The push service's settings for one platform.
struct FirebaseOptions {
    QString apiKey;
    QString appId;
    QString messagingSenderId;
    QString projectId;
};

/// The push service's settings for the running platform. Push messaging is only set up
/// on phones, so on the desktop there are none.
class DefaultFirebaseOptions {
public:
    /// Throws UnsupportedOperationError on every desktop platform.
    static FirebaseOptions currentPlatform();
    /// The running platform's name as it appears in that error.
    static QString platformName();
};
