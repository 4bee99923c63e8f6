#pragma once

class AppLocalizations;
class QObject;

/// The catalogue of the engine that created `qmlObject` (the `AppLocalizations`
/// singleton); the system locale's when the object has no engine.
const AppLocalizations& contactsTextsFor(const QObject* qmlObject);
