// SPDX-License-Identifier: MIT
#pragma once

#include "core/Error.h"
#include "platform/Launcher.h"

#include <QString>
#include <QStringList>

#include <string>

// Records the batch files it is asked to start; throws when told to fail.
// It stands for a launcher that has a terminal window unless told otherwise.
class FakeLauncher final : public zembrot::Launcher {
public:
    void launch(const std::string& batchFile) override {
        launched.append(QString::fromStdString(batchFile));
        if (!failure.empty())
            throw zembrot::Error(failure);
    }

    bool opensTerminal() const override { return terminal; }

    QStringList launched;
    std::string failure;
    bool terminal = true;
};
