#pragma once

#include "platform/media/file_picker.h"

#include <QList>

// A file dialog that answers what the test put in `answer` and records each request.
class FakeFilePicker final : public FilePicker {
public:
    struct Request {
        FileTypeFilter filter;
        bool allowMultiple;
    };

    QCoro::Task<QList<PickedFile>> pickFiles(FileTypeFilter filter, bool allowMultiple) override
    {
        requests.append({filter, allowMultiple});
        co_return answer;
    }

    QList<PickedFile> answer;
    QList<Request> requests;
};
