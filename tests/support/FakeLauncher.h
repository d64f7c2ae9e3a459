#pragma once

#include "core/Error.h"
#include "platform/Launcher.h"

#include <QString>
#include <QStringList>

#include <string>

// Records the batch files it is asked to start; throws when told to fail.
class FakeLauncher final : public zembrot::Launcher {
public:
    void launch(const std::string& batchFile) override {
        launched.append(QString::fromStdString(batchFile));
        if (!failure.empty())
            throw zembrot::Error(failure);
    }

    QStringList launched;
    std::string failure;
};
