#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// Moves a data folder that an earlier version kept elsewhere into its new place, file by
// file, and removes the old folder once no file is left in it. Safe to run at every
// start: once the old folder is gone it returns at once, and an interrupted run resumes
// (a file already at the target with the same length is only deleted from the source).
// It never throws: a file that cannot be moved is logged and retried at the next run.
// The disk work runs on a worker thread. `label` names the folder in log lines.
QCoro::Task<void> migrarPastaDeDados(QString target, QString source, QString label);
